// SPDX-License-Identifier: MIT
// BRegion: how rectangles map to pixels, the region algebra, and bad input.
#include <Region.h>

#include "interface/RegionAccess.h"

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <vector>

namespace {

const float kNaN = NAN;
// 2 to the power 28. Rectangles reaching further are expected to be cut to this coordinate on
// either side of zero.
const int32 kLimit = 1 << 28;

// The pixels of a small area as plain booleans: the model a region must match.
class Grid {
public:
	static const int32 kSize = 30;

	// Both edges are included. Parts outside the grid are cut off, so callers may pass larger
	// rectangles, but At checks nothing and needs coordinates from 0 to kSize - 1.
	void Set(int32 left, int32 top, int32 right, int32 bottom, bool value)
	{
		for (int32 y = std::max(top, 0); y <= std::min(bottom, kSize - 1); y++) {
			for (int32 x = std::max(left, 0); x <= std::min(right, kSize - 1); x++)
				fCells[y][x] = value;
		}
	}
	bool At(int32 x, int32 y) const { return fCells[y][x]; }

private:
	// Starts all false, which matches a new, empty region.
	bool fCells[kSize][kSize] = {};
};

::testing::AssertionResult Matches(const Grid& grid, const BRegion& region)
{
	int64 cells = 0;
	for (int32 y = 0; y < Grid::kSize; y++) {
		for (int32 x = 0; x < Grid::kSize; x++) {
			// A bool adds 0 or 1, so this counts the pixels that are set.
			cells += grid.At(x, y);
			if (grid.At(x, y) != region.Contains(x, y)) {
				return ::testing::AssertionFailure() << "pixel " << x << "," << y << " should"
					<< (grid.At(x, y) ? "" : " not") << " be in the region";
			}
		}
	}
	// The rectangles must not overlap: their areas add up to the pixel count.
	int64 area = 0;
	for (int32 i = 0; i < region.CountRects(); i++) {
		BRect rect = region.RectAt(i);
		// BRect::Width() is right minus left, one less than the pixels covered: columns 2 to 11
		// give 9, and so 10 pixels.
		area += int64(rect.Width() + 1) * int64(rect.Height() + 1);
	}
	// The loop over the grid can't see overlaps or pixels outside the grid; both make the area
	// larger than the count.
	if (area != cells)
		return ::testing::AssertionFailure() << "rectangles cover " << area << " pixels, not " << cells;
	return ::testing::AssertionSuccess();
}

}  // namespace

TEST(RegionTest, RectanglesCoverThePixelsTheyNameRoundingFractions)
{
	struct Case {
		BRect rect;
		bool empty;
		clipping_rect pixels;
	};
	// Edges round to the nearest pixel and halves round up: 9.4 gives 9, 9.5 gives 10, -0.5 gives
	// 0 and -0.6 gives -1. An edge that is not a number empties the rectangle, while an infinite
	// one is cut to the limit.
	const Case cases[] = {
		{BRect(0, 0, 9, 9), false, {0, 0, 9, 9}},
		{BRect(2, 3, 2, 3), false, {2, 3, 2, 3}},
		{BRect(-5, -6, -1, -2), false, {-5, -6, -1, -2}},
		{BRect(0.4f, 0.6f, 9.4f, 9.5f), false, {0, 1, 9, 10}},
		{BRect(-0.5f, -0.6f, 0.49f, 0.5f), false, {0, -1, 0, 1}},
		{BRect(0.6f, 0, 0.4f, 0), true, {}},
		{BRect(5, 0, 4, 9), true, {}},
		{BRect(0, 5, 9, 4), true, {}},
		{BRect(), true, {}},
		{BRect(kNaN, 0, 9, 9), true, {}},
		{BRect(0, 0, 9, kNaN), true, {}},
		{BRect(-INFINITY, 0, INFINITY, 0), false, {-kLimit, 0, kLimit, 0}},
		{BRect(-1e30f, -1e30f, 1e30f, 1e30f), false, {-kLimit, -kLimit, kLimit, kLimit}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "BRect(" << c.rect.left << ", " << c.rect.top << ", "
			<< c.rect.right << ", " << c.rect.bottom << ")");
		BRegion region(c.rect);
		qb::render::IntRect pixels;
		bool mapped = qb::PixelRect(c.rect, &pixels);
		if (c.empty) {
			EXPECT_EQ(0, region.CountRects());
			EXPECT_FALSE(region.Frame().IsValid());
			EXPECT_FALSE(mapped);
			continue;
		}
		// Asserted first, because the checks below read rectangle 0.
		ASSERT_EQ(1, region.CountRects());
		clipping_rect got = region.RectAtInt(0);
		EXPECT_EQ(c.pixels.left, got.left);
		EXPECT_EQ(c.pixels.top, got.top);
		EXPECT_EQ(c.pixels.right, got.right);
		EXPECT_EQ(c.pixels.bottom, got.bottom);
		// The integers pass through float here; even the limit survives exactly, being a power of
		// two.
		EXPECT_EQ(BRect(got.left, got.top, got.right, got.bottom), region.Frame());
		// Drawing maps rectangles the same way.
		ASSERT_TRUE(mapped);
		EXPECT_EQ(c.pixels.left, pixels.left);
		EXPECT_EQ(c.pixels.top, pixels.top);
		EXPECT_EQ(c.pixels.right, pixels.right);
		EXPECT_EQ(c.pixels.bottom, pixels.bottom);
	}
}

TEST(RegionTest, AlgebraMatchesPixelByPixel)
{
	// Each step makes the same change to the region and to the grid. The steps build on each
	// other, so their order matters.
	struct Step {
		const char* name;
		std::function<void(BRegion&)> apply;
		std::function<void(Grid&)> model;
	};
	BRegion other;
	// Columns 10 to 14 over the full height. The lambdas capture it by reference, so it must
	// outlive the steps.
	other.Set(BRect(10, 0, 14, 29));
	const Step steps[] = {
		{"set", [](BRegion& r) { r.Set(BRect(2, 2, 11, 11)); },
			[](Grid& g) { g.Set(2, 2, 11, 11, true); }},
		{"include overlapping", [](BRegion& r) { r.Include(BRect(8, 8, 20, 15)); },
			[](Grid& g) { g.Set(8, 8, 20, 15, true); }},
		{"include separate", [](BRegion& r) { r.Include(clipping_rect{25, 0, 28, 3}); },
			[](Grid& g) { g.Set(25, 0, 28, 3, true); }},
		{"exclude a hole", [](BRegion& r) { r.Exclude(BRect(4, 4, 6, 6)); },
			[](Grid& g) { g.Set(4, 4, 6, 6, false); }},
		{"exclude a region",
			[&](BRegion& r) { r.Exclude(&other); },
			[](Grid& g) { g.Set(10, 0, 14, 29, false); }},
		{"include a region", [&](BRegion& r) { r.Include(&other); },
			[](Grid& g) { g.Set(10, 0, 14, 29, true); }},
		{"exclusive include",
			[](BRegion& r) {
				// Exclusive include flips pixels: within rows 12 and 13, those in the region leave
				// it and the others join it. The model does the same by negating each cell.
				BRegion band(BRect(0, 12, 29, 13));
				r.ExclusiveInclude(&band);
			},
			[](Grid& g) {
				for (int32 y = 12; y <= 13; y++) {
					for (int32 x = 0; x < Grid::kSize; x++)
						g.Set(x, y, x, y, !g.At(x, y));
				}
			}},
		{"intersect",
			[](BRegion& r) {
				BRegion window(BRect(3, 1, 26, 20));
				r.IntersectWith(&window);
			},
			[](Grid& g) {
				// Intersecting is modelled by clearing all that lies outside the window: row 0,
				// rows 21 to 29, columns 0 to 2 and columns 27 to 29.
				g.Set(0, 0, 29, 0, false);
				g.Set(0, 21, 29, 29, false);
				g.Set(0, 0, 2, 29, false);
				g.Set(27, 0, 29, 29, false);
			}},
		{"NULL regions change nothing",
			[](BRegion& r) {
				r.Include(static_cast<const BRegion*>(NULL));
				r.Exclude(static_cast<const BRegion*>(NULL));
				r.IntersectWith(NULL);
				r.ExclusiveInclude(NULL);
			},
			[](Grid&) {}},
		{"bad rectangles change nothing",
			[](BRegion& r) {
				// An inverted rectangle, one with an edge that is not a number, and an inverted
				// integer rectangle all count as empty, so adding or removing them has no effect.
				r.Include(BRect(9, 9, 1, 1));
				r.Exclude(BRect(kNaN, 0, 29, 29));
				r.Include(clipping_rect{5, 5, 4, 4});
			},
			[](Grid&) {}},
	};
	BRegion region;
	Grid grid;
	for (const Step& step : steps) {
		SCOPED_TRACE(step.name);
		step.apply(region);
		step.model(grid);
		// Stops at the first mismatch, since every later step would start from a wrong region.
		ASSERT_TRUE(Matches(grid, region));
	}

	BRect frame = region.Frame();
	// The frame equals the window because pixels still touch each side: columns 10 to 14 reach
	// rows 1 and 20, the first rectangle reaches column 3 and the separate one column 26.
	EXPECT_EQ(BRect(3, 1, 26, 20), frame);
	region.MakeEmpty();
	EXPECT_EQ(0, region.CountRects());
	EXPECT_FALSE(region.Frame().IsValid());
}

TEST(RegionTest, PointsAndRectanglesAreTestedByThePixelsTheyRoundTo)
{
	BRegion region(BRect(0, 0, 9, 9));
	region.Include(BRect(20, 0, 29, 9));
	struct PointCase {
		BPoint point;
		bool inside;
	};
	// 9.4 rounds to column 9, inside, and 9.6 to column 10, outside. The point (15,5) lies in the
	// gap between the two rectangles, though within their common frame.
	const PointCase points[] = {{BPoint(0, 0), true}, {BPoint(9.4f, 9.4f), true},
		{BPoint(9.6f, 0), false}, {BPoint(-0.5f, 0), true}, {BPoint(-0.6f, 0), false},
		{BPoint(15, 5), false}, {BPoint(kNaN, 0), false}, {BPoint(1e30f, 0), false}};
	for (const PointCase& c : points)
		EXPECT_EQ(c.inside, region.Contains(c.point)) << c.point.x << "," << c.point.y;

	struct RectCase {
		BRect rect;
		bool intersects;
	};
	// The first shares only the pixel (9,9) with the region. The second fills the gap in columns
	// 10 to 19 exactly and touches neither side.
	const RectCase rects[] = {{BRect(9, 9, 19, 19), true}, {BRect(10, 0, 19, 9), false},
		{BRect(-100, -100, 100, -1), false}, {BRect(-1e30f, -1e30f, 1e30f, 1e30f), true},
		{BRect(15, 5, 25, 5), true}, {BRect(5, 5, 4, 4), false}, {BRect(kNaN, 0, 5, 5), false}};
	for (const RectCase& c : rects) {
		EXPECT_EQ(c.intersects, region.Intersects(c.rect))
			<< c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
	}
}

TEST(RegionTest, RectanglesOutOfRangeAreInvalid)
{
	BRegion region(BRect(1, 1, 5, 5));
	// The region has one rectangle, so 0 is the only valid index: -1 lies before it and 1 just
	// past the end.
	for (int32 index : {-1, 1, 1000}) {
		EXPECT_FALSE(region.RectAt(index).IsValid()) << index;
		clipping_rect rect = region.RectAtInt(index);
		// In integer form an invalid rectangle is recognised by its left edge lying beyond its
		// right one; the frame of an empty region below is marked the same way.
		EXPECT_GT(rect.left, rect.right) << index;
	}
	BRegion empty;
	EXPECT_FALSE(empty.RectAt(0).IsValid());
	clipping_rect frame = empty.FrameInt();
	EXPECT_GT(frame.left, frame.right);
}

TEST(RegionTest, OffsetMovesEveryRectangleAndHugeOffsetsAreSafe)
{
	BRegion region(BRect(0, 0, 9, 9));
	region.Include(BRect(20, 20, 24, 24));
	BRegion moved(region);
	moved.OffsetBy(3, -2);
	// The frame before the move was (0,0) to (24,24).
	EXPECT_EQ(BRect(3, -2, 27, 22), moved.Frame());
	// Moving back by (3,-2) tells what is expected: (12,7) was the corner (9,9), while (2,0) was
	// (-1,2), outside.
	EXPECT_TRUE(moved.Contains(12, 7));
	EXPECT_FALSE(moved.Contains(2, 0));
	EXPECT_TRUE(moved.Contains(27, 22));

	BRegion fractional(region);
	// The offset is rounded as a whole, 2.6 to 3 and -1.4 to -1, so the region moves by whole
	// pixels.
	fractional.OffsetBy(BPoint(2.6f, -1.4f));
	BRegion expected(region);
	expected.OffsetBy(3, -1);
	EXPECT_TRUE(fractional == expected);
	moved.OffsetBy(-3, 2);
	EXPECT_TRUE(moved == region);

	BRegion far(region);
	// Every rectangle ends up beyond the coordinate limit and is dropped, instead of wrapping
	// around to the other side.
	far.OffsetBy(INT32_MAX, INT32_MIN);
	EXPECT_EQ(0, far.CountRects());
	BRegion edge(region);
	edge.OffsetBy(kLimit - 5, 0);
	// The first rectangle would span kLimit - 5 to kLimit + 4 and is cut at kLimit - 1; the second
	// starts beyond the limit and disappears.
	EXPECT_EQ(kLimit - 1, edge.FrameInt().right);
	BRegion unmoved(region);
	// One part that is not a number cancels the whole move, the valid 4 included. A huge but real
	// offset, as below, does move the region, out of range and so to nothing.
	unmoved.OffsetBy(BPoint(kNaN, 4));
	EXPECT_TRUE(unmoved == region);
	unmoved.OffsetBy(BPoint(1e30f, 0));
	EXPECT_EQ(0, unmoved.CountRects());
}

TEST(RegionTest, CopiesAreIndependent)
{
	BRegion original(BRect(0, 0, 4, 4));
	BRegion copy(original);
	copy.Include(BRect(10, 10, 12, 12));
	EXPECT_EQ(1, original.CountRects());
	EXPECT_TRUE(copy != original);

	BRegion assigned;
	assigned = copy;
	EXPECT_TRUE(assigned == copy);
	const BRegion& same = assigned;
	// Assigning a region to itself must keep both of its rectangles.
	assigned = same;
	EXPECT_EQ(2, assigned.CountRects());
	copy.MakeEmpty();
	EXPECT_EQ(2, assigned.CountRects());

	clipping_rect pixels = {1, 2, 3, 4};
	BRegion fromInts(pixels);
	EXPECT_EQ(BRect(1, 2, 3, 4), fromInts.Frame());
	fromInts.Set(BRect(7, 7, 8, 8));
	EXPECT_EQ(BRect(7, 7, 8, 8), fromInts.Frame());
	// Set replaces the earlier rectangle instead of adding to it, and this looks at the underlying
	// pixman region to confirm that only one is left.
	EXPECT_EQ(1, pixman_region32_n_rects(&qb::RegionData(fromInts)));
}

TEST(RegionTest, EveryEmptyRegionEqualsEveryOtherHoweverItBecameEmpty)
{
	const BRect somewhere(5, 6, 14, 16);
	struct Case {
		const char* name;
		std::function<void(BRegion&)> empty;
	};
	// Each case empties a filled region by another route, as the routes may leave different data
	// behind in a region without rectangles. Equality must not depend on that.
	const Case cases[] = {
		{"made empty", [](BRegion& r) { r.MakeEmpty(); }},
		{"set to an invalid rectangle", [](BRegion& r) { r.Set(BRect()); }},
		{"intersected with an empty region",
			[](BRegion& r) {
				BRegion nothing;
				r.IntersectWith(&nothing);
			}},
		{"intersected with a region beside it",
			[](BRegion& r) {
				BRegion beside(BRect(100, 100, 120, 120));
				r.IntersectWith(&beside);
			}},
		{"its own rectangle excluded", [&](BRegion& r) { r.Exclude(somewhere); }},
		{"itself exclusively included",
			[](BRegion& r) {
				// A pixel in both regions is flipped out, so a region combined with its own copy
				// leaves nothing.
				BRegion same(r);
				r.ExclusiveInclude(&same);
			}},
		{"moved beyond the coordinate limit", [](BRegion& r) { r.OffsetBy(INT32_MAX, 0); }},
	};
	// Each region starts filled, except the first, which never was.
	std::vector<const char*> names = {"never filled"};
	// Holds one default-constructed region to match the first name. Both vectors grow together, so
	// an index means the same case in each.
	std::vector<BRegion> emptied(1);
	for (const Case& c : cases) {
		BRegion region(somewhere);
		c.empty(region);
		EXPECT_EQ(0, region.CountRects()) << c.name;
		names.push_back(c.name);
		emptied.push_back(region);
	}
	const BRegion filled(somewhere);
	for (size_t i = 0; i < emptied.size(); i++) {
		SCOPED_TRACE(names[i]);
		// Every pair is compared in both orders, and each region with itself, so equality must be
		// symmetric.
		for (size_t j = 0; j < emptied.size(); j++) {
			EXPECT_TRUE(emptied[i] == emptied[j]) << "against " << names[j];
			EXPECT_FALSE(emptied[i] != emptied[j]) << "against " << names[j];
		}
		EXPECT_TRUE(emptied[i] != filled);
		EXPECT_TRUE(filled != emptied[i]);
		// An empty region compares as empty after it is copied, too.
		BRegion copy(emptied[i]);
		// The copy is checked against a newly constructed region, not against its source.
		EXPECT_TRUE(copy == BRegion());
	}
}
