// SPDX-License-Identifier: MIT
// Surfaces, pattern fills, drawing modes and clipping.
#include "CanvasTesting.h"

#include <deque>

using namespace canvas_testing;
using qb::render::FillRect;
using qb::render::FillRegion;
using qb::render::kNoRect;

namespace {

// The colour a pattern gives pixel (x, y) in B_OP_COPY: bit 7 of each row is
// the leftmost pixel, and rows and columns count from the paint's origin.
uint32 PatternPixel(const Paint& paint, int32 x, int32 y)
{
	// The remainder of a negative number is negative in C++, so 8 is added and the remainder taken
	// again: one row above the origin gives -1, then 7, the pattern's last row.
	uint8 row = paint.stipple.data[((y - paint.originY) % 8 + 8) % 8];
	int32 column = ((x - paint.originX) % 8 + 8) % 8;
	return (row >> (7 - column)) & 1 ? Pixel(paint.high) : Pixel(paint.low);
}

// A store that lends blocks of its own until it is told to refuse, and
// counts what it lent and got back.
class CountingStore : public qb::render::PixelStore {
public:
	uint32* Allocate(int32 width, int32 height) override
	{
		// Refusing comes before the counting, so a refused request leaves lent as it was.
		if (refuse)
			return NULL;
		// A new block is all zeros, so white found in it later was written by the surface. Blocks
		// stay here after Free, which keeps each address distinct for the whole test.
		blocks.push_back(std::vector<uint32>(size_t(width) * height));
		lent++;
		return blocks.back().data();
	}
	void Free(uint32* pixels) override
	{
		bool ours = false;
		for (const std::vector<uint32>& block : blocks)
			ours = ours || block.data() == pixels;
		// Fails for a pointer that Allocate never gave out, such as the surface's ordinary memory
		// handed to the store by mistake.
		EXPECT_TRUE(ours);
		returned++;
	}

	bool refuse = false;
	int lent = 0;
	int returned = 0;
	std::deque<std::vector<uint32>> blocks;
};

}  // namespace

TEST(SurfaceTest, StartsWhiteAndResizeKeepsTheSharedArea)
{
	Surface surface(4, 3);
	EXPECT_EQ(4, surface.Width());
	EXPECT_EQ(3, surface.Height());
	for (uint32 pixel : PixelsOf(surface))
		EXPECT_EQ(0xffffffffu, pixel);

	Clip all = Everything();
	FillRect(surface, all, IntRect{0, 0, 3, 2}, MakePaint(kRed));
	surface.Resize(6, 2);
	for (int32 y = 0; y < 2; y++) {
		// Going from 4 by 3 to 6 by 2 shares columns 0 to 3 of both rows, which stay red; columns
		// 4 and 5 are new and must be white.
		for (int32 x = 0; x < 6; x++)
			EXPECT_EQ(x < 4 ? Pixel(kRed) : 0xffffffffu, surface.PixelAt(x, y)) << x << "," << y;
	}
}

TEST(SurfaceTest, DegenerateAndHugeSizesStayUsable)
{
	// One negative side empties the surface both ways: the height reads 0 although 10 was asked
	// for. The fill after it must cope with having no pixels.
	Surface surface(-5, 10);
	EXPECT_EQ(0, surface.Width());
	EXPECT_EQ(0, surface.Height());
	Clip all = Everything();
	FillRect(surface, all, IntRect{0, 0, 10, 10}, MakePaint(kRed));

	// The test leaves open which size the surface settles on. It asserts a positive one first,
	// because the last pixel's position is computed from it and would be -1 for an empty side.
	surface.Resize(INT32_MAX, INT32_MAX);
	ASSERT_GT(surface.Width(), 0);
	ASSERT_GT(surface.Height(), 0);
	// This rectangle spans the whole int32 range, so its width and height do not fit an int32; the
	// fill still has to reach the last pixel.
	FillRect(surface, all, IntRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, MakePaint(kRed));
	EXPECT_EQ(Pixel(kRed), surface.PixelAt(surface.Width() - 1, surface.Height() - 1));

	surface.Resize(0, 0);
	EXPECT_EQ(0, surface.Width());
}

TEST(SurfaceTest, AStoreHoldsThePixelsThroughResizesUntilItIsTakenBack)
{
	// Lives outside the surface's scope because the surface calls Free as it is destroyed, so the
	// store must outlive it.
	CountingStore store;
	Clip all = Everything();
	{
		Surface surface(4, 3);
		FillRect(surface, all, IntRect{0, 0, 1, 2}, MakePaint(kRed));
		surface.UseStore(&store);
		EXPECT_TRUE(surface.InStore());
		EXPECT_EQ(store.blocks.back().data(), surface.Pixels());
		EXPECT_EQ(Pixel(kRed), surface.PixelAt(1, 2));
		// Column 2 was never painted, so this shows that the move into the store carries the
		// untouched white pixels along with the red ones.
		EXPECT_EQ(0xffffffffu, surface.PixelAt(2, 2));

		surface.Resize(5, 2);
		// UseStore took the first block and this resize the second; the first goes back once its
		// pixels are no longer needed.
		EXPECT_EQ(2, store.lent);
		EXPECT_EQ(1, store.returned);
		EXPECT_EQ(store.blocks.back().data(), surface.Pixels());
		EXPECT_EQ(Pixel(kRed), surface.PixelAt(1, 1));
		EXPECT_EQ(0xffffffffu, surface.PixelAt(4, 1));

		// Refused, the pixels go to ordinary memory, and back at the next size.
		store.refuse = true;
		surface.Resize(6, 2);
		EXPECT_FALSE(surface.InStore());
		// The second block is returned even though no new one was lent, so both counts now stand
		// at 2.
		EXPECT_EQ(2, store.returned);
		EXPECT_EQ(Pixel(kRed), surface.PixelAt(0, 0));
		store.refuse = false;
		surface.Resize(6, 3);
		EXPECT_TRUE(surface.InStore());
		EXPECT_EQ(Pixel(kRed), surface.PixelAt(0, 1));

		surface.UseStore(NULL);
		EXPECT_FALSE(surface.InStore());
		EXPECT_EQ(store.lent, store.returned);
		EXPECT_EQ(Pixel(kRed), surface.PixelAt(1, 1));

		// Lends one more block, so that the surface is destroyed while it still holds one.
		surface.UseStore(&store);
	}
	// The surface gives its block back as it goes.
	EXPECT_EQ(store.lent, store.returned);
}

TEST(SurfaceTest, ColoursPackAsOpaqueArgb)
{
	// The alpha 0x78 is lost in packing, which writes 0xff instead, while unpacking keeps whatever
	// alpha the pixel has.
	rgb_color color = {0x12, 0x34, 0x56, 0x78};
	EXPECT_EQ(0xff123456u, Pixel(color));
	EXPECT_EQ(color, qb::render::UnpackColor(0x78123456u));
}

TEST(PatternFillTest, StripesMapHighBitToTheLeftmostPixel)
{
	Surface surface(16, 2);
	Clip all = Everything();
	FillRect(surface, all, IntRect{0, 0, 15, 1}, MakePaint(kGreen, kWhite, B_OP_COPY, kStripes));
	// 0xc7 = 11000111, 0x8f = 10001111; the second byte of each row repeats.
	const char* expected[2] = {"HHLLLHHHHHLLLHHH", "HLLLHHHHHLLLHHHH"};
	for (int32 y = 0; y < 2; y++) {
		for (int32 x = 0; x < 16; x++) {
			EXPECT_EQ(expected[y][x] == 'H' ? Pixel(kGreen) : Pixel(kWhite), surface.PixelAt(x, y))
				<< x << "," << y;
		}
	}
}

TEST(PatternFillTest, PatternFollowsTheOriginWhereverTheRectangleIs)
{
	struct Case {
		int32 originX;
		int32 originY;
	};
	// Covers origins before and after the rectangle. {8, 16} is a whole number of patterns away
	// and must look like {0, 0}. With {-1000003, 777}, pixel 1,2 takes column 1000004 % 8 = 4 and
	// row 1, from -775.
	const Case cases[] = {{0, 0}, {3, 5}, {-2, -9}, {8, 16}, {-1000003, 777}};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "origin " << c.originX << "," << c.originY);
		Paint paint = MakePaint(kRed, kGrey, B_OP_COPY, kStripes, c.originX, c.originY);
		Clip all = Everything();

		Surface whole(37, 29);
		FillRect(whole, all, IntRect{1, 2, 35, 27}, paint);
		for (int32 y = 2; y <= 27; y++) {
			for (int32 x = 1; x <= 35; x++)
				ASSERT_EQ(PatternPixel(paint, x, y), whole.PixelAt(x, y)) << x << "," << y;
		}

		// Pieces at odd places join seamlessly: the pattern does not restart per rectangle.
		Surface pieces(37, 29);
		// The three pieces tile the whole rectangle without gap or overlap. They meet at column 13
		// and row 11, neither a multiple of 8, so a pattern restarted at a piece's corner would
		// show.
		FillRect(pieces, all, IntRect{1, 2, 12, 27}, paint);
		FillRect(pieces, all, IntRect{13, 2, 35, 10}, paint);
		FillRect(pieces, all, IntRect{13, 11, 35, 27}, paint);
		EXPECT_TRUE(SamePixels(whole, pieces));
	}
}

TEST(PatternFillTest, DrawingModesTreatSetAndClearBits)
{
	const rgb_color background = {40, 80, 120, 255};
	const rgb_color high = {200, 100, 10, 128};
	const rgb_color low = {10, 20, 30, 255};
	struct Case {
		drawing_mode mode;
		rgb_color underSetBit;
		rgb_color underClearBit;
	};
	// Traced for red over the background's 40: add gives 40 + 200 = 240, subtract stops at 0,
	// blend averages to 120, and alpha 128 of 255 also comes to about 120. Min and max pick one
	// colour whole: channel by channel, the minimum under the set bit would have blue 10, not the
	// background's 120.
	const Case cases[] = {
		{B_OP_COPY, {200, 100, 10, 255}, low},
		{B_OP_OVER, {200, 100, 10, 255}, background},
		{B_OP_ERASE, low, background},
		{B_OP_INVERT, {215, 175, 135, 255}, background},
		{B_OP_ADD, {240, 180, 130, 255}, {50, 100, 150, 255}},
		{B_OP_SUBTRACT, {0, 0, 110, 255}, {30, 60, 90, 255}},
		{B_OP_BLEND, {120, 90, 65, 255}, {25, 50, 75, 255}},
		{B_OP_MIN, background, low},
		{B_OP_MAX, {200, 100, 10, 255}, background},
		{B_OP_ALPHA, {120, 90, 65, 255}, background},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
		Surface surface(2, 1);
		Flood(surface, Pixel(background));
		Clip all = Everything();
		// B_MIXED_COLORS row 0 is 0xaa: pixel 0 set, pixel 1 clear.
		FillRect(surface, all, IntRect{0, 0, 1, 0}, MakePaint(high, low, c.mode, B_MIXED_COLORS));
		// Unpacked so that each channel can be compared with a tolerance, which a packed value
		// does not allow.
		rgb_color set = qb::render::UnpackColor(surface.PixelAt(0, 0));
		// Alpha blending may round either way by one.
		EXPECT_NEAR(c.underSetBit.red, set.red, 1);
		EXPECT_NEAR(c.underSetBit.green, set.green, 1);
		EXPECT_NEAR(c.underSetBit.blue, set.blue, 1);
		EXPECT_EQ(255, set.alpha);
		// The clear bit's pixel is compared exactly, since alpha mode leaves it untouched.
		EXPECT_EQ(Pixel(c.underClearBit), surface.PixelAt(1, 0));
	}
}

TEST(PatternFillTest, SelectSwapsHighAndLowOnly)
{
	Surface surface(3, 1);
	surface.Pixels()[0] = Pixel(kRed);
	surface.Pixels()[1] = Pixel(kGrey);
	surface.Pixels()[2] = Pixel(kBlue);
	Clip all = Everything();
	// The solid pattern sets every bit, so each pixel is up for swapping; blue matches neither the
	// high nor the low colour and stays.
	FillRect(surface, all, IntRect{0, 0, 2, 0}, MakePaint(kRed, kGrey, B_OP_SELECT));
	EXPECT_EQ(Pixel(kGrey), surface.PixelAt(0, 0));
	EXPECT_EQ(Pixel(kRed), surface.PixelAt(1, 0));
	EXPECT_EQ(Pixel(kBlue), surface.PixelAt(2, 0));
}

TEST(ClippedFillTest, OnlyPixelsInsideTheClipChange)
{
	// An L shape, a separate square and a part beyond the surface's edge.
	Clip clip{IntRect{2, 2, 9, 4}, IntRect{2, 5, 4, 12}, IntRect{14, 8, 17, 11},
		IntRect{18, -5, 40, 1}};
	Surface surface(20, 15);
	FillRect(surface, clip, IntRect{-3, -3, 16, 10}, MakePaint(kRed));
	for (int32 y = 0; y < 15; y++) {
		for (int32 x = 0; x < 20; x++) {
			// The expected colour is worked out per pixel from the two shapes, independently of
			// how the fill splits the clip into rectangles.
			bool inRect = x >= -3 && x <= 16 && y >= -3 && y <= 10;
			uint32 expected = inRect && clip.Contains(x, y) ? Pixel(kRed) : 0xffffffffu;
			ASSERT_EQ(expected, surface.PixelAt(x, y)) << x << "," << y;
		}
	}
}

TEST(ClippedFillTest, BadRectanglesAndEmptyClipsDrawNothing)
{
	Clip all = Everything();
	Clip empty;
	struct Case {
		const char* name;
		IntRect rect;
		// A reference because Clip cannot be copied; both clips are declared before the table and
		// outlive it.
		const Clip& clip;
	};
	// The far left rectangle is 2147483648 columns wide, one more than an int32 holds, and ends
	// just before column 0. The far below one starts at row 10, the first past the surface.
	const Case cases[] = {
		{"left beyond right", IntRect{5, 0, 4, 9}, all},
		{"top beyond bottom", IntRect{0, 5, 9, 4}, all},
		{"far left", IntRect{INT32_MIN, 0, -1, 9}, all},
		{"far below", IntRect{0, 10, 9, INT32_MAX}, all},
		{"empty clip", IntRect{0, 0, 9, 9}, empty},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Surface surface(10, 10);
		FillRect(surface, c.clip, c.rect, MakePaint(kRed));
		EXPECT_TRUE(ChangedPixels(surface, 0xffffffffu).empty());
	}
}

TEST(ClippedFillTest, FillRegionEqualsFillingEachRectangle)
{
	Clip area{IntRect{0, 0, 5, 3}, IntRect{8, 2, 14, 9}, IntRect{-4, 6, 3, 20}};
	Clip clip{IntRect{1, 1, 12, 12}};
	// Neither green nor grey is white, so every painted pixel differs from the surface's starting
	// colour, whichever way its pattern bit goes.
	Paint paint = MakePaint(kGreen, kGrey, B_OP_COPY, kStripes, 3, 1);

	Surface byRegion(16, 16);
	FillRegion(byRegion, clip, area, paint);

	Surface byRects(16, 16);
	for (IntRect rect : {IntRect{0, 0, 5, 3}, IntRect{8, 2, 14, 9}, IntRect{-4, 6, 3, 20}})
		FillRect(byRects, clip, rect, paint);
	EXPECT_TRUE(SamePixels(byRects, byRegion));
	// Pixel 0,0 lies in the area but not in the clip. Checking it separately catches both calls
	// ignoring the clip alike, which the comparison above would pass.
	EXPECT_EQ(Pixel(kWhite), byRegion.PixelAt(0, 0));  // outside the clip
}

// A fill that leaves right pixels alone tells which pixels it changed: the
// window presents only those, so a box too small leaves the screen behind the
// buffer. Pixels already holding what a plain fill or stripes write are left
// as they were; without being asked to, a fill names all it painted.
TEST(ChangedBoxTest, AFillReturnsTheBoxOfThePixelsItChanged)
{
	const int32 kWidth = 300;
	const pattern kStripes = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};
	struct Case {
		const char* name;
		Paint paint;
		IntRect fill;
		// Filled so once before, on a white surface, then with blue pixels.
		bool twice;
		// Blue spots painted last, so that the fill under test finds wrong pixels among right
		// ones.
		std::vector<IntRect> marks;
		IntRect changed;  // kNoRect: none
	};
	// The expected box joins the marks: 70,1 and 229..231,2 give columns 70 to 231 and rows 1 to
	// 2. Erase writes the low colour, white here, and so changes nothing on white.
	const Case cases[] = {
		{"white over white", MakePaint(kWhite), IntRect{0, 0, kWidth - 1, 3}, false, {},
			kNoRect},
		{"white over marks far inside long rows", MakePaint(kWhite),
			IntRect{0, 0, kWidth - 1, 3}, false,
			{IntRect{70, 1, 70, 1}, IntRect{229, 2, 231, 2}}, IntRect{70, 1, 231, 2}},
		{"white over a mark at each end", MakePaint(kWhite), IntRect{5, 0, 290, 3}, false,
			{IntRect{5, 3, 5, 3}, IntRect{290, 0, 290, 0}}, IntRect{5, 0, 290, 3}},
		{"red over white", MakePaint(kRed), IntRect{10, 1, 200, 2}, false, {},
			IntRect{10, 1, 200, 2}},
		{"over, solid, on what it holds", MakePaint(kRed, kWhite, B_OP_OVER),
			IntRect{0, 0, 99, 0}, true, {}, kNoRect},
		{"erase over white", MakePaint(kRed, kWhite, B_OP_ERASE), IntRect{0, 0, 99, 3}, false,
			{}, kNoRect},
		{"stripes over stripes", MakePaint(kRed, kWhite, B_OP_COPY, kStripes),
			IntRect{0, 0, kWidth - 1, 3}, true, {}, kNoRect},
		{"stripes over stripes and a mark", MakePaint(kRed, kWhite, B_OP_COPY, kStripes),
			IntRect{0, 0, kWidth - 1, 3}, true, {IntRect{140, 2, 141, 2}},
			IntRect{140, 2, 141, 2}},
		{"invert changes all", MakePaint(kRed, kWhite, B_OP_INVERT), IntRect{3, 0, 9, 1},
			false, {}, IntRect{3, 0, 9, 1}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Surface surface(kWidth, 4);
		Clip all = Everything();
		if (c.twice)
			FillRect(surface, all, c.fill, c.paint);
		for (const IntRect& mark : c.marks)
			FillRect(surface, all, mark, MakePaint(kBlue));
		// Gets the same starting pixels but is filled without leavesRightPixels, so the returned
		// box must span the fill's full width even where no pixel changes.
		Surface plain(kWidth, 4);
		memcpy(plain.Pixels(), surface.Pixels(), sizeof(uint32) * kWidth * 4);
		const IntRect painted = FillRect(plain, all, c.fill, c.paint);
		EXPECT_EQ(c.fill.left, painted.left);
		EXPECT_EQ(c.fill.right, painted.right);
		// Taken after the marks and before the comparing fill, so that only this fill's changes
		// count below.
		std::vector<uint32> before(surface.Pixels(), surface.Pixels() + kWidth * 4);
		Paint comparing = c.paint;
		comparing.leavesRightPixels = true;
		const IntRect changed = FillRect(surface, all, c.fill, comparing);
		if (!c.changed.IsValid()) {
			EXPECT_FALSE(changed.IsValid());
		} else {
			EXPECT_EQ(c.changed.left, changed.left);
			EXPECT_EQ(c.changed.top, changed.top);
			EXPECT_EQ(c.changed.right, changed.right);
			EXPECT_EQ(c.changed.bottom, changed.bottom);
		}
		// Every pixel that changed lies in the box.
		for (int32 y = 0; y < 4; y++) {
			for (int32 x = 0; x < kWidth; x++) {
				// A pixel that kept its value may still lie in the box, as those between two marks
				// do, so only changed ones are tested.
				if (surface.PixelAt(x, y) == before[size_t(y) * kWidth + x])
					continue;
				ASSERT_TRUE(changed.IsValid() && x >= changed.left && x <= changed.right
					&& y >= changed.top && y <= changed.bottom)
					<< x << "," << y;
			}
		}
	}
}

// The box is exactly that of the changed pixels, wherever the marks fall
// against the blocks the fill compares at once and against the box the rows
// above gave (a fixed seed: the same spans every run).
TEST(ChangedBoxTest, TheBoxIsExactlyThatOfTheChangedPixels)
{
	const pattern kStripes = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};
	uint32 seed = 12345;
	// Gives 0 to bound - 1, so bound must not be 0. The low 8 bits are dropped because they repeat
	// quickly in such a generator. Every call advances the seed, so adding one changes all the
	// rounds after it.
	auto next = [&](uint32 bound) {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 8) % bound;
	};
	for (int round = 0; round < 2000; round++) {
		const int32 width = 1 + int32(next(400));
		Paint paint = next(2) == 0 ? MakePaint(kWhite)
								   : MakePaint(kRed, kWhite, B_OP_COPY, kStripes);
		paint.leavesRightPixels = true;
		const int32 left = int32(next(uint32(width)));
		const int32 kRows = 3;
		// Stays within the surface: with width 10 and left 7, next(3) gives 0 to 2, so right is at
		// most 9. As left is at most width - 1, the bound is at least 1.
		const IntRect fill = {left, 0, left + int32(next(uint32(width - left))), kRows - 1};
		Surface surface(width, kRows);
		Clip all = Everything();
		// Puts the right pixels everywhere first, so the later fill has only the marks within its
		// span to change; marks outside it must not widen the box.
		FillRect(surface, all, IntRect{0, 0, width - 1, kRows - 1}, paint);
		for (uint32 marks = next(5); marks > 0; marks--) {
			const int32 x = int32(next(uint32(width)));
			const int32 y = int32(next(kRows));
			FillRect(surface, all, IntRect{x, y, x, y}, MakePaint(kBlue));
		}
		std::vector<uint32> before(surface.Pixels(), surface.Pixels() + width * kRows);
		const IntRect changed = FillRect(surface, all, fill, paint);
		// Grown by one changed pixel at a time; with no marks, or none inside the fill, it stays
		// kNoRect.
		IntRect expected = kNoRect;
		for (int32 y = 0; y < kRows; y++) {
			for (int32 x = 0; x < width; x++) {
				if (surface.PixelAt(x, y) != before[size_t(y) * width + x])
					expected = qb::render::Union(expected, IntRect{x, y, x, y});
			}
		}
		SCOPED_TRACE(::testing::Message() << "width " << width << ", fill " << fill.left
					 << " to " << fill.right);
		// Validity is compared first, since the edges mean something only when there is a box.
		ASSERT_EQ(expected.IsValid(), changed.IsValid());
		if (expected.IsValid()) {
			ASSERT_EQ(expected.left, changed.left);
			ASSERT_EQ(expected.right, changed.right);
			ASSERT_EQ(expected.top, changed.top);
			ASSERT_EQ(expected.bottom, changed.bottom);
		}
	}
}
