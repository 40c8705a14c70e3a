// SPDX-License-Identifier: MIT
// The lines a source keeps: the newest of them in bounded memory, which the
// window has taken, the shown ones among them, and the copies a refill makes.
#include "LineStore.h"
#include "SourceLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises two layers of line keeping through their public calls. The store tests push hand-built
// lines, whose sequence number doubles as their time, and compare the surviving texts, the bytes
// held and the untaken counters. The source tests add lines through a scoped Writer, then hand
// them over with Take, or copy them with Snapshot and move the taken mark back with UntakeAfter.
// Where two sources share one Arrival, the sequence numbers give one order across both. A line
// built here only borrows its text, so the string must live until the Push that receives it
// returns.
tail::StoredLine Line(const std::string& text, uint64 sequence, bool shown = true,
	tail::LineKind kind = tail::LineKind::kWhole)
{
	return tail::StoredLine{sequence, bigtime_t(sequence), text.data(), uint32(text.size()), kind,
		shown, false};
}

std::vector<std::string> Texts(const tail::LineStore& store)
{
	std::vector<std::string> texts;
	for (size_t i = 0; i < store.Count(); i++)
		texts.emplace_back(store.At(i).text, store.At(i).length);
	return texts;
}

TEST(TailLineStore, KeepsTheNewestAndCountsThoseThatWentUntaken)
{
	tail::LineStore store(3, 1 << 20);
	// Each to_string temporary dies at the end of its statement, so the texts compared below can
	// only match if the store keeps its own copy.
	for (int i = 0; i < 5; i++)
		store.Push(Line(std::to_string(i), uint64(i)));
	EXPECT_EQ(Texts(store), (std::vector<std::string>{"2", "3", "4"}));
	EXPECT_EQ(store.At(0).when, 2);
	EXPECT_EQ(store.Untaken(), 3u);
	EXPECT_EQ(store.DroppedUntaken(), 2u);

	store.MarkTaken();
	EXPECT_EQ(store.Untaken(), 0u);
	EXPECT_EQ(store.DroppedUntaken(), 0u);
	// Taken lines that go are no loss; hidden ones and notices are not counted.
	store.Push(Line("5", 5));
	store.Push(Line("6", 6, false));
	store.Push(Line("7", 7, true, tail::LineKind::kNotice));
	EXPECT_EQ(store.DroppedUntaken(), 0u);
	EXPECT_EQ(store.Untaken(), 3u);
	EXPECT_EQ(store.UntakenShown(), 2u);
	store.Push(Line("8", 8));
	store.Push(Line("9", 9));
	// Pushing 8 and 9 drives out 5 and 6, and only 5 counts as dropped because 6 was hidden.
	EXPECT_EQ(store.DroppedUntaken(), 1u);
	EXPECT_EQ(store.UntakenShown(), 3u);

	store.UntakeAfter(7);
	EXPECT_EQ(store.Untaken(), 2u);
	// The store holds 7, 8 and 9, so 8 is found at index 1; a number beyond the newest gives
	// Count(), here 3, which is no valid index.
	EXPECT_EQ(store.LowerBound(8), 1u);
	EXPECT_EQ(store.LowerBound(100), 3u);
}

// However lines of every length come, the store keeps the newest of them,
// whole and in order, within its capacity and its budget of bytes.
TEST(TailLineStore, KeepsTheNewestWholeWithinItsBudget)
{
	const size_t budget = 2 << 20;
	tail::LineStore store(500, budget);
	std::vector<std::string> pushed;
	uint32 seed = 12345;
	for (int i = 0; i < 4000; i++) {
		// The fixed seed gives the same lengths on every run, so a failure can be repeated.
		// Unsigned overflow wraps, and the shift takes the higher bits because the low bits of
		// such a generator repeat quickly.
		seed = seed * 1103515245 + 12345;
		const size_t lengths[] = {0, 1, 80, 5000, 200000, 700000};
		const size_t length = lengths[(seed >> 16) % 6];
		std::string text(length, char('a' + i % 26));
		if (!text.empty())
			text[0] = char('0' + i % 10);
		pushed.push_back(text);
		store.Push(Line(pushed.back(), uint64(i)));

		ASSERT_GE(store.Count(), 1u);
		ASSERT_LE(store.Count(), 500u);
		// Three lines of 700000 bytes come to 2100000, over the budget of 2097152, so at most two
		// of them can stay together. A line left alone is allowed to exceed it.
		ASSERT_TRUE(store.Bytes() <= budget || store.Count() == 1) << i;
		size_t kept = 0;
		for (size_t j = 0; j < store.Count(); j++) {
			// The kept lines must be the tail of what was pushed: with 4000 pushed and 500 kept, j
			// = 0 is compared with pushed[3500].
			const std::string& expected = pushed[pushed.size() - store.Count() + j];
			ASSERT_EQ(std::string(store.At(j).text, store.At(j).length), expected) << i << " " << j;
			kept += expected.size();
		}
		ASSERT_GE(store.Bytes(), kept);
	}
}

TEST(TailLineStore, GivesLongLinesMemoryBackOnceTheyGo)
{
	tail::LineStore store(1000, 4 << 20);
	const std::string longLine(300000, 'l');
	for (int i = 0; i < 20; i++)
		store.Push(Line(longLine, uint64(i)));
	EXPECT_LE(store.Bytes(), size_t(4 << 20));
	// 4194304 bytes hold at most 13 lines of 300000, so the budget, not the capacity of 1000,
	// pushes the older ones out.
	EXPECT_LT(store.Count(), 20u);
	for (int i = 0; i < 1000; i++)
		store.Push(Line("short", uint64(100 + i)));
	// One chunk of the usual size holds what is left.
	EXPECT_EQ(store.Count(), 1000u);
	EXPECT_EQ(store.Bytes(), size_t(64 * 1024));
}

struct TakeCase {
	const char* name;
	size_t most;
	std::vector<bool> shown;
	std::vector<std::string> taken;
	uint64 skipped;
};

TEST(TailSourceLines, HandOverTheNewestShownLinesOnce)
{
	const TakeCase cases[] = {
		{"all", 10, {true, true, true}, {"0", "1", "2"}, 0},
		{"hidden ones stay back", 10, {true, false, true}, {"0", "2"}, 0},
		{"at most the newest", 2, {true, true, true, true}, {"2", "3"}, 2},
		{"at most the newest shown", 2, {true, true, false, true, false}, {"1", "3"}, 1},
	};
	for (const TakeCase& test : cases) {
		SCOPED_TRACE(test.name);
		tail::Arrival arrival;
		tail::SourceLines lines(10, arrival);
		{
			tail::SourceLines::Writer writer(lines);
			for (size_t i = 0; i < test.shown.size(); i++) {
				const std::string text = std::to_string(i);
				writer.Add(0, text.data(), text.size(), tail::LineKind::kWhole, test.shown[i]);
			}
		}
		tail::LineBatch batch;
		tail::SourceLines::Taken taken;
		// The 3 is the caller's number for this source, and each taken line must carry it back.
		lines.Take(batch, 3, test.most, false, &taken);
		std::vector<std::string> texts;
		for (const tail::TakenLine& line : batch.Lines()) {
			texts.emplace_back(batch.TextOf(line), line.length);
			EXPECT_EQ(line.source, 3);
		}
		EXPECT_EQ(texts, test.taken);
		EXPECT_EQ(taken.skipped, test.skipped);
		// Taken once: a second take finds nothing new.
		batch.Clear();
		EXPECT_FALSE(lines.HasNews(false));
		lines.Take(batch, 3, test.most, false, &taken);
		EXPECT_EQ(batch.Count(), 0u);
	}
}

// A refill copies every kept line, however many there are and whatever comes
// meanwhile, and the window then takes the lines after those it showed.
TEST(TailSourceLines, CopyEveryKeptLineForARefillAndTakeTheRestAfterIt)
{
	tail::Arrival arrival;
	// The capacity exceeds the 40003 lines added in all, so none may be missing from the copy.
	tail::SourceLines lines(50000, arrival);
	auto add = [&](int from, int count, bool shown) {
		tail::SourceLines::Writer writer(lines);
		for (int i = from; i < from + count; i++) {
			const std::string text = std::to_string(i);
			writer.Add(0, text.data(), text.size(), tail::LineKind::kWhole, shown);
		}
	};
	add(0, 40000, false);
	tail::LineBatch snapshot;
	const uint64 newest = lines.Snapshot(snapshot, 1);
	ASSERT_EQ(snapshot.Count(), 40000u);
	for (size_t i = 0; i < snapshot.Count(); i++) {
		const tail::TakenLine& line = snapshot.Lines()[i];
		// The copy runs newest first, and it includes these lines although they were added as
		// hidden.
		ASSERT_EQ(std::string(snapshot.TextOf(line), line.length), std::to_string(39999 - i));
		ASSERT_TRUE(i == 0 || line.sequence < snapshot.Lines()[i - 1].sequence);
	}
	EXPECT_EQ(snapshot.Lines()[0].sequence, newest);

	add(40000, 3, true);
	// The mark is set at the newest copied line, so Take finds just the three added since. It
	// hands them out oldest first, the reverse of the snapshot.
	lines.UntakeAfter(newest);
	tail::LineBatch batch;
	tail::SourceLines::Taken taken;
	lines.Take(batch, 0, 100, false, &taken);
	ASSERT_EQ(batch.Count(), 3u);
	EXPECT_EQ(std::string(batch.TextOf(batch.Lines()[0]), batch.Lines()[0].length), "40000");
	EXPECT_EQ(taken.skipped, 0u);
}

TEST(TailSourceLines, NumberLinesInTheOrderTheyCameAcrossSources)
{
	tail::Arrival arrival;
	tail::SourceLines first(10, arrival);
	tail::SourceLines second(10, arrival);
	std::vector<std::pair<uint64, std::string>> order;
	for (const char* text : {"a1", "b1", "a2", "b2"}) {
		tail::SourceLines& lines = text[0] == 'a' ? first : second;
		tail::SourceLines::Writer writer(lines);
		writer.Add(0, text, 2, tail::LineKind::kWhole);
	}
	for (tail::SourceLines* lines : {&first, &second}) {
		tail::LineBatch batch;
		tail::SourceLines::Taken taken;
		lines->Take(batch, 0, 10, false, &taken);
		for (const tail::TakenLine& line : batch.Lines())
			order.emplace_back(line.sequence, std::string(batch.TextOf(line), line.length));
	}
	// Taking source by source gives a1, a2, b1, b2; sorting the pairs by sequence restores the
	// order of arrival.
	std::sort(order.begin(), order.end());
	std::vector<std::string> texts;
	for (const auto& line : order)
		texts.push_back(line.second);
	EXPECT_EQ(texts, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

}  // namespace
