// SPDX-License-Identifier: MIT
// The demonstration as a person uses it: the built program runs on its own
// Xvfb, is found by its window title, driven with XTest and read back with
// XGetImage, while its message dump is read from its standard output. What
// its list shows is compared, pixel for pixel, with a headless list of the
// same entries in the state the input should have led to, painted from
// scratch.
#include "DemoProgramTest.h"

#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

// The top view's timer.
const long long kTimerIntervalUs = 50000;
const int kCapacity = 35;
const int kTimerBatch = 5;
// Each right arrow moves the horizontal bar by its large step, 10 by default;
// 39 of them bring the entries' own text, drawn at x 400, to x 10.
const int kRightArrowsToText = 39;
const int kLargeStepX = 10;
const uint32_t kSelectedGrey = 0xc0c0c0;

// The first pixel row of the band of grey the selected row paints, or -1.
int GreyBandTop(const Image& image)
{
	for (int y = 0; y < image.height; y++) {
		int grey = 0;
		for (int x = 0; x < image.width; x++)
			grey += image.At(x, y) == kSelectedGrey ? 1 : 0;
		if (2 * grey > image.width)
			return y;
	}
	return -1;
}

::testing::AssertionResult Same(const Image& a, const Image& b)
{
	if (a == b)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << a.Difference(b);
}

class DemoTest : public DemoProgramTest {
protected:
	void SetUp() override
	{
		DemoProgramTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		ASSERT_GT(fLayout.list.Width(), 0);
		ASSERT_GT(fLayout.list.Height(), fRowHeight);
		Launch();
		if (HasFatalFailure())
			return;
		// The first drawing is on the screen once the button is.
		ASSERT_TRUE(WaitUntil([&] { return ButtonIsShown(); }, kWaitMs));
	}

	// The window's pixels in a box of window coordinates.
	Image Shown(const Box& box)
	{
		Image image;
		qb::XImageData window;
		if (!fDriver->Capture(fWindow, &window) || box.right >= window.width
			|| box.bottom >= window.height) {
			return image;
		}
		image.width = box.Width();
		image.height = box.Height();
		for (int y = box.top; y <= box.bottom; y++) {
			for (int x = box.left; x <= box.right; x++)
				image.pixels.push_back(window.At(x, y) & 0xffffff);
		}
		return image;
	}

	Image ListShown() { return Shown(fLayout.list); }

	// Waits for the list on the screen to equal the reference as it is now.
	::testing::AssertionResult ListShowsReference()
	{
		Image expected = fReference->ListPixels();
		if (expected.width != fLayout.list.Width() || expected.height != fLayout.list.Height())
			return ::testing::AssertionFailure() << "the reference has no list to show";
		Image shown;
		if (WaitUntil([&] { return (shown = ListShown()) == expected; }, kWaitMs))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure()
			<< "the list on the screen and the reference: " << shown.Difference(expected);
	}

	// The button's four edges are where the layout puts them: the pixel
	// just outside each is the top view's colour, the one on it is not.
	bool ButtonIsShown()
	{
		const Box& b = fLayout.addButton;
		Image around = Shown(Box{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1});
		if (around.width == 0)
			return false;
		const int midX = around.width / 2;
		const int midY = around.height / 2;
		const int right = around.width - 1;
		const int bottom = around.height - 1;
		return around.At(0, midY) == kTopViewColor && around.At(1, midY) != kTopViewColor
			&& around.At(right, midY) == kTopViewColor
			&& around.At(right - 1, midY) != kTopViewColor
			&& around.At(midX, 0) == kTopViewColor && around.At(midX, 1) != kTopViewColor
			&& around.At(midX, bottom) == kTopViewColor
			&& around.At(midX, bottom - 1) != kTopViewColor;
	}

	std::vector<std::string> DumpedCodes()
	{
		std::vector<std::string> codes;
		for (const DumpedMessage& message : Dump())
			codes.push_back(message.code);
		return codes;
	}

	void Click(const Box& box) { fDriver->Click(fWindow, box.CenterX(), box.CenterY()); }

	// Each click shows in the dump before the next, so none is taken for a
	// double click; the reference gets the same entries.
	void AddEntries(int count)
	{
		for (int i = 0; i < count; i++) {
			int before = CountOf(Dump(), "adde");
			Click(fLayout.addButton);
			ASSERT_TRUE(DumpReaches("adde", before + 1));
			fReference->AddBatch(1);
		}
	}

	// A point on the row at a display offset, with the list scrolled to
	// scrollY; window coordinates.
	int RowY(int offset, int scrollY = 0)
	{
		return fLayout.list.top + offset * fRowHeight + fRowHeight / 2 - scrollY;
	}

	void ClickRow(int offset, int scrollY = 0)
	{
		fDriver->Click(fWindow, fLayout.list.left + 30, RowY(offset, scrollY));
	}

	void PressKey(const char* keysym, int times = 1)
	{
		for (int i = 0; i < times; i++)
			ASSERT_TRUE(fDriver->Key(fWindow, keysym)) << keysym;
	}

	// The list must have the focus.
	void ScrollToTheText()
	{
		PressKey("Right", kRightArrowsToText);
	}

	// Clicks "ScrollToSelection" (with nothing selected it changes nothing)
	// until the top view has handled a click that the demonstration's own
	// clock dates `intervals` timer intervals after `since`. A tick a runner
	// posted before that click is in the same queue ahead of it, so by then
	// the dump holds every tick a runner still running would have sent.
	::testing::AssertionResult TimerIntervalsPassInTheDemo(const DumpedMessage& since,
		int intervals)
	{
		const long long until = std::stoll(since.ValueOf("when")) + intervals * kTimerIntervalUs;
		auto clickedLateEnough = [&]() {
			for (const DumpedMessage& message : Dump()) {
				if (message.code == "scts" && std::stoll(message.ValueOf("when")) >= until)
					return true;
			}
			return false;
		};
		if (WaitUntil([&] {
				if (clickedLateEnough())
					return true;
				Click(fLayout.scrollButton);
				return false;
			}, kWaitMs)) {
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << "no click reached the top view in time";
	}

	// The scroll position at which a row just came into sight at the bottom.
	int ScrollShowingAtBottom(int offset)
	{
		return (offset + 1) * fRowHeight - fLayout.list.Height();
	}
};

TEST_F(DemoTest, TheWindowHasTheLayoutsSizeAndAnEmptyList)
{
	int x, y, width, height;
	ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
	EXPECT_EQ(width, fLayout.windowWidth);
	EXPECT_EQ(height, fLayout.windowHeight);
	EXPECT_TRUE(ListShowsReference());
	EXPECT_TRUE(DumpedCodes().empty()) << fProgram.Output();
}

TEST_F(DemoTest, AddAnEntryPutsARowNumberedOneHigherOnTopAndMovesTheOthersDown)
{
	AddEntries(3);
	ClickRow(0);
	fReference->Select(0);
	ScrollToTheText();
	fReference->ScrollTo(kRightArrowsToText * kLargeStepX, 0);
	ASSERT_TRUE(ListShowsReference());
	Image before = ListShown();

	Click(fLayout.addButton);
	ASSERT_TRUE(DumpReaches("adde", 4));
	fReference->AddBatch(1);
	// The new top row carries the number after the old top row's, which the
	// reference gives its fourth item.
	EXPECT_TRUE(ListShowsReference());

	// Whatever the reference says: the old rows, numbers and the selection
	// among them, now stand one row lower, and the top row is another.
	Image after = ListShown();
	const int h = fRowHeight;
	EXPECT_TRUE(Same(after.Rows(h, after.height), before.Rows(0, before.height - h)));
	EXPECT_FALSE(after.Rows(0, h) == before.Rows(0, h));
	EXPECT_EQ(GreyBandTop(after), GreyBandTop(before) + h);

	std::vector<DumpedMessage> dump = Dump();
	EXPECT_EQ(DumpedCodes(), std::vector<std::string>(4, "adde")) << fProgram.Output();
	for (const DumpedMessage& message : dump)
		EXPECT_FALSE(message.ValueOf("when").empty()) << "a button's message carries its time";
}

TEST_F(DemoTest, TheTimerFillsTheRingReplacesTheOldestAndStopsWhenSwitchedOff)
{
	// Focus the empty list and bring the entries' numbers into sight.
	ClickRow(1);
	ScrollToTheText();
	fReference->ScrollTo(kRightArrowsToText * kLargeStepX, 0);
	ASSERT_TRUE(ListShowsReference());

	Click(fLayout.timerBox);
	ASSERT_TRUE(DumpReaches("timr", 1));
	EXPECT_EQ(Dump().back().ValueOf("be:value"), "1");
	// Seven batches of five fill the 35 slots; the rows go on changing after.
	ASSERT_TRUE(DumpReaches("auto", kCapacity / kTimerBatch));
	Image full = ListShown();
	EXPECT_TRUE(WaitUntil([&] { return !(ListShown() == full); }, kWaitMs));
	ASSERT_TRUE(DumpReaches("auto", kCapacity / kTimerBatch + 3));

	Click(fLayout.timerBox);
	ASSERT_TRUE(DumpReaches("timr", 2));
	const int stop = LastIndexOf(Dump(), "timr");
	ASSERT_TRUE(TimerIntervalsPassInTheDemo(Dump()[stop], 2));
	std::vector<DumpedMessage> dump = Dump();
	EXPECT_EQ(dump[stop].ValueOf("be:value"), "0");
	EXPECT_EQ(CountOf(dump, "auto", stop), 0) << "'auto' after the timer was switched off";
	EXPECT_EQ(CountOf(dump, "timr"), 2);
	// Every message that reached the top view is one of the two kinds, or
	// one of the clicks that let time pass after the timer stopped.
	EXPECT_EQ(CountOf(dump, "scts"), CountOf(dump, "scts", stop));
	EXPECT_EQ(CountOf(dump, "timr") + CountOf(dump, "auto") + CountOf(dump, "scts"),
		int(dump.size()));

	const int batches = CountOf(dump, "auto");
	for (int i = 0; i < batches; i++)
		fReference->AddBatch(kTimerBatch);
	ASSERT_TRUE(ListShowsReference());

	// Down to the bottom row with the page key: the oldest item kept is the
	// 35th newest, and the list ends there.
	ClickRow(0);
	fReference->Select(0);
	const int perPage = (fLayout.list.Height() - 1) / fRowHeight;
	PressKey("Next", (kCapacity - 1 + perPage - 1) / perPage);
	fReference->Select(kCapacity - 1);
	fReference->ScrollTo(kRightArrowsToText * kLargeStepX, ScrollShowingAtBottom(kCapacity - 1));
	EXPECT_TRUE(ListShowsReference());
	EXPECT_EQ(CountOf(Dump(), "auto"), batches);
}

TEST_F(DemoTest, AClickSelectsARowAndTheArrowKeysMoveTheSelection)
{
	AddEntries(6);
	ClickRow(1);
	fReference->Select(1);
	ASSERT_TRUE(ListShowsReference());
	EXPECT_EQ(GreyBandTop(ListShown()), fRowHeight + 1);

	struct Step {
		const char* key;
		int selected;
		int scrollY;  // -1: where it was
	};
	// Row 3 reaches past the bottom edge: the list scrolls just enough.
	const Step steps[] = {
		{"Down", 2, -1},
		{"Down", 3, ScrollShowingAtBottom(3)},
		{"Up", 2, -1},
		{"Up", 1, -1},
		{"Up", 0, 0},
		{"Up", 0, -1},
	};
	int scrollY = 0;
	for (const Step& step : steps) {
		SCOPED_TRACE(std::string(step.key) + " to row " + std::to_string(step.selected));
		PressKey(step.key);
		fReference->Select(step.selected);
		if (step.scrollY >= 0)
			scrollY = step.scrollY;
		fReference->ScrollTo(0, float(scrollY));
		ASSERT_TRUE(ListShowsReference());
		// The grey band stands one row lower per row it moved, less the scroll.
		EXPECT_EQ(GreyBandTop(ListShown()), step.selected * fRowHeight + 1 - scrollY);
	}
	EXPECT_EQ(DumpedCodes(), std::vector<std::string>(6, "adde"));
}

TEST_F(DemoTest, ADragPastTheBottomEdgeAutoScrollsToTheLastRow)
{
	const int entries = 12;
	AddEntries(entries);
	const Image barAtTop = Shown(fLayout.verticalBar);

	fDriver->MoveTo(fWindow, fLayout.list.left + 30, RowY(1));
	Pause(20);
	fDriver->Press();
	fReference->Select(1);
	ASSERT_TRUE(ListShowsReference());

	// Less than a row below the edge: one row a tick, and the bar's thumb
	// follows the selection down.
	fDriver->MoveTo(fWindow, fLayout.list.left + 30, fLayout.list.bottom + fRowHeight / 2);
	EXPECT_TRUE(WaitUntil([&] { return !(Shown(fLayout.verticalBar) == barAtTop); }, kWaitMs));
	fReference->Select(entries - 1);
	fReference->ScrollTo(0, ScrollShowingAtBottom(entries - 1));
	ASSERT_TRUE(ListShowsReference());

	fDriver->Release();
	// The selection stays where the last tick left it, on the last row,
	// which no further tick could move it past.
	EXPECT_TRUE(ListShowsReference());
	// The ticks go to the list itself, never to the top view.
	EXPECT_EQ(DumpedCodes(), std::vector<std::string>(entries, "adde"));
}

TEST_F(DemoTest, ScrollToSelectionBringsTheSelectedRowBackIntoSight)
{
	const int entries = 10;
	AddEntries(entries);
	const int limit = entries * fRowHeight - fLayout.list.Height();

	// Selected, then wheeled out of sight: the wheel stops at the end.
	ClickRow(1);
	fDriver->Wheel(fWindow, fLayout.list.CenterX(), fLayout.list.CenterY(), 4);
	fReference->Select(1);
	fReference->ScrollTo(0, float(limit));
	ASSERT_TRUE(ListShowsReference());
	EXPECT_EQ(GreyBandTop(ListShown()), -1);

	// From above the view: the row comes to its top edge.
	Click(fLayout.scrollButton);
	ASSERT_TRUE(DumpReaches("scts", 1));
	fReference->ScrollTo(0, float(fRowHeight));
	ASSERT_TRUE(ListShowsReference());
	EXPECT_EQ(GreyBandTop(ListShown()), 1);

	// From below: a row that reaches past the bottom comes up just enough.
	fDriver->Wheel(fWindow, fLayout.list.CenterX(), fLayout.list.CenterY(), -4);
	ClickRow(3);
	fReference->Select(3);
	fReference->ScrollTo(0, 0);
	ASSERT_TRUE(ListShowsReference());
	Click(fLayout.scrollButton);
	ASSERT_TRUE(DumpReaches("scts", 2));
	fReference->ScrollTo(0, float(ScrollShowingAtBottom(3)));
	EXPECT_TRUE(ListShowsReference());

	std::vector<std::string> expected(entries, "adde");
	expected.insert(expected.end(), 2, "scts");
	EXPECT_EQ(DumpedCodes(), expected);
}

// What the program is doing when its window is closed.
struct Closing {
	const char* name;
	void (*prepare)(class ClosingTest*);
};

void PrintTo(const Closing& closing, std::ostream* os)
{
	*os << closing.name;
}

class ClosingTest : public DemoTest, public ::testing::WithParamInterface<Closing> {
public:
	static void Idle(ClosingTest*) {}

	// The top view still owns a running timer.
	static void TimerOn(ClosingTest* test)
	{
		test->Click(test->fLayout.timerBox);
		ASSERT_TRUE(test->DumpReaches("auto", 2));
	}

	// The list still owns its auto-scroll runner.
	static void Dragging(ClosingTest* test)
	{
		test->AddEntries(6);
		const Image barAtTop = test->Shown(test->fLayout.verticalBar);
		const int x = test->fLayout.list.left + 30;
		test->fDriver->MoveTo(test->fWindow, x, test->RowY(0));
		Pause(20);
		test->fDriver->Press();
		test->fDriver->MoveTo(test->fWindow, x, test->fLayout.list.bottom + 4);
		ASSERT_TRUE(WaitUntil(
			[&] { return !(test->Shown(test->fLayout.verticalBar) == barAtTop); }, kWaitMs));
	}
};

TEST_P(ClosingTest, ClosingTheWindowEndsTheProgramWithStatusZero)
{
	GetParam().prepare(this);
	if (HasFatalFailure())
		return;
	fDriver->RequestClose(fWindow);
	EXPECT_EQ(fProgram.WaitForExit(kWaitMs), 0) << fProgram.Output();
	EXPECT_TRUE(WaitUntil([&] { return !fDriver->WindowExists(kDemoTitle); }, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Demo, ClosingTest,
	::testing::Values(Closing{"Idle", &ClosingTest::Idle},
		Closing{"WithTheTimerOn", &ClosingTest::TimerOn},
		Closing{"InTheMiddleOfADrag", &ClosingTest::Dragging}),
	[](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

}  // namespace
