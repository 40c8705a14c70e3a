// SPDX-License-Identifier: MIT
// The viewer's window on the headless display, with a fake clock: batching,
// holding while paused or scrolled away, the title, tinting and copying.
#include "TailTestSupport.h"

#include <gtest/gtest.h>

#include <Clipboard.h>
#include <InterfaceDefs.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <string>
#include <vector>

namespace {

using tailtest::Viewer;

// Drives a viewer by feeding lines, posting frames by hand and sending keys and clicks, then
// checks its rows, counters, title, pixels and clipboard. Lines wait in their source until a frame
// takes them into the list as one batch, with the newest at the top. Holding the view leaves them
// waiting in the source, where the capacity bounds them and the oldest are dropped. Because the
// clock is fake, a test chooses whether a frame or title interval has passed by the advance it
// gives Frame.
std::vector<std::string> Numbered(int from, int count)
{
	std::vector<std::string> lines;
	for (int i = from; i < from + count; i++)
		lines.push_back("line " + std::to_string(i));
	return lines;
}

// The newest first, as the rows show them.
std::vector<std::string> NewestFirst(int from, int count)
{
	std::vector<std::string> lines = Numbered(from, count);
	return std::vector<std::string>(lines.rbegin(), lines.rend());
}

// Sets the scroll bar itself, whose value is in pixels, so callers multiply rows by the row
// height. The cast relies on the list's direct parent being its scroll view.
void ScrollListTo(Viewer& viewer, float y)
{
	viewer.Window()->Lock();
	BScrollView* scroller = dynamic_cast<BScrollView*>(viewer.Window()->List()->Parent());
	scroller->ScrollBar(B_VERTICAL)->SetValue(y);
	viewer.Window()->Unlock();
}

TEST(TailBatching, LinesOfSeveralBlocksEnterAsOneBatchPerFrame)
{
	Viewer viewer(100);
	viewer.Feed(Numbered(0, 3));
	viewer.Feed(Numbered(3, 4));
	viewer.Frame();
	EXPECT_EQ(viewer.Texts(), NewestFirst(0, 7));
	EXPECT_EQ(viewer.Counts().batches, 1u);

	// A second tick within the same frame enters nothing; the next frame does.
	viewer.Feed(Numbered(7, 2));
	// The clock moves by 1000 microseconds only, short of a frame interval, so this tick must
	// leave the two new lines in the source.
	viewer.Frame(1000);
	EXPECT_EQ(viewer.Counts().batches, 1u);
	EXPECT_EQ(viewer.Texts().size(), 7u);
	viewer.Frame();
	EXPECT_EQ(viewer.Counts().batches, 2u);
	EXPECT_EQ(viewer.Texts(), NewestFirst(0, 9));

	// Frames with nothing new make no batch.
	viewer.Frame();
	EXPECT_EQ(viewer.Counts().batches, 2u);
}

TEST(TailBatching, ALongerBurstThanTheCapacityMakesItemsOnlyForItsSurvivors)
{
	Viewer viewer(5);
	viewer.Feed(Numbered(0, 3));
	viewer.Frame();
	viewer.Feed(Numbered(3, 12));
	viewer.Frame();

	EXPECT_EQ(viewer.Texts(), NewestFirst(10, 5));
	tail::ViewerCounts counts = viewer.Counts();
	EXPECT_EQ(counts.read, 15u);
	// Three of the first frame and the newest five of the burst were made.
	EXPECT_EQ(counts.shown, 8u);
	EXPECT_EQ(counts.skipped, 7u);
	EXPECT_EQ(counts.batches, 2u);
}

// Pairs a way to hold the list with a way to let it go. The two need not use the same control, and
// each pair runs on a viewer of its own.
struct HoldCase {
	const char* name;
	void (*hold)(Viewer&);
	void (*release)(Viewer&);
};

void PressKey(Viewer& viewer, const char* key)
{
	qb::testing::KeyDown(viewer.Window(), key);
	viewer.Idle();
}

// Toggles the box, so the same function serves to hold and to release. The lock covers only the
// reading of the frame, since the window needs it to handle the click.
void ClickPause(Viewer& viewer)
{
	viewer.Window()->Lock();
	BRect box = viewer.Window()->PauseBox()->Frame();
	viewer.Window()->Unlock();
	BPoint where(box.left + 6, (box.top + box.bottom) / 2);
	qb::testing::MouseDown(viewer.Window(), where);
	qb::testing::MouseUp(viewer.Window(), where);
	viewer.Idle();
}

// Both p and P toggle the hold.
const HoldCase kHoldCases[] = {
	{"key P", [](Viewer& v) { PressKey(v, "p"); }, [](Viewer& v) { PressKey(v, "P"); }},
	{"check box", ClickPause, ClickPause},
	// The check box leaves the keys to the list.
	{"check box, key P", ClickPause, [](Viewer& v) { PressKey(v, "p"); }},
	{"scrolled away, Home",
		[](Viewer& v) { ScrollListTo(v, float(3 * v.RowHeight())); },
		[](Viewer& v) {
			// The key code is a single byte, and the zero after it ends the string that PressKey
			// passes on.
			const char home[] = {char(B_HOME), 0};
			PressKey(v, home);
		}},
	{"scrolled away, bar to 0",
		[](Viewer& v) { ScrollListTo(v, float(3 * v.RowHeight())); },
		[](Viewer& v) { ScrollListTo(v, 0); }},
};

TEST(TailHolding, HeldLinesWaitAndTheNewestEnterInOneBatchOnRelease)
{
	for (const HoldCase& test : kHoldCases) {
		SCOPED_TRACE(test.name);
		const int32 capacity = 10;
		Viewer viewer(capacity);
		// Enough rows to scroll.
		viewer.Feed(Numbered(0, 8));
		viewer.Frame();
		// The height follows the row height and allows for about four of the eight rows, so the
		// list can be scrolled three rows down.
		qb::testing::ResizeWindow(viewer.Window(), 600, float(28 + 4 * viewer.RowHeight() + 20));
		viewer.Idle();

		test.hold(viewer);
		viewer.Feed(Numbered(100, 7));
		viewer.Frame();
		viewer.Feed(Numbered(107, 8));
		// A full title interval passes here because a plain frame would be too soon to refresh the
		// title checked below.
		viewer.Frame(tail::kTitleInterval);
		viewer.Window()->Lock();
		ASSERT_TRUE(viewer.Window()->IsHeld());
		viewer.Window()->Unlock();
		EXPECT_EQ(viewer.Texts(), NewestFirst(0, 8));
		// Fifteen lines came while held and the source keeps ten: 100 to 104 are dropped, 105 to
		// 114 wait.
		EXPECT_NE(viewer.Title().find("paused, 10 waiting, 5 dropped"), std::string::npos)
			<< viewer.Title();

		test.release(viewer);
		viewer.Frame(tail::kTitleInterval);
		std::vector<std::string> expected = NewestFirst(105, 10);
		EXPECT_EQ(viewer.Texts(), expected);
		tail::ViewerCounts counts = viewer.Counts();
		// One batch came from the first frame and one from the release; the held frames between
		// them made none.
		EXPECT_EQ(counts.batches, 2u);
		EXPECT_EQ(counts.skipped, 5u);
		EXPECT_EQ(viewer.Title().find("paused"), std::string::npos) << viewer.Title();
	}
}

TEST(TailHolding, HeldLinesTakeNoMoreRoomThanTheCapacity)
{
	Viewer viewer(4);
	PressKey(viewer, "p");
	for (int i = 0; i < 50; i++) {
		viewer.Feed(Numbered(i * 100, 100));
		viewer.Frame();
	}
	EXPECT_EQ(viewer.Lines().Waiting().waiting, 4u);
	// Fifty blocks of 100 make 5000 lines, of which the newest 4 stay.
	EXPECT_EQ(viewer.Lines().Waiting().dropped, 4996u);
	tail::LineBatch batch;
	tail::SourceLines::Taken taken;
	// Taking straight from the source, past the window, reports the same loss as skipped that
	// Waiting gave as dropped.
	viewer.Lines().Take(batch, 0, 4, false, &taken);
	EXPECT_EQ(batch.Count(), 4u);
	EXPECT_EQ(taken.skipped, 4996u);
}

TEST(TailTitle, ShowsSourceCountAndRateAtMostFourTimesASecond)
{
	Viewer viewer(100);
	EXPECT_EQ(viewer.Title(), "test - 0 lines, 0/s");

	viewer.Feed(Numbered(0, 500));
	viewer.Frame(tail::kTitleInterval);
	// 500 lines within a quarter of a second make 2000 a second.
	EXPECT_EQ(viewer.Title(), "test - 500 lines, 2000/s");

	// Within a quarter of a second the title stays as it was.
	viewer.Feed(Numbered(500, 100));
	viewer.Frame(tail::kTitleInterval / 2);
	EXPECT_EQ(viewer.Title(), "test - 500 lines, 2000/s");
	viewer.Frame(tail::kTitleInterval / 2);
	// The rate covers the time since the last title, both half intervals together: 100 lines in a
	// quarter of a second are 400 a second.
	EXPECT_EQ(viewer.Title(), "test - 600 lines, 400/s");

	// A quiet source's rate falls to zero.
	viewer.Frame(tail::kTitleInterval);
	EXPECT_EQ(viewer.Title(), "test - 600 lines, 0/s");
}

TEST(TailTitle, FormatsTheSourcesTheFilterAndTheHeldState)
{
	typedef tail::TailWindow::TitleFigures Figures;
	typedef tail::TailWindow::SourceFigures Source;
	typedef tail::SourceLines::SourceState State;
	struct Case {
		Figures figures;
		const char* title;
	};
	// Only the figures under test vary. The flags decide whether a part appears, not its count:
	// filtering with nothing filtered still says 0 filtered out, and held with nothing waiting
	// says 0 waiting.
	auto figures = [](std::vector<Source> sources, bool filtering, uint64 filtered, bool held,
		uint64 waiting) {
		Figures result;
		result.sources = sources;
		result.read = 12;
		result.rate = 3;
		result.filtering = filtering;
		result.filtered = filtered;
		result.held = held;
		result.waiting = waiting;
		return result;
	};
	const std::vector<Source> one = {{"app.log", 12, State::kReading}};
	const std::vector<Source> waiting = {{"app.log", 12, State::kWaitingForFile}};
	// With several sources each name carries its own count, 9 and 3 of the 12 read, and its state
	// stands beside it instead of at the end.
	const std::vector<Source> two = {{"a.log", 9, State::kReading}, {"b.log", 3, State::kEnded}};
	const Case cases[] = {
		{figures(one, false, 0, false, 0), "app.log - 12 lines, 3/s"},
		{figures(one, false, 0, true, 7), "app.log - 12 lines, 3/s, paused, 7 waiting"},
		{figures(one, true, 0, false, 0), "app.log - 12 lines, 3/s, 0 filtered out"},
		{figures(one, true, 9, true, 0), "app.log - 12 lines, 3/s, 9 filtered out, paused, 0 waiting"},
		{figures(waiting, false, 0, true, 1),
			"app.log - 12 lines, 3/s, paused, 1 waiting, waiting for the file"},
		{figures(two, false, 0, false, 0), "a.log (9), b.log (3, ended) - 12 lines, 3/s"},
		{figures(two, true, 2, true, 4),
			"a.log (9), b.log (3, ended) - 12 lines, 3/s, 2 filtered out, paused, 4 waiting"},
	};
	for (const Case& test : cases)
		EXPECT_EQ(tail::TailWindow::FormatTitle(test.figures), test.title);
}

TEST(TailRows, TintsErrorAndWarningLines)
{
	Viewer viewer(10);
	viewer.Feed({"2026-12-22 ERROR disk full", "plain line", "level=warn slow", "<3>oops"});
	viewer.Frame();
	const int32 height = viewer.RowHeight();
	viewer.Window()->Lock();
	BPoint origin = viewer.Window()->List()->ConvertToScreen(BPoint(0, 0));
	BPoint windowOrigin = viewer.Window()->ConvertToScreen(BPoint(0, 0));
	viewer.Window()->Unlock();
	// The sample lies 500 pixels in from the list's left edge, past these short texts, so it hits
	// the row's background and not a letter.
	const int32 x = int32(origin.x - windowOrigin.x) + 500;
	const int32 top = int32(origin.y - windowOrigin.y);

	struct Row {
		int32 offset;
		rgb_color expected;
	};
	// Offsets count rows from the top, so they run against the order of feeding: the line fed last
	// is at 0.
	const Row rows[] = {
		{0, {255, 214, 214, 255}},  // <3>oops
		{1, {255, 240, 190, 255}},  // level=warn
		{2, {255, 255, 255, 255}},
		{3, {255, 214, 214, 255}},  // ERROR
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.offset);
		rgb_color pixel = qb::testing::PixelAt(viewer.Window(), x, top + row.offset * height + height / 2);
		EXPECT_EQ(pixel, row.expected);
	}
}

TEST(TailRows, LongAndNulBearingLinesKeepTheirFullTextAndDrawSafely)
{
	Viewer viewer(10);
	std::string longLine(10000, 'x');
	// The length must be given, 6 + 1 + 5 bytes, because the string would otherwise end at the
	// zero byte.
	std::string withNul("before\0after", 12);
	viewer.Feed({longLine, withNul});
	viewer.Frame();
	EXPECT_EQ(viewer.Texts(), (std::vector<std::string>{withNul, longLine}));

	viewer.Window()->Lock();
	std::vector<tail::TailItem*> rows = FastListViewInspector::Rows(*viewer.Window()->List());
	// The zero byte is drawn as the replacement character, while Text still returns it. The
	// literal is split because the a of after would otherwise be read as part of the hex escape.
	EXPECT_EQ(rows[0]->Shown(), "before\xef\xbf\xbd" "after");
	// Only the first 4096 bytes are drawn, followed by an ellipsis and the full length.
	EXPECT_EQ(rows[1]->Shown(), std::string(4096, 'x') + " \xe2\x80\xa6 (10000 bytes)");
	viewer.Window()->Unlock();
}

TEST(TailCopy, ControlCPutsTheSelectedLinesFullTextOnTheClipboard)
{
	setenv("QB_DISPLAY", "headless", 1);
	Viewer viewer(10);
	std::string longLine = "start " + std::string(6000, 'y') + " end";
	viewer.Feed({longLine, "newest"});
	viewer.Frame();

	// Nothing selected: nothing copied.
	const uint32 copies = be_clipboard->LocalCount();
	// Control-C is sent here as the control character and further down as a plain c with the
	// modifier.
	const char controlC[] = {0x03, 0};
	qb::testing::KeyDown(viewer.Window(), controlC, B_CONTROL_KEY);
	viewer.Idle();
	EXPECT_EQ(be_clipboard->LocalCount(), copies);

	// The arrow selects the top row; the next one the long line under it.
	const char down[] = {char(B_DOWN_ARROW), 0};
	qb::testing::KeyDown(viewer.Window(), down);
	qb::testing::KeyDown(viewer.Window(), down);
	qb::testing::KeyDown(viewer.Window(), "c", B_CONTROL_KEY);
	viewer.Idle();

	ASSERT_TRUE(be_clipboard->Lock());
	const void* data = NULL;
	ssize_t size = 0;
	ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	// The line has 6010 bytes, more than a row draws, so equality shows that the copy comes from
	// the full text. FindData's pointer leads into the clipboard's own message, so it is read
	// before the unlock.
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), longLine);
	be_clipboard->Unlock();
}

TEST(TailOnce, QuitsOnlyWhenTheInputHasEndedAndEveryLineIsShown)
{
	Viewer viewer(10, true);
	viewer.Feed(Numbered(0, 3));
	viewer.Frame();
	// Every line is shown by now, but the input has not ended, so the window must stay.
	EXPECT_EQ(be_app->CountWindows(), 1);

	PressKey(viewer, "p");
	viewer.Feed(Numbered(3, 2));
	viewer.Lines().SetEnded();
	viewer.Frame();
	// Held lines are not shown yet.
	EXPECT_EQ(viewer.Texts().size(), 3u);

	PressKey(viewer, "p");
	// Only the last frame is captured, the one in which both conditions are met and the summary is
	// written.
	testing::internal::CaptureStderr();
	viewer.Frame();
	std::string summary = testing::internal::GetCapturedStderr();
	EXPECT_EQ(viewer.Counts().shown, 5u);
	EXPECT_NE(summary.find("5 lines read, 5 shown"), std::string::npos) << summary;
}

}  // namespace

namespace {

// Hands over the whole unfinished line as it stands, not just the bytes added since the last call.
void FeedPartial(Viewer& viewer, const std::string& text)
{
	tail::SourceLines::Writer writer(viewer.Lines());
	writer.SetPartial(viewer.Clock().Wall(), text.data(), text.size());
}

void FeedNotice(Viewer& viewer, const std::string& text)
{
	tail::SourceLines::Writer writer(viewer.Lines());
	writer.Add(viewer.Clock().Wall(), text.data(), text.size(), tail::LineKind::kNotice);
}

TEST(TailPartialLines, ShowInTheTopRowAndAreCompletedInIt)
{
	Viewer viewer(10);
	viewer.Feed({"a1"});
	FeedPartial(viewer, "b3-no");
	viewer.Frame();
	EXPECT_EQ(viewer.Texts(), (std::vector<std::string>{"b3-no", "a1"}));
	// Only ended lines count.
	EXPECT_EQ(viewer.Counts().shown, 1u);

	// Grown, it stays in its row.
	FeedPartial(viewer, "b3-no-newline");
	viewer.Frame();
	EXPECT_EQ(viewer.Texts(), (std::vector<std::string>{"b3-no-newline", "a1"}));

	// A notice may come above it; its end still lands in its row.
	FeedNotice(viewer, "a word from the viewer");
	viewer.Frame();
	// The first ended line after a partial one takes over its row, below the notice, and brings
	// its whole text again; c1 then gets a new row at the top.
	viewer.Feed({"b3-no-newline, ended", "c1"});
	viewer.Frame();
	EXPECT_EQ(viewer.Texts(), (std::vector<std::string>{"c1", "a word from the viewer",
		"b3-no-newline, ended", "a1"}));
	tail::ViewerCounts counts = viewer.Counts();
	// Shown counts a1, the completed line and c1; the notice has a counter of its own.
	EXPECT_EQ(counts.shown, 3u);
	EXPECT_EQ(counts.notices, 1u);

	// Held meanwhile, its end still comes into its row before the lines after it.
	FeedPartial(viewer, "d");
	viewer.Frame();
	PressKey(viewer, "p");
	viewer.Feed({"d, ended"});
	viewer.Feed(Numbered(0, 2));
	viewer.Frame();
	PressKey(viewer, "p");
	viewer.Frame();
	EXPECT_EQ(viewer.Texts(), (std::vector<std::string>{"line 1", "line 0", "d, ended", "c1",
		"a word from the viewer", "b3-no-newline, ended", "a1"}));
	EXPECT_EQ(viewer.Counts().shown, 6u);
}

TEST(TailNotices, AreTintedAndTheTitleSaysWhatBecameOfTheSource)
{
	Viewer viewer(10);
	FeedNotice(viewer, "'app.log' has become inaccessible: No such file or directory");
	viewer.Lines().SetState(tail::SourceLines::SourceState::kWaitingForFile);
	viewer.Frame(tail::kTitleInterval);
	EXPECT_EQ(viewer.Title(), "test - 0 lines, 0/s, waiting for the file");
	// A notice is neither a read line in the title nor a shown one in the counts.
	EXPECT_EQ(viewer.Counts().shown, 0u);

	viewer.Window()->Lock();
	BPoint origin = viewer.Window()->List()->ConvertToScreen(BPoint(0, 0));
	BPoint windowOrigin = viewer.Window()->ConvertToScreen(BPoint(0, 0));
	viewer.Window()->Unlock();
	rgb_color pixel = qb::testing::PixelAt(viewer.Window(), int32(origin.x - windowOrigin.x) + 500,
		int32(origin.y - windowOrigin.y) + viewer.RowHeight() / 2);
	EXPECT_EQ(pixel, (rgb_color{214, 228, 255, 255}));

	// A state change shows at once, not at the next quarter of a second.
	viewer.Lines().SetState(tail::SourceLines::SourceState::kEnded);
	viewer.Frame();
	EXPECT_EQ(viewer.Title(), "test - 0 lines, 0/s, ended");
}

TEST(TailRows, CutLinesAndLinesThatGaveUpTheirRestSayWhatTheyKeep)
{
	tail::ItemLedger ledger;
	// A long item keeps its first 4100 bytes inline and the other 5900 as its rest. Two rests make
	// 11800 and fit the budget, a third would make 17700, so the oldest give way.
	ledger.restBudget = 12000;
	const std::string line(10000, 'x');
	std::vector<tail::TailItem*> items;
	for (int i = 0; i < 4; i++) {
		items.push_back(tail::TailItem::Create(0, line.data(), line.size(), tail::LineKind::kWhole,
			&ledger));
	}
	// Two rests fit the budget: the oldest two gave theirs up.
	EXPECT_EQ(ledger.restBytes, 2 * (line.size() - tail::kInlineBytes));
	const std::string mark = " \xe2\x80\xa6 (10000 bytes";
	// The row draws 4096 bytes even here, slightly fewer than the 4100 the item still has.
	EXPECT_EQ(items[0]->Shown(), std::string(4096, 'x') + mark + ", 4100 kept)");
	EXPECT_EQ(items[0]->Text(), line.substr(0, tail::kInlineBytes));
	EXPECT_EQ(items[3]->Shown(), std::string(4096, 'x') + mark + ")");
	EXPECT_EQ(items[3]->Text(), line);

	// A cut line's mark names the length it was cut at, as its original length is not passed in.
	tail::TailItem* cut = tail::TailItem::Create(0, line.data(), 5000, tail::LineKind::kCut,
		&ledger);
	EXPECT_EQ(cut->Shown(), std::string(4096, 'x') + " \xe2\x80\xa6 (cut at 5000 bytes)");
	items.push_back(cut);

	// The items still update the ledger while they are deleted, so it has to outlive them.
	for (tail::TailItem* item : items)
		delete item;
	EXPECT_EQ(ledger.restBytes, 0u);
	EXPECT_TRUE(ledger.withRest.empty());
	// Every byte of text went back, the rests given up early included.
	EXPECT_GE(ledger.freedBytes, 4 * line.size() + 5000);
}

}  // namespace
