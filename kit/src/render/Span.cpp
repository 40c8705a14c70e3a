// SPDX-License-Identifier: MIT
#include "render/Span.h"

#include "render/Pixel.h"

#include <string.h>
#include <wchar.h>

#include <algorithm>

namespace qb {
namespace render {

namespace {

inline uint32 Channel(uint32 pixel, int shift)
{
	return (pixel >> shift) & 0xff;
}

template <typename Combine>
inline uint32 PerChannel(uint32 a, uint32 b, Combine combine)
{
	uint32 result = kOpaque;
	for (int shift = 0; shift < 24; shift += 8)
		result |= combine(Channel(a, shift), Channel(b, shift)) << shift;
	return result;
}

inline uint32 Brightness(uint32 pixel)
{
	return Channel(pixel, 16) * 3 + Channel(pixel, 8) * 6 + Channel(pixel, 0);
}

// Calls op(set, pixel) for each pixel of the span, bit 7 of bits being the first.
template <typename Op>
inline void ForEachPixel(uint32* pixels, int32 count, uint8 bits, Op op)
{
	for (int32 i = 0; i < count; i++) {
		bool set = (bits >> (7 - (i & 7))) & 1;
		pixels[i] = op(set, pixels[i]);
	}
}

// Sets count pixels to value. Past a few pixels through the C library's
// wmemset, whose stores are as wide as the processor has (a 32-bit wchar_t
// here): half the time of the compiler's loop over a 1,900-pixel row.
inline void FillPixels(uint32* pixels, int32 count, uint32 value)
{
	static_assert(sizeof(wchar_t) == sizeof(uint32), "wchar_t holds one pixel");
	if (count < 32)
		std::fill(pixels, pixels + count, value);
	else
		wmemset(reinterpret_cast<wchar_t*>(pixels), static_cast<wchar_t>(value), size_t(count));
}

// A tile repeated over 64 pixels: whole stretches of a span compare with it
// at once.
struct TileRow {
	explicit TileRow(const uint32 tile[8])
	{
		for (int i = 0; i < kPixels; i++)
			pixels[i] = tile[i & 7];
	}

	static const int32 kPixels = 64;
	uint32 pixels[kPixels];
};

// Whether 64 pixels equal the tile row: a loop without exits, which the
// compiler turns into a few vector compares.
inline bool EqualsTileRow(const uint32* pixels, const TileRow& row)
{
	uint32 difference = 0;
	for (int32 i = 0; i < TileRow::kPixels; i++)
		difference |= pixels[i] ^ row.pixels[i];
	return difference == 0;
}

// The stretch of [0, count) whose pixels are not all tile[i & 7] already,
// from the first that is not to the last; empty when all are. Changes before
// known need not be told apart: the walk back from the end stops there, and
// the stretch may end there with pixels already right.
SpanChange ChangedStretch(const uint32* pixels, int32 count, const uint32 tile[8], int32 known)
{
	// Pixel by pixel first: over drawing that changes things, the walks stop
	// at once; only a long stretch of right pixels goes on a block at a time.
	const int32 blockPixels = TileRow::kPixels;
	int32 first = 0;
	while (first < count && first < blockPixels && pixels[first] == tile[first & 7])
		first++;
	if (first == blockPixels) {
		const TileRow row(tile);
		while (first + blockPixels <= count && EqualsTileRow(pixels + first, row))
			first += blockPixels;
		while (first < count && pixels[first] == tile[first & 7])
			first++;
	}
	if (first == count)
		return SpanChange{0, 0};
	// pixels[first] differs, so the walks back stop after it. The blocks
	// start on a tile's first pixel.
	int32 end = count;
	const int32 stop = std::max(first + 1, known);
	if (stop >= count)
		return SpanChange{first, count};
	const int32 blocksFrom = (count - blockPixels) & ~7;
	const int32 walkTo = std::max(stop, blocksFrom);
	while (end > walkTo && pixels[end - 1] == tile[(end - 1) & 7])
		end--;
	if (end == blocksFrom) {
		if (end - blockPixels >= stop) {
			const TileRow row(tile);
			while (end - blockPixels >= stop
				&& EqualsTileRow(pixels + end - blockPixels, row)) {
				end -= blockPixels;
			}
		}
		while (end > stop && pixels[end - 1] == tile[(end - 1) & 7])
			end--;
	}
	return SpanChange{first, end};
}

// Writes tile[i & 7] to each pixel i of [0, count) and returns the stretch it
// changed. Asked to compare, it only reads the pixels already right at either
// end: a fill over what a row holds writes nothing, and the display is not
// given those pixels again.
SpanChange WriteTile(uint32* pixels, int32 count, const uint32 tile[8], bool compare,
	int32 known)
{
	const SpanChange change
		= compare ? ChangedStretch(pixels, count, tile, known) : SpanChange{0, count};
	int32 i = change.first;
	for (; i < change.end && (i & 7) != 0; i++)
		pixels[i] = tile[i & 7];
	// Whole tiles at a time: a striped line is as fast as a plain one.
	for (; i + 8 <= change.end; i += 8)
		memcpy(pixels + i, tile, 8 * sizeof(uint32));
	for (; i < change.end; i++)
		pixels[i] = tile[i & 7];
	return change;
}

// The same for one value.
SpanChange WriteSolid(uint32* pixels, int32 count, uint32 value, bool compare, int32 known)
{
	SpanChange change = {0, count};
	if (compare) {
		const uint32 tile[8] = {value, value, value, value, value, value, value, value};
		change = ChangedStretch(pixels, count, tile, known);
	}
	if (change.first < change.end)
		FillPixels(pixels + change.first, change.end - change.first, value);
	return change;
}

}  // namespace

SpanPainter::SpanPainter(const Paint& paint)
	: fPaint(paint),
	  fHigh(OpaquePixel(paint.high)),
	  fLow(OpaquePixel(paint.low))
{
}

uint8 SpanPainter::PatternBits(int32 x, int32 y) const
{
	// Unsigned differences: any coordinates and origins, no overflow.
	uint8 bits = fPaint.stipple.data[(uint32(y) - uint32(fPaint.originY)) & 7];
	uint32 column = (uint32(x) - uint32(fPaint.originX)) & 7;
	return uint8(bits << column | bits >> ((8 - column) & 7));
}

SpanChange SpanPainter::PaintSpan(uint32* row, int32 x, int32 count, int32 y,
	int32 knownRight) const
{
	uint32* pixels = row + x;
	uint8 bits = PatternBits(x, y);
	const uint32 high = fHigh;
	const uint32 low = fLow;
	const bool compare = fPaint.leavesRightPixels;
	// In 64 bits: any knownRight, no overflow.
	const int32 known = knownRight < x ? 0
		: int32(std::min(int64(knownRight) - x + 1, int64(count)));

	// Modes that work out each pixel from what it holds count it as changed.
	SpanChange change = {0, count};
	switch (fPaint.mode) {
		case B_OP_COPY:
			if (bits == 0xff || bits == 0x00) {
				change = WriteSolid(pixels, count, bits ? high : low, compare, known);
			} else {
				uint32 tile[8];
				for (int i = 0; i < 8; i++)
					tile[i] = (bits >> (7 - i)) & 1 ? high : low;
				change = WriteTile(pixels, count, tile, compare, known);
			}
			break;

		// Modes that leave the pixels under clear bits alone.
		case B_OP_OVER:
			if (bits == 0xff)
				change = WriteSolid(pixels, count, high, compare, known);
			else if (bits != 0x00)
				ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) { return set ? high : p; });
			else
				change.end = 0;
			break;
		case B_OP_ERASE:
			if (bits == 0xff)
				change = WriteSolid(pixels, count, low, compare, known);
			else if (bits != 0x00)
				ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) { return set ? low : p; });
			else
				change.end = 0;
			break;
		case B_OP_INVERT:
			ForEachPixel(pixels, count, bits,
				[](bool set, uint32 p) { return set ? (~p & 0x00ffffffu) | kOpaque : p; });
			break;
		case B_OP_SELECT:
			ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) {
				if (!set)
					return p;
				return p == high ? low : p == low ? high : p;
			});
			break;
		case B_OP_ALPHA: {
			uint32 alpha = fPaint.high.alpha;
			ForEachPixel(pixels, count, bits,
				[=](bool set, uint32 p) { return set ? Lerp(p, high, alpha) : p; });
			break;
		}

		// Arithmetic modes combine both colours with the pixels.
		case B_OP_ADD:
			ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) {
				return PerChannel(p, set ? high : low,
					[](uint32 a, uint32 b) { return std::min(a + b, uint32(255)); });
			});
			break;
		case B_OP_SUBTRACT:
			ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) {
				return PerChannel(p, set ? high : low,
					[](uint32 a, uint32 b) { return a > b ? a - b : 0; });
			});
			break;
		case B_OP_BLEND:
			ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) {
				return PerChannel(p, set ? high : low,
					[](uint32 a, uint32 b) { return (a + b) / 2; });
			});
			break;
		case B_OP_MIN:
			ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) {
				uint32 source = set ? high : low;
				return Brightness(source) < Brightness(p) ? source : p;
			});
			break;
		case B_OP_MAX:
			ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) {
				uint32 source = set ? high : low;
				return Brightness(source) > Brightness(p) ? source : p;
			});
			break;
	}
	change.first += x;
	change.end += x;
	return change;
}

bool SurfaceBox(const Surface& surface, IntRect rect, pixman_box32_t* box)
{
	if (!rect.IsValid())
		return false;
	box->x1 = std::max(rect.left, int32(0));
	box->y1 = std::max(rect.top, int32(0));
	// Widened: rect.right may be INT32_MAX.
	box->x2 = int32(std::min(int64(rect.right) + 1, int64(surface.Width())));
	box->y2 = int32(std::min(int64(rect.bottom) + 1, int64(surface.Height())));
	return box->x1 < box->x2 && box->y1 < box->y2;
}

}  // namespace render
}  // namespace qb
