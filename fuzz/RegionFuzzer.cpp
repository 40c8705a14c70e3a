// SPDX-License-Identifier: MIT
// Regions against an exact pixel set: a stream of sets, includes, excludes,
// intersections, exclusive includes and offsets over three regions, with
// rectangles of fractional coordinates and regions combined with themselves.
// After every step each region covers exactly its model's pixels with
// rectangles that do not overlap, has the model's frame, and two regions are
// equal exactly when their pixels are.
#include "FuzzInput.h"

#include <Region.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <bitset>

namespace {

// Coordinates stay well inside the grid, and offsets that would carry a
// region past its edge are skipped, so the model never loses a pixel.
const int32 kGrid = 128;

typedef std::bitset<kGrid * kGrid> Pixels;

// Pixel (x, y) is bit y * kGrid + x, so (3, 2) is bit 2 * 128 + 3 = 259. A fresh model starts with
// no pixel set.
struct Model {
	Pixels pixels;

	// All four edges are inclusive, so left == right still fills one column. A rectangle with its
	// edges reversed runs no loop and changes nothing. Nothing here checks the grid's edges, so
	// callers must pass coordinates from 0 to 127.
	void Fill(int32 left, int32 top, int32 right, int32 bottom, bool on)
	{
		for (int32 y = top; y <= bottom; y++) {
			for (int32 x = left; x <= right; x++)
				pixels[y * kGrid + x] = on;
		}
	}
	// Scans the whole grid for the smallest inclusive frame. With no pixel set it returns false
	// and leaves left and top at 128, right and bottom at -1, so callers look at the result before
	// using the edges.
	bool Bounds(int32* left, int32* top, int32* right, int32* bottom) const
	{
		*left = *top = kGrid;
		*right = *bottom = -1;
		for (int32 y = 0; y < kGrid; y++) {
			for (int32 x = 0; x < kGrid; x++) {
				if (!pixels[y * kGrid + x])
					continue;
				*left = x < *left ? x : *left;
				*right = x > *right ? x : *right;
				*top = y < *top ? y : *top;
				*bottom = y > *bottom ? y : *bottom;
			}
		}
		return *right >= 0;
	}
};

// Aborting makes the fuzzer record the current input as a crash, whether or not assertions are
// compiled in.
void Expect(bool condition, const char* what, int region)
{
	if (!condition) {
		fprintf(stderr, "region model mismatch: %s (region %d)\n", what, region);
		abort();
	}
}

// Halves round up, also below zero: 63.5 gives 64, -1.5 gives -1. NaN must not get here, since its
// conversion to an integer is undefined.
int32 PixelOf(float coordinate)
{
	return (int32)floor((double)coordinate + 0.5);
}

// A coordinate in quarter pixels, around the grid's middle.
float Coordinate(FuzzInput& input)
{
	return 64 + (int8)input.Byte() / 4.0f;
}

// Edges are inclusive. After ReadRect they are set only when valid is true, so test that first.
struct PixelRect {
	bool valid;
	int32 left, top, right, bottom;
};

// Edges run from 32 to 95.75 and so round to pixels 32 to 96. Validity is judged before rounding:
// left 64.25 with right 64 is invalid, though both round to pixel 64.
BRect ReadRect(FuzzInput& input, PixelRect* pixels)
{
	BRect rect;
	rect.left = Coordinate(input);
	rect.top = Coordinate(input);
	rect.right = Coordinate(input);
	rect.bottom = Coordinate(input);
	if (input.Choice(16) == 0)
		rect.right = NAN;
	// Written so that NaN makes it invalid.
	pixels->valid = rect.left <= rect.right && rect.top <= rect.bottom;
	if (pixels->valid) {
		pixels->left = PixelOf(rect.left);
		pixels->top = PixelOf(rect.top);
		pixels->right = PixelOf(rect.right);
		pixels->bottom = PixelOf(rect.bottom);
	}
	return rect;
}

clipping_rect ReadClippingRect(FuzzInput& input, PixelRect* pixels)
{
	clipping_rect rect;
	// Integer division truncates toward zero: a byte of -3 gives 64 and -5 gives 63. The edges
	// span 32 to 95.
	rect.left = 64 + (int8)input.Byte() / 4;
	rect.top = 64 + (int8)input.Byte() / 4;
	rect.right = 64 + (int8)input.Byte() / 4;
	rect.bottom = 64 + (int8)input.Byte() / 4;
	*pixels = {rect.left <= rect.right && rect.top <= rect.bottom, rect.left, rect.top,
		rect.right, rect.bottom};
	return rect;
}

void Verify(const BRegion& region, const Model& model, int index)
{
	Pixels covered;
	const int32 count = region.CountRects();
	for (int32 i = 0; i < count; i++) {
		const clipping_rect rect = region.RectAtInt(i);
		Expect(rect.left <= rect.right && rect.top <= rect.bottom, "an empty rectangle", index);
		// Comes before the pixel loop because the indexing into covered is unchecked.
		Expect(rect.left >= 0 && rect.top >= 0 && rect.right < kGrid && rect.bottom < kGrid,
			"a rectangle off the model's grid", index);
		const BRect asFloat = region.RectAt(i);
		// Exact comparison is sound here: a float holds every integer in the grid's range exactly.
		Expect(asFloat.left == rect.left && asFloat.top == rect.top && asFloat.right == rect.right
				&& asFloat.bottom == rect.bottom,
			"RectAt and RectAtInt differ", index);
		for (int32 y = rect.top; y <= rect.bottom; y++) {
			for (int32 x = rect.left; x <= rect.right; x++) {
				Expect(!covered[y * kGrid + x], "overlapping rectangles", index);
				covered[y * kGrid + x] = true;
			}
		}
	}
	// Together with the overlap check this makes the rectangles a partition of the model's pixels,
	// however the region chooses to split them.
	Expect(covered == model.pixels, "pixels", index);

	int32 left, top, right, bottom;
	const bool any = model.Bounds(&left, &top, &right, &bottom);
	const clipping_rect frame = region.FrameInt();
	const BRect floatFrame = region.Frame();
	if (any) {
		Expect(frame.left == left && frame.top == top && frame.right == right
				&& frame.bottom == bottom,
			"FrameInt", index);
		Expect(floatFrame == BRect(left, top, right, bottom), "Frame", index);
	} else {
		Expect(count == 0, "rectangles in an empty region", index);
		// An empty region's frame need only be inverted; its exact edges are left open.
		Expect(frame.left > frame.right, "FrameInt of an empty region", index);
		Expect(!floatFrame.IsValid(), "Frame of an empty region", index);
	}
}

// Step casts a number read from the input to this type, so reordering the entries changes what a
// stored input does. kOperationCount must stay last.
enum Operation {
	kSetRect,
	kSetClippingRect,
	kIncludeRect,
	kIncludeClippingRect,
	kExcludeRect,
	kExcludeClippingRect,
	kIncludeRegion,
	kExcludeRegion,
	kIntersectWith,
	kExclusiveInclude,
	kOffset,
	kOffsetFractional,
	kMakeEmpty,
	kAssign,
	kCopy,
	kProbe,
	kOperationCount
};

const int kRegions = 3;

// Applies to the model what a rectangle operation does: set, include or exclude.
void ModelRect(Model& model, const PixelRect& pixels, Operation operation)
{
	// The reset happens even for an invalid rectangle, so setting one must leave the region empty,
	// while including or excluding one changes nothing.
	if (operation == kSetRect || operation == kSetClippingRect)
		model.pixels.reset();
	if (pixels.valid) {
		model.Fill(pixels.left, pixels.top, pixels.right, pixels.bottom,
			operation != kExcludeRect && operation != kExcludeClippingRect);
	}
}

// Moves the model's pixels, unless that would carry any off the grid.
bool ModelOffset(Model& model, int32 dx, int32 dy)
{
	int32 left, top, right, bottom;
	// An empty model can move anywhere; returning true still lets the caller offset the empty
	// region.
	if (!model.Bounds(&left, &top, &right, &bottom))
		return true;
	// Testing the frame covers every pixel, and happens before anything is written. With right at
	// 120, a dx of 8 reaches 128 and is refused.
	if (left + dx < 0 || top + dy < 0 || right + dx >= kGrid || bottom + dy >= kGrid)
		return false;
	// A separate set keeps the move from overwriting pixels that have yet to be read.
	Pixels moved;
	for (int32 y = top; y <= bottom; y++) {
		for (int32 x = left; x <= right; x++)
			moved[(y + dy) * kGrid + x + dx] = model.pixels[y * kGrid + x];
	}
	model.pixels = moved;
	return true;
}

void Step(FuzzInput& input, BRegion* regions, Model* models)
{
	const Operation operation = (Operation)input.Choice(kOperationCount);
	const int target = input.Choice(kRegions);
	// The other region may be the target itself.
	const int other = input.Choice(kRegions);
	BRegion& region = regions[target];
	Model& model = models[target];
	// Copied before the region or model changes, so the operand stays the old pixels even when
	// other is target: excluding or exclusively including a region with itself must leave nothing.
	const Pixels otherPixels = models[other].pixels;
	PixelRect pixels;
	switch (operation) {
		case kSetRect:
		case kIncludeRect:
		case kExcludeRect: {
			const BRect rect = ReadRect(input, &pixels);
			if (operation == kSetRect)
				region.Set(rect);
			else if (operation == kIncludeRect)
				region.Include(rect);
			else
				region.Exclude(rect);
			ModelRect(model, pixels, operation);
			break;
		}
		case kSetClippingRect:
		case kIncludeClippingRect:
		case kExcludeClippingRect: {
			const clipping_rect rect = ReadClippingRect(input, &pixels);
			if (operation == kSetClippingRect)
				region.Set(rect);
			else if (operation == kIncludeClippingRect)
				region.Include(rect);
			else
				region.Exclude(rect);
			ModelRect(model, pixels, operation);
			break;
		}
		case kIncludeRegion:
			region.Include(&regions[other]);
			model.pixels |= otherPixels;
			break;
		case kExcludeRegion:
			region.Exclude(&regions[other]);
			model.pixels &= ~otherPixels;
			break;
		case kIntersectWith:
			region.IntersectWith(&regions[other]);
			model.pixels &= otherPixels;
			break;
		case kExclusiveInclude:
			region.ExclusiveInclude(&regions[other]);
			model.pixels ^= otherPixels;
			break;
		case kOffset: {
			// The remainder keeps the dividend's sign, so shifts run from -15 to 15.
			const int32 dx = (int8)input.Byte() % 16;
			const int32 dy = (int8)input.Byte() % 16;
			// The model decides first; when it refuses, the region is left alone too and both stay
			// in step.
			if (ModelOffset(model, dx, dy))
				region.OffsetBy(dx, dy);
			break;
		}
		case kOffsetFractional: {
			BPoint delta((int8)input.Byte() / 8.0f, (int8)input.Byte() / 8.0f);
			// A NaN offset bypasses the model, so the region is expected not to move at all, not
			// even along x.
			if (input.Choice(16) == 0) {
				delta.y = NAN;
				region.OffsetBy(delta);
			} else if (ModelOffset(model, PixelOf(delta.x), PixelOf(delta.y))) {
				// The region gets the unrounded delta and must round it as PixelOf does: 1.5 moves
				// by 2, -1.5 by -1.
				region.OffsetBy(delta);
			}
			break;
		}
		case kMakeEmpty:
			region.MakeEmpty();
			model.pixels.reset();
			break;
		case kAssign:
			region = regions[other];
			model.pixels = otherPixels;
			break;
		case kCopy: {
			// The copy dies at the end of this case, so the later checks also show that the region
			// outlives its source.
			BRegion copy(regions[other]);
			region = copy;
			model.pixels = otherPixels;
			break;
		}
		case kProbe: {
			// Points and rectangles tested against the pixels they round to.
			const BPoint point(Coordinate(input), Coordinate(input));
			const int32 x = PixelOf(point.x);
			const int32 y = PixelOf(point.y);
			// Coordinate keeps both indices between 32 and 96, inside the grid.
			Expect(region.Contains(point) == model.pixels[y * kGrid + x], "Contains", target);
			const BRect rect = ReadRect(input, &pixels);
			// Stays false for an invalid rectangle, which must intersect nothing.
			bool touches = false;
			if (pixels.valid) {
				Model probe;
				probe.Fill(pixels.left, pixels.top, pixels.right, pixels.bottom, true);
				touches = (probe.pixels & model.pixels).any();
			}
			Expect(region.Intersects(rect) == touches, "Intersects", target);
			break;
		}
		case kOperationCount:
			break;
	}
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzInput input(data, size);
	BRegion regions[kRegions];
	Model models[kRegions];
	// The step limit bounds the time one input can take.
	for (int step = 0; step < 256 && !input.AtEnd(); step++) {
		Step(input, regions, models);
		// All three are checked, not just the target, to catch an operation that disturbs its
		// operand or another region.
		for (int i = 0; i < kRegions; i++)
			Verify(regions[i], models[i], i);
		// Runs all nine ordered pairs, so equality is also tested in both directions and of a
		// region with itself.
		for (int a = 0; a < kRegions; a++) {
			for (int b = 0; b < kRegions; b++) {
				Expect((regions[a] == regions[b]) == (models[a].pixels == models[b].pixels),
					"operator==", a);
			}
		}
	}
	return 0;
}
