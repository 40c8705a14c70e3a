// SPDX-License-Identifier: MIT
// The viewer's escape sequences read from a stream fed in the blocks the
// input describes, against the same stream fed whole: the blocks a stream
// comes in never change the text and colour runs its rows show. Whatever the
// bytes, a row's text holds no ESC, its runs lie inside it on character
// boundaries, and a line shown before its end shows the start of what it
// shows once whole: no piece of a sequence not complete yet.
//
// Input: a blocked stream (BlockedStream.h).
#include "BlockedStream.h"
#include "Escapes.h"
#include "LineSplitter.h"
#include "LineText.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct Row {
	std::string text;
	tail::StyleRuns runs;

	bool operator==(const Row& other) const
	{
		if (text != other.text || runs.size() != other.runs.size())
			return false;
		for (size_t i = 0; i < runs.size(); i++) {
			if (runs[i].start != other.runs[i].start || runs[i].style != other.runs[i].style)
				return false;
		}
		return true;
	}
	bool operator!=(const Row& other) const { return !(*this == other); }
};

bool IsContinuation(unsigned char byte)
{
	return (byte & 0xc0) == 0x80;
}

void Check(bool holds)
{
	if (!holds)
		abort();
}

Row Show(const char* line, size_t length, bool cut)
{
	Row row;
	row.text = tail::DisplayText(line, length, cut, SIZE_MAX, &row.runs);
	Check(row.text.find(tail::kEscape) == std::string::npos);
	uint32_t previous = 0;
	for (size_t i = 0; i < row.runs.size(); i++) {
		const uint32_t start = row.runs[i].start;
		Check(start < row.text.size() && (i == 0 || start > previous));
		Check(!IsContinuation(static_cast<unsigned char>(row.text[start])));
		previous = start;
	}
	// Colours are off: the same text, no runs.
	Check(tail::DisplayText(line, length, cut) == row.text);

	std::string plain;
	tail::StripEscapes(line, length, &plain);
	Check(plain.find(tail::kEscape) == std::string::npos);
	return row;
}

// A line not ended yet, shown as a row shows it, and the row it becomes.
// It is the start of that row unless it was cut inside a character (shown
// as bad until the rest comes), before the newline's carriage return, or past
// what a row shows.
struct Partial {
	std::string text;
	size_t row;
	bool isStart;
};

// The rows of the stream fed in blocks (whole when there are none), and
// after each block but the last the line not ended yet.
std::vector<Row> Rows(const std::string& stream, const std::vector<size_t>& blocks,
	std::vector<Partial>* partials)
{
	tail::LineSplitter splitter;
	std::vector<Row> rows;
	auto sink = [&](const char* text, size_t length, bool cut) {
		rows.push_back(Show(text, length, cut));
	};
	FeedInBlocks(stream, blocks, [&](const std::string& block, size_t end) {
		splitter.Feed(block.data(), block.size(), sink);
		const std::string_view partial = splitter.Partial();
		if (partials != NULL && !partial.empty() && end < stream.size()) {
			const bool isStart = !IsContinuation(static_cast<unsigned char>(stream[end]))
				&& partial.back() != '\r' && partial.size() <= tail::kShownBytes;
			partials->push_back(
				Partial{Show(partial.data(), partial.size(), false).text, rows.size(), isStart});
		}
	});
	splitter.Finish(sink);
	return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BlockedStream input;
	if (!input.Read(data, size))
		return 0;
	const std::string& stream = input.stream;

	const std::vector<Row> whole = Rows(stream, {}, NULL);
	std::vector<Partial> partials;
	Check(Rows(stream, input.blocks, &partials) == whole);
	for (const Partial& partial : partials) {
		Check(partial.row < whole.size());
		if (partial.isStart)
			Check(whole[partial.row].text.compare(0, partial.text.size(), partial.text) == 0);
	}
	return 0;
}
