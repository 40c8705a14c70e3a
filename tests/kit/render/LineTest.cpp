// SPDX-License-Identifier: MIT
// One-pixel lines: end points, shape, pattern alignment, clipping and bad input.
#include "CanvasTesting.h"

#include <math.h>

#include <algorithm>
#include <set>
#include <utility>

using namespace canvas_testing;
using qb::render::FillRect;
using qb::render::StrokeLine;

namespace {

// A set of (x, y) pairs, so two lines compare equal whatever order their pixels were found in, and
// size() counts distinct pixels.
typedef std::set<std::pair<int32, int32>> PixelSet;

// Draws on a fresh surface and collects the pixels that are no longer 0xffffffff. The surface must
// therefore start out white, and the line must be in another colour, or the result says nothing
// about the line.
PixelSet LinePixels(int32 width, int32 height, float x0, float y0, float x1, float y1,
	const pixman_region32_t& clip)
{
	Surface surface(width, height);
	StrokeLine(surface, clip, x0, y0, x1, y1, MakePaint(kBlack));
	std::vector<std::pair<int32, int32>> changed = ChangedPixels(surface, 0xffffffffu);
	return PixelSet(changed.begin(), changed.end());
}

}  // namespace

TEST(LineTest, HorizontalLineShowsThePixelsOfAOneRowFill)
{
	struct Case {
		float x0;
		float x1;
		int32 y;
		int32 originX;
		int32 originY;
	};
	// The second line runs right to left. The last starts 10 pixels before the 40-pixel surface
	// and ends beyond it, with a negative pattern origin, so both clipping and pattern phase are
	// compared.
	const Case cases[] = {{0, 39, 0, 0, 0}, {39, 0, 15, 0, 0}, {3, 30, 7, 5, 2},
		{-10, 50, 9, -3, -16}};
	for (const Case& c : cases) {
		for (drawing_mode mode : {B_OP_COPY, B_OP_OVER}) {
			SCOPED_TRACE(::testing::Message() << c.x0 << ".." << c.x1 << " row " << c.y
				<< " mode " << mode);
			Paint paint = MakePaint(kGreen, kGrey, mode, kStripes, c.originX, c.originY);
			Clip all = Everything();
			Surface line(40, 16);
			StrokeLine(line, all, c.x0, c.y, c.x1, c.y, paint);
			Surface fill(40, 16);
			// A rectangle needs its edges in order, so the ends are sorted: the line from 39 to 0
			// becomes columns 0 to 39, both included.
			FillRect(fill, all,
				IntRect{int32(std::min(c.x0, c.x1)), c.y, int32(std::max(c.x0, c.x1)), c.y},
				paint);
			EXPECT_TRUE(SamePixels(fill, line));
		}
	}
}

TEST(LineTest, LinesIncludeBothEndsAndStayWithinHalfAPixel)
{
	struct Case {
		int32 x0;
		int32 y0;
		int32 x1;
		int32 y1;
	};
	// A single point, level, upright and exactly diagonal lines, then shallow and steep ones in
	// several directions.
	const Case cases[] = {{0, 0, 0, 0}, {2, 3, 17, 3}, {5, 1, 5, 14}, {1, 1, 14, 14},
		{14, 1, 1, 14}, {0, 0, 19, 7}, {19, 2, 0, 9}, {3, 0, 9, 15}, {9, 15, 3, 0}, {0, 15, 19, 14}};
	Clip all = Everything();
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << ","
			<< c.y1 << ")");
		PixelSet pixels = LinePixels(20, 16, c.x0, c.y0, c.x1, c.y1, all);
		EXPECT_EQ(1u, pixels.count({c.x0, c.y0}));
		EXPECT_EQ(1u, pixels.count({c.x1, c.y1}));

		// One pixel per step along the longer axis, each near the ideal line.
		int32 dx = c.x1 - c.x0;
		int32 dy = c.y1 - c.y0;
		bool xMajor = abs(dx) >= abs(dy);
		// From (0,0) to (19,7) the longer axis has 19 steps, which makes 20 pixels with both ends
		// counted.
		EXPECT_EQ(size_t(std::max(abs(dx), abs(dy)) + 1), pixels.size());
		for (const auto& p : pixels) {
			// A single point has no slope; going on would divide zero by zero.
			if (dx == 0 && dy == 0)
				continue;
			// For (3,0)-(9,15) the line is steep, so x is computed from y: row 5 gives 3 + 5 * 6 /
			// 15 = 5. The cast to double keeps the fraction that integer division would drop.
			double ideal = xMajor ? c.y0 + double(p.first - c.x0) * dy / dx
				: c.x0 + double(p.second - c.y0) * dx / dy;
			EXPECT_LE(fabs((xMajor ? p.second : p.first) - ideal), 0.5) << p.first << "," << p.second;
		}

		EXPECT_EQ(pixels, LinePixels(20, 16, c.x1, c.y1, c.x0, c.y0, all)) << "reversed";
	}
}

TEST(LineTest, ShallowLineStepsWhereTheIdealLineCrossesHalfAPixel)
{
	Clip all = Everything();
	// The slope is 0.4, so the ideal y at columns 0 to 5 is 0, 0.4, 0.8, 1.2, 1.6 and 2, which
	// rounds to 0, 0, 1, 1, 2 and 2.
	PixelSet expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
	EXPECT_EQ(expected, LinePixels(8, 4, 0, 0, 5, 2, all));
}

TEST(LineTest, DiagonalLinesUseTheGridAlignedPattern)
{
	Paint paint = MakePaint(kRed, kGrey, B_OP_COPY, kStripes, 2, 3);
	Clip all = Everything();
	Surface line(24, 24);
	// Neither colour of the pattern is blue, so both its high and its low pixels show up as
	// changed.
	Flood(line, Pixel(kBlue));
	StrokeLine(line, all, 0, 23, 23, 5, paint);
	// Painting the same pixels through one-pixel fills gives the same result.
	Surface dots(24, 24);
	Flood(dots, Pixel(kBlue));
	for (const auto& p : ChangedPixels(line, Pixel(kBlue)))
		FillRect(dots, all, IntRect{p.first, p.second, p.first, p.second}, paint);
	EXPECT_TRUE(SamePixels(dots, line));
	// 23 columns against 18 rows give 24 pixels. Without this count the comparison above would
	// also pass if no line were drawn at all.
	EXPECT_EQ(24u, ChangedPixels(line, Pixel(kBlue)).size());
}

TEST(LineTest, ClippedLineKeepsExactlyTheUnclippedPixelsInsideTheClip)
{
	Clip all = Everything();
	// Columns 8 to 11 lie in neither rectangle. The first line leaves one rectangle and enters the
	// other, the second meets the right one only from column 16, where it reaches row 4, and the
	// third never gets there.
	Clip clip{IntRect{0, 0, 7, 7}, IntRect{12, 4, 19, 15}};
	for (auto end : {std::make_pair(19.0f, 15.0f), std::make_pair(19.0f, 4.0f),
			 std::make_pair(6.0f, 15.0f)}) {
		// The unclipped line is the reference: clipping may drop pixels but must not shift the
		// rounding of those that remain.
		PixelSet whole = LinePixels(20, 16, 0, 1, end.first, end.second, all);
		PixelSet expected;
		for (const auto& p : whole) {
			if (clip.Contains(p.first, p.second))
				expected.insert(p);
		}
		EXPECT_EQ(expected, LinePixels(20, 16, 0, 1, end.first, end.second, clip));
	}
}

TEST(LineTest, FarAwayHugeAndNotANumberCoordinatesAreSafe)
{
	Clip all = Everything();
	const float nan = NAN;
	const float huge = 1e30f;
	// One coordinate that is not a number is enough for nothing to be drawn, whichever end it
	// belongs to.
	EXPECT_TRUE(LinePixels(10, 10, nan, 0, 5, 5, all).empty());
	EXPECT_TRUE(LinePixels(10, 10, 0, 0, 5, nan, all).empty());
	EXPECT_TRUE(LinePixels(10, 10, 1e6f, 1e6f, 1e6f + 10, 1e6f + 5, all).empty());
	EXPECT_TRUE(LinePixels(10, 10, -50, -40, -3, -1, all).empty());

	PixelSet row;
	for (int32 x = 0; x < 10; x++)
		row.insert({x, 5});
	EXPECT_EQ(row, LinePixels(10, 10, -huge, 5, huge, 5, all));
	EXPECT_EQ(row, LinePixels(10, 10, -INFINITY, 5, INFINITY, 5, all));

	PixelSet diagonal;
	for (int32 i = 0; i < 10; i++)
		diagonal.insert({i, i});
	// However the huge ends are brought into range, the line must keep its slope of 1 and still
	// pass through the origin.
	EXPECT_EQ(diagonal, LinePixels(10, 10, -huge, -huge, huge, huge, all));

	// A long line crossing the surface is walked from its first visible step.
	PixelSet crossing = LinePixels(10, 10, -200000, -100000, 200000, 100000, all);
	// The line passes through (0,0) with slope 1/2, so each of the ten columns holds one pixel. In
	// odd columns the ideal y lies halfway between two rows, and either is accepted.
	EXPECT_EQ(10u, crossing.size());
	for (const auto& p : crossing)
		EXPECT_LE(fabs(p.second - p.first / 2.0), 0.5);
}
