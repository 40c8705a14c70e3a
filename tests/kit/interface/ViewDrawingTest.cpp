// SPDX-License-Identifier: MIT
// The drawing state and operations of BView, read back from the headless buffer.
#include "WindowTestFixture.h"

#include <Region.h>

#include <math.h>

#include <set>

using namespace windowtest;

namespace {

// Each test gets a fresh window filled by one white view, draws through DrawAndCapture and checks
// the returned snapshot. Because the view sits at (0, 0) and covers the window, view coordinates
// and snapshot coordinates are the same. CountNot against white gives the number of pixels
// touched, which catches stray drawing that sampling single points would miss.
class ViewDrawingTest : public HeadlessTest {
protected:
	void SetUp() override
	{
		HeadlessTest::SetUp();
		// Same size as the window and placed at its origin, so no offset is needed when reading
		// pixels.
		fView = new BView(BRect(0, 0, 199, 99), "canvas", B_FOLLOW_NONE, 0);
		fView->SetViewColor(kWhite);
		fWindow = ShowWindow(199, 99, fView);
	}

	// Draws with the window locked, then reads the buffer.
	template <typename Fn>
	qb::testing::Snapshot DrawAndCapture(Fn draw)
	{
		{
			// The inner scope releases the lock before the capture.
			ScopedLock lock(fWindow);
			draw(fView);
			// Drawing calls may still be queued; Sync waits until they have been carried out.
			fView->Sync();
		}
		return qb::testing::Capture(fWindow);
	}

	static int32 CountNot(const qb::testing::Snapshot& shot, uint32 pixel)
	{
		// Adds one for each pixel that differs from the given value.
		int32 count = 0;
		for (uint32 value : shot.pixels)
			count += value != pixel;
		return count;
	}

	BView* fView = NULL;
	BWindow* fWindow = NULL;
};

TEST_F(ViewDrawingTest, StartsWithThePlatformsDefaults)
{
	ScopedLock lock(fWindow);
	EXPECT_EQ(fView->HighColor(), kBlack);
	EXPECT_EQ(fView->LowColor(), kWhite);
	// SetUp has already set fView's view colour, so the default can only be seen on a new view.
	EXPECT_EQ(BView(BRect(0, 0, 1, 1), "fresh", 0, 0).ViewColor(), kWhite);
	EXPECT_EQ(fView->DrawingMode(), B_OP_COPY);
	BFont font;
	fView->GetFont(&font);
	EXPECT_TRUE(font == *be_plain_font);
	EXPECT_EQ(fView->PenLocation(), BPoint(0, 0));
}

TEST_F(ViewDrawingTest, PatternsPaintSetBitsHighAndClearBitsLow)
{
	qb::testing::Snapshot shot = DrawAndCapture([](BView* view) {
		view->SetHighColor(kRed);
		view->SetLowColor(kBlue);
		view->FillRect(BRect(0, 0, 7, 1), B_MIXED_COLORS);
		// With B_SOLID_LOW every pixel takes the low colour, here blue, whatever the high colour
		// is.
		view->FillRect(BRect(10, 0, 13, 0), B_SOLID_LOW);
		view->FillRect(BRect(20, 0, 23, 0), B_SOLID_HIGH);
	});
	// B_MIXED_COLORS rows are 0xaa then 0x55: leftmost pixel is bit 7.
	EXPECT_EQ(shot.At(0, 0), Pixel(kRed));
	EXPECT_EQ(shot.At(1, 0), Pixel(kBlue));
	// Row 1 starts with a clear bit, so the colours swap places against row 0.
	EXPECT_EQ(shot.At(0, 1), Pixel(kBlue));
	EXPECT_EQ(shot.At(1, 1), Pixel(kRed));
	EXPECT_EQ(shot.At(10, 0), Pixel(kBlue));
	EXPECT_EQ(shot.At(20, 0), Pixel(kRed));
}

TEST_F(ViewDrawingTest, StrokeRectPaintsOnlyTheOnePixelFrame)
{
	qb::testing::Snapshot shot = DrawAndCapture([](BView* view) {
		view->SetHighColor(kRed);
		view->StrokeRect(BRect(10, 20, 19, 29));
	});
	// A 10 x 10 square less its 8 x 8 inside: 100 - 64 = 36, each corner counted once.
	EXPECT_EQ(CountNot(shot, Pixel(kWhite)), 36);
	EXPECT_EQ(shot.At(10, 20), Pixel(kRed));
	EXPECT_EQ(shot.At(19, 29), Pixel(kRed));
	EXPECT_EQ(shot.At(15, 25), Pixel(kWhite));
}

TEST_F(ViewDrawingTest, StrokeLineUsesThePatternAndLeavesThePenAtItsEnd)
{
	qb::testing::Snapshot shot = DrawAndCapture([](BView* view) {
		// Two distinct colours, neither of them white, tell set bits, clear bits and untouched
		// pixels apart.
		view->SetHighColor(kRed);
		view->SetLowColor(kBlue);
		view->StrokeLine(BPoint(0, 10), BPoint(15, 10), B_MIXED_COLORS);
		EXPECT_EQ(view->PenLocation(), BPoint(15, 10));
		// From the pen.
		view->StrokeLine(BPoint(15, 20));
		EXPECT_EQ(view->PenLocation(), BPoint(15, 20));
	});
	// Row 10 is pattern row 2 (0xaa): even columns high, odd low.
	EXPECT_EQ(shot.At(0, 10), Pixel(kRed));
	EXPECT_EQ(shot.At(1, 10), Pixel(kBlue));
	// Column 15 is left out of this group: odd, it is blue after the first line, but the second
	// line starts there and paints it red.
	EXPECT_EQ(shot.At(13, 10), Pixel(kBlue));
	EXPECT_EQ(shot.At(14, 10), Pixel(kRed));
	EXPECT_EQ(shot.At(16, 10), Pixel(kWhite));
	// The second line is solid, its first pixel included.
	EXPECT_EQ(shot.At(15, 10), Pixel(kRed));
	EXPECT_EQ(shot.At(15, 15), Pixel(kRed));
	EXPECT_EQ(shot.At(15, 20), Pixel(kRed));
	// Both ends of a line are painted, and nothing beyond them.
	EXPECT_EQ(shot.At(15, 21), Pixel(kWhite));
}

TEST_F(ViewDrawingTest, FillRegionPaintsEachOfItsRectangles)
{
	qb::testing::Snapshot shot = DrawAndCapture([](BView* view) {
		BRegion region(BRect(0, 0, 4, 4));
		region.Include(BRect(50, 50, 59, 51));
		view->SetHighColor(kGreen);
		view->FillRegion(&region);
	});
	// 5 x 5 plus 10 x 2 pixels; the rectangles do not touch, so the areas simply add up.
	EXPECT_EQ(CountNot(shot, Pixel(kWhite)), 25 + 20);
	EXPECT_EQ(shot.At(4, 4), Pixel(kGreen));
	EXPECT_EQ(shot.At(59, 51), Pixel(kGreen));
}

TEST_F(ViewDrawingTest, TextInCopyModeBlendsFromTheLowToTheHighColour)
{
	float width = 0;
	qb::testing::Snapshot shot = DrawAndCapture([&](BView* view) {
		view->SetHighColor(kBlack);
		view->SetLowColor(kRed);
		view->MovePenTo(10, 50);
		view->DrawString("Quellbrook");
		width = view->StringWidth("Quellbrook");
		EXPECT_FLOAT_EQ(view->PenLocation().x, 10 + width);
		EXPECT_FLOAT_EQ(view->PenLocation().y, 50);
	});
	// Without a real width the checks below could pass on a string that was hardly drawn.
	ASSERT_GT(width, 20);
	std::set<uint32> inks;
	bool blended = false;
	for (int32 y = 30; y < 60; y++) {
		for (int32 x = 0; x < 200; x++) {
			uint32 pixel = shot.At(x, y);
			// White is the untouched view: neither the low colour, the high colour nor a blend of
			// them is white.
			if (pixel == Pixel(kWhite))
				continue;
			// Inside the string's box only, and every shade between red and black.
			EXPECT_GE(x, 9);
			// One pixel of slack on each side allows for smoothed edges: the pen starts at 10, and
			// the fractional width is rounded up.
			EXPECT_LE(x, (int32)ceilf(10 + width) + 1);
			rgb_color color = qb::testing::PixelAt(fWindow, x, y);
			// Red and black differ only in the red channel. Any green or blue would mean that the
			// white beneath had been mixed in.
			EXPECT_EQ(color.green, 0);
			EXPECT_EQ(color.blue, 0);
			inks.insert(pixel);
			// A red value strictly between the two ends is a partly covered edge pixel.
			blended |= color.red > 0 && color.red < 255;
		}
	}
	EXPECT_TRUE(inks.count(Pixel(kBlack)));
	EXPECT_TRUE(blended);
	// Above the ascent and below the descent nothing is drawn.
	EXPECT_EQ(CountNot(qb::testing::Capture(fWindow, BRect(0, 0, 199, 36)), Pixel(kWhite)), 0);
	// Together the two strips leave rows 37 to 53 for the glyphs, around the baseline at 50.
	EXPECT_EQ(CountNot(qb::testing::Capture(fWindow, BRect(0, 54, 199, 99)), Pixel(kWhite)), 0);
}

TEST_F(ViewDrawingTest, DrawStringMovesThePenToItsPointAndOnByTheDrawnWidth)
{
	struct Case {
		const char* name;
		const char* string;
		int32 length;
		// The bytes drawn, and so measured.
		int32 drawn;
	};
	// The length is an upper limit in bytes: a NUL ends the string earlier, INT32_MAX leaves the
	// end to the NUL, and zero or less draws nothing.
	const Case cases[] = {
		{"whole string", "Quellbrook", INT32_MAX, 10},
		{"first bytes", "Quellbrook", 5, 5},
		{"up to a NUL", "Quell\0brook", 11, 5},
		{"empty string", "", INT32_MAX, 0},
		{"length 0", "Quellbrook", 0, 0},
		{"NUL first", "\0Quellbrook", 11, 0},
		{"negative length", "Quellbrook", -3, 0},
	};
	// The pen must advance the same way for a view that has no window to draw in.
	BView loose(BRect(0, 0, 99, 19), "not in a window", B_FOLLOW_NONE, 0);
	ScopedLock lock(fWindow);
	for (BView* view : {fView, &loose}) {
		for (const Case& test : cases) {
			SCOPED_TRACE(std::string(test.name) + (view == fView ? ", shown" : ", in no window"));
			// Measures just the bytes expected to be drawn, so "Quell\0brook" with length 11 is
			// compared with the width of "Quell".
			const float width = view->StringWidth(test.string, test.drawn);
			// Somewhere other than the target, so a call that ignored its point would show. Even
			// when nothing is drawn the pen must end at (30, 40).
			view->MovePenTo(1, 2);
			view->DrawString(test.string, test.length, BPoint(30, 40));
			EXPECT_FLOAT_EQ(view->PenLocation().x, 30 + width);
			EXPECT_FLOAT_EQ(view->PenLocation().y, 40);
			// From the pen.
			view->MovePenTo(60, 70);
			view->DrawString(test.string, test.length);
			EXPECT_FLOAT_EQ(view->PenLocation().x, 60 + width);
			EXPECT_FLOAT_EQ(view->PenLocation().y, 70);
		}
	}
}

TEST_F(ViewDrawingTest, TextInOverModeBlendsWithThePixelsBeneath)
{
	qb::testing::Snapshot shot = DrawAndCapture([](BView* view) {
		view->SetHighColor(kGreen);
		// Covers all the rows scanned below, so the text has only green beneath it.
		view->FillRect(BRect(0, 30, 199, 60));
		view->SetDrawingMode(B_OP_OVER);
		view->SetHighColor(kBlue);
		// Red serves as a marker: it is in neither the text colour nor the background, so any
		// trace of it would come from the low colour.
		view->SetLowColor(kRed);
		view->DrawString("over", BPoint(10, 50));
	});
	bool sawBlue = false;
	for (int32 y = 30; y <= 60; y++) {
		for (int32 x = 0; x < 200; x++) {
			rgb_color color = qb::testing::PixelAt(fWindow, x, y);
			// The low colour plays no part: shades run from green to blue.
			EXPECT_EQ(color.red, 0) << x << "," << y;
			// At least one fully covered pixel, which shows that the text was drawn at all.
			sawBlue |= Pixel(color) == Pixel(kBlue);
		}
	}
	EXPECT_TRUE(sawBlue);
	EXPECT_EQ(shot.At(0, 30), Pixel(kGreen));
}

TEST_F(ViewDrawingTest, ATransparentViewColourLeavesTheUpdateUnerased)
{
	{
		ScopedLock lock(fWindow);
		fView->SetHighColor(kRed);
		// Painted outside an update. The view has no painter to restore it, so the red lasts only
		// if the update does not erase it.
		fView->FillRect(fView->Bounds());
		fView->SetViewColor(B_TRANSPARENT_COLOR);
		fView->Invalidate();
		fWindow->UpdateIfNeeded();
	}
	EXPECT_EQ(PixelOf(fWindow, 50, 50), Pixel(kRed));
	{
		ScopedLock lock(fWindow);
		// The counterpart: with an opaque view colour the same steps do erase, so the red above
		// survived because of the transparent colour.
		fView->SetViewColor(kBlue);
		fView->Invalidate();
		fWindow->UpdateIfNeeded();
	}
	EXPECT_EQ(PixelOf(fWindow, 50, 50), Pixel(kBlue));
}

TEST_F(ViewDrawingTest, BadInputDrawsNothingAndCrashesNothing)
{
	const float inf = INFINITY;
	const float nan = NAN;
	// std::function lets lambdas that capture nan or inf share a table with those that capture
	// nothing.
	struct Case {
		const char* name;
		std::function<void(BView*)> draw;
	};
	// Infinite edges count as bad input too: that rectangle paints nothing rather than filling the
	// view.
	const Case cases[] = {
		{"inverted rectangle", [](BView* v) { v->FillRect(BRect(50, 50, 40, 60)); }},
		{"inverted stroke", [](BView* v) { v->StrokeRect(BRect(50, 50, 60, 40)); }},
		{"NaN rectangle", [&](BView* v) { v->FillRect(BRect(nan, 0, 10, 10)); }},
		{"infinite rectangle", [&](BView* v) { v->FillRect(BRect(-inf, -inf, inf, inf)); }},
		{"far outside", [](BView* v) { v->FillRect(BRect(1e9, 1e9, 2e9, 2e9)); }},
		{"far negative", [](BView* v) { v->FillRect(BRect(-3e9, -3e9, -2e9, -2e9)); }},
		{"NaN line", [&](BView* v) { v->StrokeLine(BPoint(nan, 0), BPoint(5, 5)); }},
		{"infinite line", [&](BView* v) { v->StrokeLine(BPoint(0, 0), BPoint(inf, 5)); }},
		{"NULL string", [](BView* v) { v->DrawString(NULL, BPoint(10, 10)); }},
		{"NULL string with length", [](BView* v) { v->DrawString(NULL, 5); }},
		{"negative length", [](BView* v) { v->DrawString("text", -3, BPoint(10, 20)); }},
		{"NaN pen", [&](BView* v) { v->DrawString("text", BPoint(nan, 20)); }},
		{"NULL region", [](BView* v) { v->FillRegion(NULL); }},
		{"empty region", [](BView* v) {
			BRegion empty;
			v->FillRegion(&empty);
		}},
		{"NULL invalidation", [](BView* v) { v->Invalidate(static_cast<const BRegion*>(NULL)); }},
		{"NaN copy", [&](BView* v) { v->CopyBits(BRect(0, 0, nan, 5), BRect(10, 10, 20, 20)); }},
		{"inverted copy", [](BView* v) { v->CopyBits(BRect(5, 5, 0, 0), BRect(10, 10, 5, 5)); }},
		{"NaN scroll", [&](BView* v) { v->ScrollTo(BPoint(nan, 0)); }},
		{"NaN pen move", [&](BView* v) { v->MovePenTo(nan, nan); }},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// All cases share one window, so a case that left a mark or moved the view would also fail
		// those after it.
		qb::testing::Snapshot shot = DrawAndCapture([&](BView* view) {
			// Any pixel that slips through shows up as red against the white.
			view->SetHighColor(kRed);
			test.draw(view);
			// Follows every case, so an all-NaN update request is also tried on whatever state the
			// case left.
			view->Invalidate(BRect(nan, nan, nan, nan));
			fWindow->UpdateIfNeeded();
		});
		EXPECT_EQ(CountNot(shot, Pixel(kWhite)), 0);
		ScopedLock lock(fWindow);
		// A NaN scroll must leave the origin where it was.
		EXPECT_EQ(fView->Bounds(), BRect(0, 0, 199, 99));
		// Coordinates that are not finite must not be stored in the pen, where later drawing from
		// the pen would pick them up.
		EXPECT_TRUE(isfinite(fView->PenLocation().x));
	}
}

}  // namespace
