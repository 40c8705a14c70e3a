// SPDX-License-Identifier: MIT
// Batches of the list view on a real X server: what the window shows, read
// back with XGetImage, equals a full repaint of it after batches of 1, 5 and
// 100 rows, scrolled and not, after the window was covered while batches went
// on, and after resizes (up to a size past what the kit draws, and back);
// also over a link that holds everything 20 ms each way, where exposures race
// the copies on their way. As the window presents only what its drawing
// changed, the screen is also held against the window drawn again after the
// server lost all of it.
// The server moves the rows on screen itself, so this is where a move made
// differently on the two sides, or an exposure lost, shows.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"
#include "XServerTest.h"

#include <sstream>
#include <string>
#include <initializer_list>
#include <vector>

namespace {

using namespace qb::e2e;

const char* kTitle = "Quellbrook batch readback";

// Empty when the two images are equal; otherwise where they first differ.
std::string Difference(const qb::XImageData& shown, const qb::XImageData& repainted)
{
	std::ostringstream out;
	if (shown.width != repainted.width || shown.height != repainted.height) {
		out << "sizes " << shown.width << "x" << shown.height << " and " << repainted.width << "x"
			<< repainted.height;
		return out.str();
	}
	for (int y = 0; y < shown.height; y++) {
		for (int x = 0; x < shown.width; x++) {
			if (shown.At(x, y) != repainted.At(x, y)) {
				out << "first at (" << x << ", " << y << "): shown " << std::hex << shown.At(x, y)
					<< ", repainted " << repainted.At(x, y);
				return out.str();
			}
		}
	}
	return "";
}

class BatchReadbackTest : public XServerTest {
protected:
	void SetUp() override
	{
		XServerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		StartProgram();
		if (HasFatalFailure())
			return;
		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
		fWindow = fDriver->WaitForWindow(kTitle, kPatienceMs);
		ASSERT_NE(fWindow, 0u) << "no window titled \"" << kTitle << "\"";
		Step("m");
	}

	void TearDown() override
	{
		if (fWindow != 0) {
			fDriver->RequestClose(fWindow);
			EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 0);
		}
	}

	virtual std::vector<std::string> Arguments() const { return {}; }

	virtual void StartProgram()
	{
		ASSERT_TRUE(fProgram.Start(QB_BATCH_WINDOW, Arguments(), fServer.ClientEnvironment(),
			true));
	}

	// Presses the key and waits until the program has its pixels on the server.
	void Step(const char* key)
	{
		ASSERT_TRUE(fDriver->Key(fWindow, key)) << key;
		const int answers = ++fSteps;
		ASSERT_TRUE(WaitFor([&] { return CountOf(fProgram.Output(), "done ") >= answers; }))
			<< "no answer to " << key;
		WaitForPixelsOf(answers);
	}

	// Steps through keys; says which, for the messages.
	std::string StepThrough(const std::vector<const char*>& keys)
	{
		std::string steps = "the steps ";
		for (const char* key : keys) {
			Step(key);
			steps += key;
		}
		return steps;
	}

	// Near the server the pixels of a step are there once it is answered.
	virtual void WaitForPixelsOf(int steps) {}

	void ExpectShownEqualsFullRepaint(const std::string& after)
	{
		qb::XImageData shown;
		ASSERT_TRUE(fDriver->Capture(fWindow, &shown));
		Step("r");
		qb::XImageData repainted;
		ASSERT_TRUE(fDriver->Capture(fWindow, &repainted));
		EXPECT_EQ(Difference(shown, repainted), "") << "after " << after;
	}

	// The window only presents what its drawing changed: a full repaint finds
	// the pixels it draws in its buffer already and sends none of them. The
	// reference that owes nothing to earlier presents is the window drawn
	// again after the server lost all of it, under a cover over the whole.
	void ExpectShownEqualsWhatALostWindowShows(const std::string& after)
	{
		int x, y, width, height;
		ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
		qb::XImageData shown;
		ASSERT_TRUE(fDriver->Capture(fWindow, &shown));
		Window covering = fDriver->Cover(x - 10, y - 10, width + 20, height + 20);
		Step("m");
		fDriver->Uncover(covering);
		Step("m");
		qb::XImageData redrawn;
		ASSERT_TRUE(fDriver->Capture(fWindow, &redrawn));
		EXPECT_EQ(Difference(shown, redrawn), "") << "after " << after;
	}

	// The window's buffer, as the testing interface reads it, is what the
	// window draws from scratch.
	void ExpectBufferAsDrawnFromScratch(const std::string& after)
	{
		const int asked = CountOf(fProgram.Output(), "buffer as repainted");
		Step("c");
		EXPECT_EQ(CountOf(fProgram.Output(), "buffer as repainted"), asked + 1)
			<< "after " << after << ": "
			<< fProgram.Output().substr(fProgram.Output().rfind("done"));
	}

	// What the screen shows is what the window draws when it trusts nothing
	// it knows of its buffer: the screen is what the window presents of its
	// buffer once the server lost it all, and the buffer is as drawn anew.
	void ExpectShownAsDrawnFromScratch(const std::string& after)
	{
		ExpectShownEqualsWhatALostWindowShows(after);
		ExpectBufferAsDrawnFromScratch(after);
	}

	// A place of the window, from its top left corner, another window covers.
	struct CoverPlace {
		int left, top, width, height;
		const char* name;
	};

	// Presses keys with the place covered: once uncovered and drawn again,
	// the screen shows what a full repaint shows.
	void ExpectRightOnceUncovered(const CoverPlace& cover,
		std::initializer_list<const char*> keys, const std::string& after)
	{
		int x, y, width, height;
		ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
		Window covering = fDriver->Cover(x + cover.left, y + cover.top, cover.width, cover.height);
		for (const char* key : keys)
			Step(key);
		fDriver->Uncover(covering);
		Step("m");
		ExpectShownEqualsFullRepaint(after);
	}

	// Presses the key that inverts a band of pixels: the screen shows what it
	// showed before, with only the band the program tells inverted.
	void ExpectBandInverted(const char* key, const std::string& when)
	{
		int x, y, width, height;
		ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
		qb::XImageData before;
		ASSERT_TRUE(fDriver->Capture(fWindow, &before));
		const size_t said = fProgram.Output().size();
		Step(key);
		int left, top, right, bottom;
		const std::string told = fProgram.Output().substr(said);
		ASSERT_EQ(sscanf(told.c_str(), "band %d %d %d %d", &left, &top, &right, &bottom), 4)
			<< told;
		qb::XImageData after;
		ASSERT_TRUE(fDriver->Capture(fWindow, &after));
		qb::XImageData expected = before;
		for (int row = top - y; row <= bottom - y; row++) {
			for (int column = left - x; column <= right - x; column++) {
				uint32_t& pixel = expected.pixels[row * expected.width + column];
				pixel ^= 0x00ffffff;
			}
		}
		EXPECT_EQ(Difference(after, expected), "") << "the band inverted " << when;
	}

	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	Window fWindow = 0;
	int fSteps = 0;
};

TEST_F(BatchReadbackTest, BatchesShowWhatAFullRepaintShowsScrolledAndNot)
{
	const struct {
		const char* key;
		const char* name;
	} batches[] = {{"1", "1 row"}, {"5", "5 rows"}, {"0", "100 rows"}};
	for (bool scrolled : {false, true}) {
		if (scrolled)
			Step("s");
		for (const auto& batch : batches) {
			for (int i = 0; i < 3; i++)
				Step(batch.key);
			ExpectShownEqualsFullRepaint(std::string("batches of ") + batch.name
				+ (scrolled ? ", scrolled" : ""));
		}
	}
}

TEST_F(BatchReadbackTest, BatchesWhileCoveredShowRightOnceUncovered)
{
	int x, y, width, height;
	ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
	// Across the middle rows: the rows copied down come from under the cover
	// and land under it and below it.
	const CoverPlace covers[] = {
		{60, 90, 200, 80, "the middle rows"},
		{-20, -20, 140, 60, "the top left corner"},
		{0, 150, width, height, "the lower half"},
	};
	for (const CoverPlace& cover : covers) {
		ExpectRightOnceUncovered(
			cover, {"5", "1", "5"}, std::string("batches under a cover over ") + cover.name);
	}
}

TEST_F(BatchReadbackTest, ResizesShowWhatAFullRepaintShows)
{
	const struct {
		int width, height;
		bool readable;  // small enough to read back whole
	} sizes[] = {{520, 380, true}, {260, 170, true}, {32767, 32767, false}, {400, 300, true}};
	for (const auto& size : sizes) {
		fDriver->Resize(fWindow, size.width, size.height);
		Step("m");
		Step("5");
		if (size.readable) {
			ExpectShownEqualsFullRepaint(
				"a resize to " + std::to_string(size.width) + "x" + std::to_string(size.height));
		}
	}
}

// Wide enough for each row to show its own number, so that a row moved where
// another should be shows.
class WideBatchReadbackTest : public BatchReadbackTest {
protected:
	std::vector<std::string> Arguments() const override { return {"700"}; }
};

TEST_F(WideBatchReadbackTest, RowsCopiedFromUnderACoverShowRightOnceUncovered)
{
	int x, y, width, height;
	ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
	// The rows' numbers are at about 640 to 670 pixels from the left.
	const CoverPlace covers[] = {
		{60, 90, 640, 80, "the middle rows"},
		{600, 40, 100, 40, "some rows' numbers"},
		{-20, -20, 720, 60, "the top"},
		{0, 150, width, height, "the lower half"},
	};
	for (const CoverPlace& cover : covers) {
		for (const char* key : {"5", "1"}) {
			ExpectRightOnceUncovered(cover, {key, key},
				std::string("batches of ") + key + " under a cover over " + cover.name);
		}
	}
}

// The program leaves the pixels the server moved where they were in its own
// buffer; what reads them there (drawing that inverts what is shown, the
// testing interface) must read what the screen shows.
TEST_F(WideBatchReadbackTest, DrawingAndReadingAfterBatchesSeeWhatTheScreenShows)
{
	for (const char* key : {"5", "1", "5", "0", "5"}) {
		Step(key);
		Step("1");
		ExpectBandInverted("i", std::string("after a batch of ") + key);
		Step("i");
		ExpectShownEqualsFullRepaint(std::string("the band inverted twice after a batch of ") + key);
	}
	for (bool scrolled : {false, true}) {
		if (scrolled)
			Step("s");
		for (const char* key : {"1", "5", "0", "1"}) {
			Step(key);
			ExpectBufferAsDrawnFromScratch(
				std::string("a batch of ") + key + (scrolled ? ", scrolled" : ""));
		}
	}
	EXPECT_EQ(CountOf(fProgram.Output(), "X error"), 0) << fProgram.Output();
}

// The server moves rows the buffer keeps where they were; a repaint over them
// that changes them (the whole list, after a batch taller than the view) must
// show what it draws there, also where it draws what the buffer held before
// the move: those pixels are not the same on the screen.
TEST_F(WideBatchReadbackTest, RepaintsOverRowsTheServerMovedShowWhatTheyDraw)
{
	for (const char* move : {"1", "5", "s"}) {
		Step(move);
		Step("0");
		ExpectShownEqualsFullRepaint(std::string("a batch of 100 after ") + move);
	}
}

// What the window presented after each of these steps, only what changed,
// adds up to what it shows when it draws and presents all of itself again.
TEST_F(WideBatchReadbackTest, WhatBatchesPresentAddsUpToTheWholeWindow)
{
	const std::vector<std::vector<const char*>> runs = {{"1", "0"}, {"5", "0"}, {"s", "0"},
		{"0", "0"}, {"1", "5", "1"}, {"s", "1", "5"}, {"i", "5", "i", "0"}, {"r"}, {"c", "1"}};
	for (const auto& run : runs)
		ExpectShownEqualsWhatALostWindowShows(StepThrough(run));
}

// A repaint keeps the tiles whose drawing is the same as what drew the pixels
// there: whatever else wrote pixels since (drawing outside an update, the
// rows moved by a batch or a scroll, a repaint with the scroll bar) must not
// pass for that drawing. Each run starts with a batch of 100, which repaints
// the whole list and leaves every tile's drawing known.
TEST_F(WideBatchReadbackTest, RepaintsOverWhatOtherDrawingLeftShowWhatAWindowDrawnFromScratchShows)
{
	const std::vector<std::vector<const char*>> runs = {{"0", "0"}, {"0", "i", "0"},
		{"0", "1", "0"}, {"0", "5", "i", "0", "0"}, {"0", "s", "0"}, {"0", "i", "r"},
		{"0", "5", "r", "1", "0"}};
	for (const auto& run : runs)
		ExpectShownAsDrawnFromScratch(StepThrough(run));
}

// A list narrow beside a view more than 4/5 of the window wide: drawing across
// that view is presented as whole rows, but not over the list's rows that the
// server moved, whose pixels in the program's buffer are still the old ones.
// The list shows no row numbers, so it is scrolled first: rows moved by a
// row's height look the same as the rows they cover.
class BesideBatchReadbackTest : public BatchReadbackTest {
protected:
	std::vector<std::string> Arguments() const override { return {"900", "740"}; }
};

TEST_F(BesideBatchReadbackTest, DrawingBesideRowsTheServerMovedLeavesThemAsShown)
{
	for (const char* key : {"s", "1", "5"}) {
		Step(key);
		ExpectBandInverted("v", std::string("beside the list after ") + key);
	}
	ExpectShownEqualsFullRepaint("drawing beside the list");
}

// The server moves the inverted band down in the view beside the list, where
// the program's buffer keeps the band where it was; the view's repaint
// finds its colour in the buffer where the screen shows the band moved, and
// must show it there all the same.
TEST_F(BesideBatchReadbackTest, ARepaintOverPixelsTheServerMovedShowsItsColourWhereTheyWere)
{
	Step("v");
	Step("b");
	ExpectShownEqualsWhatALostWindowShows("the band moved and the view repainted");
}

// A view that flushes in the middle of its drawing has the pass draw the
// rest straight into the buffer; what it drew before and after shows.
TEST_F(BesideBatchReadbackTest, AViewFlushingWhileItDrawsShowsWhatItDraws)
{
	const std::vector<std::vector<const char*>> runs
		= {{"f"}, {"0"}, {"s", "0"}, {"w"}, {"0"}, {"w", "f", "1", "0"}};
	for (const auto& run : runs)
		ExpectShownAsDrawnFromScratch(StepThrough(run));
	// The flushing is on: both of the view's bars show, beside the list.
	qb::XImageData shown;
	ASSERT_TRUE(fDriver->Capture(fWindow, &shown));
	EXPECT_EQ(shown.At(50, 20) & 0xffffff, 0x1e5aa0u);
	EXPECT_EQ(shown.At(50, 260) & 0xffffff, 0xa03c1eu);
}

// A repaint that takes in a view without a view colour (the upper bar with
// the scroll bar) writes the buffer without telling its tiles apart: the
// repaint after it, drawing what the tiles' drawing was before, must still
// write them.
TEST_F(BesideBatchReadbackTest, ARepaintAfterASmallOneOverItsTilesShowsWhatItDraws)
{
	const std::vector<std::vector<const char*>> runs = {{"w", "g", "w"}, {"w", "g", "0", "w"}};
	for (const auto& run : runs)
		ExpectShownAsDrawnFromScratch(StepThrough(run));
}

// While batches follow one another, covers come and go between any two of
// them, also between the server hiding part of the window and the program
// learning of it.
TEST_F(WideBatchReadbackTest, BatchesOneAfterAnotherWhileCoversComeAndGoShowRightOnceUncovered)
{
	int x, y, width, height;
	ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
	auto ticks = [&] { return CountOf(fProgram.Output(), "ticks "); };
	const struct {
		int left, top, width, height;
	} covers[] = {{60, 90, 640, 80}, {600, -20, 140, 60}, {0, 150, width, height},
		{620, 0, 50, height}};
	for (int round = 0; round < 3; round++) {
		for (const auto& cover : covers) {
			const int seen = ticks();
			Step("t");
			ASSERT_TRUE(WaitFor([&] { return ticks() > seen; })) << "no batches";
			// Comes in the middle of a batch or between two; the next ones stop
			// soon after, so that what they moved stays in sight.
			Window covering
				= fDriver->Cover(x + cover.left, y + cover.top, cover.width, cover.height);
			Step("t");
			fDriver->Uncover(covering);
			Step("m");
			ExpectShownEqualsFullRepaint("batches under a cover that came as they went");
		}
	}
}

// Part of the window off the screen: the server has not kept what is there,
// and cannot give it back.
TEST_F(WideBatchReadbackTest, BatchesPartlyOffTheScreenShowRightOnceBackOnIt)
{
	int x, y, width, height;
	ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
	const struct {
		int x, y;
	} places[] = {{-150, y}, {x, -120}};
	for (const auto& place : places) {
		fDriver->Move(fWindow, place.x, place.y);
		Step("m");
		for (const char* key : {"5", "1", "i", "5", "c", "i", "0", "1"})
			Step(key);
		fDriver->Move(fWindow, x, y);
		Step("m");
		ExpectShownEqualsFullRepaint("batches partly off the screen");
	}
	EXPECT_EQ(CountOf(fProgram.Output(), "X error"), 0) << fProgram.Output();
}

// A server the link can reach: over TCP.
XvfbSetup OverTcp()
{
	XvfbSetup setup;
	setup.tcp = true;
	return setup;
}

// Over a slow link the server learns of a batch's copies only after it has
// made exposures that they may move; the program must repaint what the
// copies moved, as well as what was lost.
class RemoteBatchReadbackTest : public XServerTest {
protected:
	XvfbSetup ServerSetup() const override { return OverTcp(); }
};

// Over the link the window moves its buffer with the server's copies: rows
// an exposure left for a repaint and a batch then moved are on the screen as
// the cover left them, whatever the buffer holds there.
class SlowLinkBatchReadbackTest : public BatchReadbackTest {
protected:
	XvfbSetup ServerSetup() const override { return OverTcp(); }

	void StartProgram() override
	{
		std::string error;
		ASSERT_TRUE(fLink.Start(QB_DELAY_LINK, fServer, 20, &error)) << error;
		ASSERT_TRUE(fProgram.Start(QB_BATCH_WINDOW, Arguments(),
			fServer.ClientEnvironment(fLink.DisplayName()), true));
	}

	// The title that comes after the pixels of every step so far.
	void WaitForPixelsOf(int steps) override
	{
		std::string title = std::string(kTitle) + ": " + std::to_string(steps) + " steps";
		ASSERT_EQ(fDriver->WaitForWindow(title.c_str(), kPatienceMs), fWindow) << title;
	}

	DelayedLink fLink;
};

TEST_F(SlowLinkBatchReadbackTest, RowsMovedBeforeTheirRepaintShowWhatALostWindowShows)
{
	int x, y, width, height;
	ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
	for (int top : {20, 90, 150}) {
		Window covering = fDriver->Cover(x + 40, y + top, 180, 60);
		Step("5");
		fDriver->Uncover(covering);
		Step("m");
		ExpectShownEqualsWhatALostWindowShows("a cover " + std::to_string(top) + " from the top");
	}
}

TEST_F(RemoteBatchReadbackTest, ExposuresRacingBatchesOverASlowLinkShowWhatAFullRepaintShows)
{
	DelayedLink link;
	std::string error;
	ASSERT_TRUE(link.Start(QB_DELAY_LINK, fServer, 20, &error)) << error;
	ChildProcess program;
	ASSERT_TRUE(program.Start(QB_BATCH_WINDOW, {}, fServer.ClientEnvironment(link.DisplayName()),
		true));
	qb::XDriver driver(fServer.DisplayName().c_str());
	ASSERT_TRUE(driver.IsOpen());
	Window window = driver.WaitForWindow(kTitle, kPatienceMs);
	ASSERT_NE(window, 0u);
	int steps = 0;
	// Waits for the title that comes after the pixels of every key so far.
	auto handled = [&] {
		std::string title = std::string(kTitle) + ": " + std::to_string(steps) + " steps";
		return driver.WaitForWindow(title.c_str(), kPatienceMs) == window;
	};
	auto press = [&](const char* key) {
		ASSERT_TRUE(driver.Key(window, key)) << key;
		steps++;
	};
	press("m");
	ASSERT_TRUE(handled());

	int x, y, width, height;
	ASSERT_TRUE(driver.Geometry(window, &x, &y, &width, &height));
	// Rows that the batch copies down from under the cover still show it on
	// the server when the exposure is made.
	const struct {
		int left, top;
		const char* rows;
	} covers[] = {{40, 20, "the top rows"}, {120, 90, "the middle rows"}, {0, 150, "lower rows"}};
	for (const auto& cover : covers) {
		Window covering = driver.Cover(x + cover.left, y + cover.top, 180, 60);
		press("5");
		driver.Uncover(covering);
		press("m");
		ASSERT_TRUE(handled());
		qb::XImageData shown;
		ASSERT_TRUE(driver.Capture(window, &shown));
		press("r");
		ASSERT_TRUE(handled());
		qb::XImageData repainted;
		ASSERT_TRUE(driver.Capture(window, &repainted));
		EXPECT_EQ(Difference(shown, repainted), "") << "a cover over " << cover.rows;
	}

	driver.RequestClose(window);
	EXPECT_EQ(program.WaitForExit(kPatienceMs), 0);
}

}  // namespace
