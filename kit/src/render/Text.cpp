// SPDX-License-Identifier: MIT
// Text measured and drawn: each glyph's coverage blended into the surface
// at its pen position, through the clip.
#include "render/Render.h"

#include "render/FontFace.h"
#include "render/Pixel.h"
#include "render/Span.h"
#include "support/Utf8.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace qb {
namespace render {

using support::NextCodePoint;

namespace {

// Pen positions beyond this are far outside any surface: nothing is drawn.
const double kCoordinateLimit = double(1 << 28);

// The end of the text: length bytes, or fewer when a NUL comes first.
const char* TextEnd(const char* utf8, int32 length)
{
	return utf8 + strnlen(utf8, size_t(length));
}

}  // namespace

FontMetrics Metrics(FontFace* face)
{
	if (face == NULL)
		return FontMetrics{0, 0, 0};
	return face->Metrics();
}

float StringWidth(FontFace* face, const char* utf8, int32 length)
{
	if (face == NULL || utf8 == NULL || length <= 0)
		return 0;
	const char* end = TextEnd(utf8, length);
	if (TextNeedsShaping(utf8, end)) {
		std::vector<PlacedGlyph> placed;
		return face->Shape(utf8, end, &placed);
	}
	float width = 0;
	for (const char* cursor = utf8; cursor < end;)
		width += face->GlyphFor(NextCodePoint(&cursor, end))->advance;
	return width;
}

void PrefixWidths(FontFace* face, const char* utf8, int32 length, const int32* offsets,
	int32 count, float* widths)
{
	const char* end = face != NULL && utf8 != NULL && length > 0 ? TextEnd(utf8, length) : utf8;
	if (end == utf8 || TextNeedsShaping(utf8, end)) {
		for (int32 i = 0; i < count; i++)
			widths[i] = StringWidth(face, utf8, offsets[i]);
		return;
	}
	float width = 0;
	const char* cursor = utf8;
	for (int32 i = 0; i < count; i++) {
		const char* stop = utf8 + std::min(std::max(offsets[i], 0), int32(end - utf8));
		while (cursor < stop)
			width += face->GlyphFor(NextCodePoint(&cursor, end))->advance;
		widths[i] = width;
	}
}

namespace {

// Blends one glyph's coverage into the surface at (x, y), its top-left pixel.
template <typename Blend>
void BlitGlyph(Surface& surface, const pixman_region32_t& clip, const Glyph& glyph, int64 x,
	int64 y, Blend blend)
{
	IntRect rect = {int32(x), int32(y), int32(x + glyph.width - 1), int32(y + glyph.height - 1)};
	pixman_box32_t box;
	if (!SurfaceBox(surface, rect, &box))
		return;
	uint32* pixels = surface.Pixels();
	const int32 stride = surface.Stride();
	ForEachClippedBox(clip, box, [&](const pixman_box32_t& cut) {
		for (int32 row = cut.y1; row < cut.y2; row++) {
			const uint8* coverage
				= glyph.coverage.get() + size_t(row - y) * glyph.width + (cut.x1 - x);
			uint32* target = pixels + size_t(row) * stride;
			for (int32 column = cut.x1; column < cut.x2; column++, coverage++) {
				if (*coverage != 0)
					target[column] = blend(target[column], *coverage);
			}
		}
	});
}

template <typename Blend>
float DrawGlyphs(Surface& surface, const pixman_region32_t& clip, FontFace* face,
	const char* utf8, const char* end, double x, double y, Blend blend)
{
	const int64 baseline = int64(floor(y + 0.5));
	if (TextNeedsShaping(utf8, end)) {
		std::vector<PlacedGlyph> placed;
		const float advance = face->Shape(utf8, end, &placed);
		for (const PlacedGlyph& at : placed) {
			if (at.glyph->width > 0) {
				int64 pen = int64(floor(x + at.x + 0.5));
				int64 top = int64(floor(y - at.y + 0.5));
				BlitGlyph(surface, clip, *at.glyph, pen + at.glyph->left, top - at.glyph->top,
					blend);
			}
		}
		return advance;
	}
	float advance = 0;
	for (const char* cursor = utf8; cursor < end;) {
		const Glyph* glyph = face->GlyphFor(NextCodePoint(&cursor, end));
		if (glyph->width > 0) {
			int64 pen = int64(floor(x + advance + 0.5));
			BlitGlyph(surface, clip, *glyph, pen + glyph->left, baseline - glyph->top, blend);
		}
		advance += glyph->advance;
	}
	return advance;
}

}  // namespace

float DrawString(Surface& surface, const pixman_region32_t& clip, FontFace* face,
	const char* utf8, int32 length, float x, float y, const Paint& paint)
{
	if (face == NULL || utf8 == NULL || length <= 0)
		return 0;
	// Written so that NaN fails too.
	if (!(fabs(x) < kCoordinateLimit && fabs(y) < kCoordinateLimit)
		|| !pixman_region32_not_empty(&clip)) {
		return StringWidth(face, utf8, length);
	}

	const char* end = TextEnd(utf8, length);
	const uint32 high = OpaquePixel(paint.high);
	const uint32 low = OpaquePixel(paint.low);
	switch (paint.mode) {
		case B_OP_COPY:
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32, uint32 coverage) { return Lerp(low, high, coverage); });
		case B_OP_ERASE:
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) { return Lerp(pixel, low, coverage); });
		case B_OP_INVERT:
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) {
					return Lerp(pixel, ~pixel | kOpaque, coverage);
				});
		case B_OP_ALPHA: {
			const uint32 alpha = paint.high.alpha;
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) {
					return Lerp(pixel, high, DivideBy255(coverage * alpha));
				});
		}
		default:
			// B_OP_OVER, and the arithmetic modes, which have no meaning of
			// their own for text: the glyph blends over the pixels beneath.
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) { return Lerp(pixel, high, coverage); });
	}
}

}  // namespace render
}  // namespace qb
