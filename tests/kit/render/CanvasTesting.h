// SPDX-License-Identifier: MIT
// Helpers for the canvas tests: owned pixman regions, paints, and whole-surface comparisons.
#ifndef QB_TESTS_CANVAS_TESTING_H
#define QB_TESTS_CANVAS_TESTING_H

#include "render/Render.h"

#include "TestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace canvas_testing {

using qb::render::IntRect;
using qb::render::Paint;
using qb::render::Surface;
using qbtest::Pixel;

// A pixman region that cleans up after itself, built from inclusive rectangles.
class Clip {
public:
	Clip() { pixman_region32_init(&fRegion); }
	// Delegating to the default constructor initialises the region before the first union reads
	// it.
	Clip(std::initializer_list<IntRect> rects)
		: Clip()
	{
		for (const IntRect& r : rects) {
			// Pixman takes a corner and a size, so the inclusive {2, 2, 9, 4} goes in as 8 by 3 at
			// 2,2. The union lets rectangles overlap or touch.
			pixman_region32_union_rect(&fRegion, &fRegion, r.left, r.top, r.Width(),
				r.Height());
		}
	}
	~Clip() { pixman_region32_fini(&fRegion); }
	// The region may own heap storage that the destructor frees, so a copied struct would free it
	// twice.
	Clip(const Clip&) = delete;
	Clip& operator=(const Clip&) = delete;

	bool Contains(int32 x, int32 y) const
	{
		return pixman_region32_contains_point(&fRegion, x, y, NULL);
	}
	// Lets a Clip stand where a drawing call takes a region; the reference is good only while the
	// Clip lives.
	operator const pixman_region32_t&() const { return fRegion; }

private:
	pixman_region32_t fRegion;
};

inline Clip Everything()
{
	// Stops short of the int32 limits so that the width, 200001, still fits an int32.
	return Clip{IntRect{-100000, -100000, 100000, 100000}};
}

const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kRed = {225, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kGrey = {192, 192, 192, 255};

// The test item's diagonal stripes.
const pattern kStripes = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};

// leavesRightPixels is not among the arguments; a test that wants only changed pixels reported
// sets it on the returned Paint.
inline Paint MakePaint(rgb_color high, rgb_color low = kWhite, drawing_mode mode = B_OP_COPY,
	pattern stipple = B_SOLID_HIGH, int32 originX = 0, int32 originY = 0)
{
	return Paint{high, low, mode, stipple, originX, originY};
}

inline void Flood(Surface& surface, uint32 pixel)
{
	// Treats the rows as one unbroken run, which holds only while the stride equals the width.
	std::fill(surface.Pixels(), surface.Pixels() + surface.Width() * surface.Height(), pixel);
}

inline std::vector<uint32> PixelsOf(const Surface& surface)
{
	return std::vector<uint32>(surface.Pixels(),
		surface.Pixels() + surface.Width() * surface.Height());
}

inline qb::testing::Snapshot SnapshotOf(const Surface& surface)
{
	return qb::testing::Snapshot{surface.Width(), surface.Height(), PixelsOf(surface)};
}

// Compares two surfaces and names the first pixel that differs.
inline ::testing::AssertionResult SamePixels(const Surface& expected, const Surface& actual)
{
	const std::string difference = qbtest::FirstDifference(SnapshotOf(actual),
		SnapshotOf(expected));
	// An empty string means that no pixel differed.
	if (!difference.empty())
		return ::testing::AssertionFailure() << difference;
	return ::testing::AssertionSuccess();
}

// Pixels differing from background, as (x, y) pairs.
inline std::vector<std::pair<int32, int32>> ChangedPixels(const Surface& surface,
	uint32 background)
{
	// Pairs come row by row, and an unchanged surface gives an empty list.
	std::vector<std::pair<int32, int32>> changed;
	for (int32 y = 0; y < surface.Height(); y++) {
		for (int32 x = 0; x < surface.Width(); x++) {
			if (surface.PixelAt(x, y) != background)
				changed.emplace_back(x, y);
		}
	}
	return changed;
}

}  // namespace canvas_testing

#endif
