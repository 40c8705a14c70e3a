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

void SpanPainter::PaintSpan(uint32* row, int32 x, int32 count, int32 y) const
{
	uint32* pixels = row + x;
	uint8 bits = PatternBits(x, y);
	const uint32 high = fHigh;
	const uint32 low = fLow;

	switch (fPaint.mode) {
		case B_OP_COPY:
			if (bits == 0xff || bits == 0x00) {
				FillPixels(pixels, count, bits ? high : low);
			} else {
				uint32 tile[8];
				for (int i = 0; i < 8; i++)
					tile[i] = (bits >> (7 - i)) & 1 ? high : low;
				// Whole tiles at a time: a striped line is as fast as a plain one.
				int32 i = 0;
				for (; i + 8 <= count; i += 8)
					memcpy(pixels + i, tile, sizeof(tile));
				for (; i < count; i++)
					pixels[i] = tile[i & 7];
			}
			break;

		// Modes that leave the pixels under clear bits alone.
		case B_OP_OVER:
			if (bits == 0xff)
				FillPixels(pixels, count, high);
			else if (bits != 0x00)
				ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) { return set ? high : p; });
			break;
		case B_OP_ERASE:
			if (bits == 0xff)
				FillPixels(pixels, count, low);
			else if (bits != 0x00)
				ForEachPixel(pixels, count, bits, [=](bool set, uint32 p) { return set ? low : p; });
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
