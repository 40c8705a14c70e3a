// SPDX-License-Identifier: MIT
// The filter typed in the window: it shows only the lines it lets through,
// of all that were kept, as it changes; a wrong expression is marked and the
// one before it stays; lines read afterwards are judged by it; and the
// window answers while a refill waits.
#include "LineReader.h"
#include "TailTestSupport.h"

#include "ScratchFolder.h"
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <InterfaceDefs.h>

#include <string>
#include <vector>

namespace {

using tailtest::Viewer;

typedef std::vector<std::string> Texts;

std::vector<std::string> Numbered(int from, int count)
{
	std::vector<std::string> lines;
	for (int i = from; i < from + count; i++)
		lines.push_back("line " + std::to_string(i));
	return lines;
}

void SetInvert(Viewer& viewer, bool invert)
{
	viewer.Window()->Lock();
	viewer.Window()->InvertBox()->SetValue(invert ? 1 : 0);
	viewer.Window()->InvertBox()->Invoke();
	viewer.Window()->Unlock();
	viewer.Idle();
	viewer.WaitForRefill();
}

TEST(TailFilterField, ShowsTheKeptLinesItLetsThroughAndClearedShowsThemAll)
{
	struct Case {
		const char* expression;
		bool invert;
		Texts shown;
	};
	const Case cases[] = {
		{"line [13]$", false, {"line 3", "line 1"}},
		{"line [13]$", true, {"ERROR five", "line 4", "line 2", "line 0"}},
		{"^ERROR|0", false, {"ERROR five", "line 0"}},
		{"nothing like it", false, {}},
		{"", true, {"ERROR five", "line 4", "line 3", "line 2", "line 1", "line 0"}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.expression) + (test.invert ? ", inverted" : ""));
		Viewer viewer(100);
		viewer.Feed(Numbered(0, 5));
		viewer.Feed({"\x1b[31mERROR\x1b[0m five"});
		viewer.Frame();
		SetInvert(viewer, test.invert);
		viewer.Filter(test.expression);
		EXPECT_EQ(viewer.Texts(), test.shown);

		// Cleared, every kept line shows again, in its order.
		viewer.Filter("");
		SetInvert(viewer, false);
		EXPECT_EQ(viewer.Texts(),
			(Texts{"ERROR five", "line 4", "line 3", "line 2", "line 1", "line 0"}));
	}
}

TEST(TailFilterField, JudgesTheLinesThatComeAfterItAndKeepsAsManyAsTheListHolds)
{
	Viewer viewer(4);
	viewer.Feed(Numbered(0, 10));
	viewer.Frame();
	viewer.Filter("[02468]$");
	// A source keeps as many lines as the list holds: of those, the ones that match.
	EXPECT_EQ(viewer.Texts(), (Texts{"line 8", "line 6"}));
	viewer.Feed(Numbered(10, 3));
	viewer.Frame();
	EXPECT_EQ(viewer.Texts(), (Texts{"line 12", "line 10", "line 8", "line 6"}));
	// The source kept its newest lines, whatever the filter.
	viewer.Filter("");
	EXPECT_EQ(viewer.Texts(), (Texts{"line 12", "line 11", "line 10", "line 9"}));
	EXPECT_EQ(viewer.Counts().refills, 2u);
}

TEST(TailFilterField, MarksAWrongExpressionAndKeepsTheFilterBeforeIt)
{
	Viewer viewer(100);
	viewer.Feed(Numbered(0, 12));
	viewer.Frame();
	viewer.Filter("line 1");
	const Texts filtered = {"line 11", "line 10", "line 1"};
	ASSERT_EQ(viewer.Texts(), filtered);
	const uint64 generation = viewer.Live().Generation();

	for (const char* wrong : {"line 1(", "line [", "a{2,1}"}) {
		SCOPED_TRACE(wrong);
		viewer.Filter(wrong);
		EXPECT_EQ(viewer.Live().Generation(), generation);
		EXPECT_EQ(viewer.Texts(), filtered);
		qbtest::ScopedLock lock(viewer.Window());
		EXPECT_FALSE(viewer.Window()->FilterIsValid());
		EXPECT_NE(viewer.Window()->FilterField()->TextView()->ViewColor(),
			(rgb_color{255, 255, 255, 255}));
	}
	viewer.Filter("line 2");
	EXPECT_EQ(viewer.Texts(), (Texts{"line 2"}));
	qbtest::ScopedLock lock(viewer.Window());
	EXPECT_TRUE(viewer.Window()->FilterIsValid());
	EXPECT_EQ(viewer.Window()->FilterField()->TextView()->ViewColor(),
		(rgb_color{255, 255, 255, 255}));
}

// Ctrl+L goes to the field from the list; each key typed is a new filter.
TEST(TailFilterField, TakesTheKeysTypedAfterControlL)
{
	Viewer viewer(100);
	viewer.Feed({"alpha", "beta", "gamma"});
	viewer.Frame();
	const char controlL[] = {0x0c, 0};
	viewer.Key(controlL, B_CONTROL_KEY);
	viewer.Key("m");
	viewer.WaitForRefill();
	EXPECT_EQ(viewer.Texts(), (Texts{"gamma"}));
	const char backspace[] = {char(B_BACKSPACE), 0};
	viewer.Key(backspace);
	viewer.Key("e");
	viewer.WaitForRefill();
	EXPECT_EQ(viewer.Texts(), (Texts{"beta"}));
	// Escape gives the keys back to the list.
	const char escape[] = {char(B_ESCAPE), 0};
	viewer.Key(escape);
	qbtest::ScopedLock lock(viewer.Window());
	EXPECT_TRUE(viewer.Window()->List()->IsFocus());
}

// A refill waits for the lines a source keeps (here the test holds them);
// meanwhile the window goes on answering, and once the lines are free the
// newest filter typed is the one shown.
TEST(TailFilterField, TheWindowAnswersWhileARefillWaits)
{
	Viewer viewer(100);
	viewer.Feed(Numbered(0, 30));
	viewer.Frame();
	{
		tail::SourceLines::Writer holding(viewer.Lines());
		viewer.Window()->Lock();
		viewer.Window()->FilterField()->MakeFocus(true);
		viewer.Window()->Unlock();
		for (const char* key : {"2", "$", "p"})
			viewer.Key(key);
		EXPECT_TRUE(qb::testing::WaitForIdle(viewer.Window()));
		EXPECT_EQ(viewer.Texts().size(), 30u);
		viewer.Window()->Lock();
		EXPECT_STREQ(viewer.Window()->FilterField()->Text(), "2$p");
		viewer.Window()->Unlock();
		viewer.Key(std::string(1, char(B_BACKSPACE)).c_str());
	}
	viewer.WaitForRefill();
	EXPECT_EQ(viewer.Texts(), (Texts{"line 22", "line 12", "line 2"}));
}

// The reader judges each line by the filter in force as it reads it.
TEST(TailFilterField, TheReaderJudgesTheLinesItReadsByTheFilter)
{
	qbtest::ScratchFolder directory("quellbrook-tail-live");
	const std::string path = directory.Path("app.log");
	qbtest::WriteFile(path, "");
	tail::SystemClock clock;
	tail::Arrival arrival;
	tail::SourceLines lines(100, arrival);
	tail::LiveFilter live;
	tail::LineReader reader(path, true, lines, clock);
	reader.SetLiveFilter(&live);
	std::string error;
	ASSERT_TRUE(reader.Open(&error)) << error;
	live.Set(tail::Regex::Compile("keep", &error), false);
	reader.Start();

	qbtest::WriteFile(path, "keep 1\ndrop 2\n\x1b[1mke\x1b[0mep 3\n", "a");
	ASSERT_TRUE(qbtest::WaitFor([&] { return lines.Read() == 3; }));
	tail::LineBatch batch;
	tail::SourceLines::Taken taken;
	lines.Take(batch, 0, 100, false, &taken);
	Texts shown;
	for (const tail::TakenLine& line : batch.Lines())
		shown.emplace_back(batch.TextOf(line), line.length);
	// Escapes aside: the third line reads "keep 3".
	EXPECT_EQ(shown, (Texts{"keep 1", "\x1b[1mke\x1b[0mep 3"}));
	reader.Stop();
}

}  // namespace
