// SPDX-License-Identifier: MIT
// Text measured and drawn. A string is laid out once (decoded, and shaped
// where its script needs it) from its glyphs' measures; only the glyphs that
// land inside the drawing area are rendered, placed at whole pixels and
// blitted in batches, each batch walking the clip's boxes once and each glyph
// only its inked stretches.
#include "render/Render.h"

#include "render/FontFace.h"
#include "render/Pixel.h"
#include "support/Utf8.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace qb {
namespace render {

using support::NextCodePoint;

namespace {

// Pen positions beyond this are far outside any surface: nothing is drawn.
const double kCoordinateLimit = double(1 << 28);
// A glyph's bitmap lies within this many pixels of its pen, whatever the
// size; a pen farther than this outside the drawing area draws nothing there.
const double kGlyphReach = double(1 << 24);

// The end of the text: length bytes, or fewer when a NUL comes first.
const char* TextEnd(const char* utf8, int32 length)
{
	return utf8 + strnlen(utf8, size_t(length));
}

// floor(value) for values well inside int64's range, without a call to libm.
inline int64 FloorToInteger(double value)
{
	const int64 truncated = int64(value);
	return truncated - (double(truncated) > value ? 1 : 0);
}

// B_OP_COPY blends each pixel from the low to the high colour by the glyph's
// coverage alone, so one table per colour pair gives every pixel. A window
// thread draws with few pairs at a time; each thread keeps its last few.
class CopyTables {
public:
	const uint32* TableFor(uint32 low, uint32 high)
	{
		for (Entry& entry : fEntries) {
			if (entry.filled && entry.low == low && entry.high == high)
				return entry.table;
		}
		Entry& entry = fEntries[fNextToReplace];
		fNextToReplace = (fNextToReplace + 1) % kEntries;
		entry.low = low;
		entry.high = high;
		entry.filled = true;
		for (uint32 coverage = 0; coverage < 256; coverage++)
			entry.table[coverage] = Lerp(low, high, coverage);
		return entry.table;
	}

private:
	static const int kEntries = 4;
	struct Entry {
		bool filled = false;
		uint32 low = 0;
		uint32 high = 0;
		uint32 table[256];
	};
	Entry fEntries[kEntries];
	int fNextToReplace = 0;
};

thread_local CopyTables sCopyTables;

// One glyph at its place on the surface: its bitmap's top-left pixel.
struct GlyphAt {
	const GlyphBitmap* bitmap;
	int32 left;
	int32 top;
};

// Blends the part of one glyph that lies in box (inside the surface).
template <typename Blend>
void BlitGlyph(uint32* pixels, int32 stride, const GlyphAt& at, const pixman_box32_t& box,
	Blend& blend)
{
	const GlyphBitmap& bitmap = *at.bitmap;
	const int32 firstRow = std::max(0, box.y1 - at.top);
	const int32 endRow = std::min(bitmap.height, box.y2 - at.top);
	const int32 firstColumn = std::max(0, box.x1 - at.left);
	const int32 endColumn = std::min(bitmap.width, box.x2 - at.left);
	if (firstRow >= endRow || firstColumn >= endColumn)
		return;
	const uint8* coverage = bitmap.coverage.get();
	if (firstRow == 0 && endRow == bitmap.height && firstColumn == 0
		&& endColumn == bitmap.width) {
		// The whole glyph in the box, as nearly always: every run as it is.
		uint32* origin = pixels + size_t(at.top) * stride + at.left;
		for (const InkRun& run : bitmap.ink) {
			const uint8* source = coverage + size_t(run.row) * bitmap.width + run.column;
			uint32* target = origin + size_t(run.row) * stride + run.column;
			for (int32 i = 0; i < run.length; i++)
				target[i] = blend(target[i], source[i]);
		}
		return;
	}
	for (const InkRun& run : bitmap.ink) {
		if (run.row < firstRow)
			continue;
		if (run.row >= endRow)
			break;
		const int32 from = std::max(run.column, firstColumn);
		const int32 to = std::min(run.column + run.length, endColumn);
		const uint8* source = coverage + size_t(run.row) * bitmap.width;
		uint32* target = pixels + size_t(at.top + run.row) * stride + at.left;
		for (int32 column = from; column < to; column++)
			target[column] = blend(target[column], source[column]);
	}
}

// Gathers the glyphs of one string that land in the drawing area, and blits
// them a batch at a time. Nothing outside the area is converted to pixels.
template <typename Blend>
class GlyphPlacer {
public:
	GlyphPlacer(Surface& surface, const pixman_region32_t& clip, const pixman_box32_t& area,
		FontFace* face, double x, double y, Blend blend)
		: fSurface(surface),
		  fClip(clip),
		  fArea(area),
		  fFace(face),
		  fX(x),
		  fY(y),
		  fBlend(blend)
	{
	}

	// Whether a pen dx along the baseline could still reach the area.
	bool Reaches(float dx) const { return fX + dx < fArea.x2 + kGlyphReach; }

	// The glyph at (dx, dy) from the string's start, dy up from the baseline.
	void Place(const Glyph* glyph, float dx, float dy)
	{
		if (glyph->width == 0)
			return;
		const double penX = fX + dx;
		const double penY = fY - dy;
		// Written so that NaN fails too.
		if (!(penX > fArea.x1 - kGlyphReach && penX < fArea.x2 + kGlyphReach
				&& penY > fArea.y1 - kGlyphReach && penY < fArea.y2 + kGlyphReach)) {
			return;
		}
		const int64 x = FloorToInteger(penX + 0.5);
		const int64 y = FloorToInteger(penY + 0.5);
		const GlyphBitmap* bitmap = glyph->bitmap.load(std::memory_order_acquire);
		if (bitmap == NULL) {
			// Rendered only when it may ink the area.
			if (!InArea(x + glyph->left, y - glyph->top, glyph->width, glyph->height))
				return;
			bitmap = fFace->BitmapOf(glyph);
		}
		const int64 left = x + bitmap->left;
		const int64 top = y - bitmap->top;
		if (bitmap->ink.empty() || !InArea(left, top, bitmap->width, bitmap->height))
			return;
		fPlaced[fCount++] = GlyphAt{bitmap, int32(left), int32(top)};
		fInked = Union(fInked, IntRect{int32(left), int32(top),
			int32(left) + bitmap->width - 1, int32(top) + bitmap->height - 1});
		fTop = std::min(fTop, int32(top));
		fBottom = std::max(fBottom, int32(top + bitmap->height));
		if (fCount == kBatch)
			Flush();
	}

	// Blits the glyphs placed since the last time.
	void Flush()
	{
		if (fCount == 0)
			return;
		uint32* pixels = fSurface.Pixels();
		const int32 stride = fSurface.Stride();
		int boxCount = 0;
		const pixman_box32_t* boxes = pixman_region32_rectangles(&fClip, &boxCount);
		for (int i = 0; i < boxCount; i++) {
			// Boxes come in rows from the top: none after this one can overlap.
			if (boxes[i].y1 >= fBottom)
				break;
			const pixman_box32_t box = {std::max(boxes[i].x1, fArea.x1),
				std::max(boxes[i].y1, std::max(fArea.y1, fTop)),
				std::min(boxes[i].x2, fArea.x2), std::min(boxes[i].y2, fArea.y2)};
			if (box.x1 >= box.x2 || box.y1 >= box.y2)
				continue;
			for (size_t g = 0; g < fCount; g++)
				BlitGlyph(pixels, stride, fPlaced[g], box, fBlend);
		}
		fCount = 0;
		fTop = INT32_MAX;
		fBottom = INT32_MIN;
	}

	// The box of the glyphs placed so far, inside the area.
	IntRect Inked() const
	{
		return Intersect(fInked, IntRect{fArea.x1, fArea.y1, fArea.x2 - 1, fArea.y2 - 1});
	}

private:
	GlyphPlacer(const GlyphPlacer&) = delete;
	GlyphPlacer& operator=(const GlyphPlacer&) = delete;

	bool InArea(int64 left, int64 top, int32 width, int32 height) const
	{
		return left < fArea.x2 && left + width > fArea.x1 && top < fArea.y2
			&& top + height > fArea.y1;
	}

	static const size_t kBatch = 128;

	Surface& fSurface;
	const pixman_region32_t& fClip;
	// The clip's extents within the surface.
	const pixman_box32_t fArea;
	FontFace* fFace;
	const double fX;
	const double fY;
	Blend fBlend;
	GlyphAt fPlaced[kBatch];
	size_t fCount = 0;
	// The rows the batch covers, top included, bottom excluded.
	int32 fTop = INT32_MAX;
	int32 fBottom = INT32_MIN;
	IntRect fInked = kNoRect;
};

template <typename Blend>
float DrawGlyphs(Surface& surface, const pixman_region32_t& clip, const pixman_box32_t& area,
	FontFace* face, const char* utf8, const char* end, double x, double y, IntRect* inked,
	Blend blend)
{
	GlyphPlacer<Blend> placer(surface, clip, area, face, x, y, blend);
	if (TextNeedsShaping(utf8, end)) {
		std::vector<PlacedGlyph> placed;
		const float advance = face->Shape(utf8, end, &placed);
		for (const PlacedGlyph& at : placed)
			placer.Place(at.glyph, at.x, at.y);
		placer.Flush();
		*inked = placer.Inked();
		return advance;
	}
	// The plain path runs left to right: once the pen is past the area, the
	// rest of the string is only measured.
	float advance = 0;
	const char* cursor = utf8;
	while (cursor < end && placer.Reaches(advance)) {
		const Glyph* glyph = face->GlyphFor(NextCodePoint(&cursor, end));
		placer.Place(glyph, advance, 0);
		advance += glyph->advance;
	}
	placer.Flush();
	*inked = placer.Inked();
	while (cursor < end)
		advance += face->GlyphFor(NextCodePoint(&cursor, end))->advance;
	return advance;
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
	FaceUse use(face);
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
	FaceUse use(face);
	float width = 0;
	const char* cursor = utf8;
	for (int32 i = 0; i < count; i++) {
		const char* stop = utf8 + std::min(std::max(offsets[i], 0), int32(end - utf8));
		while (cursor < stop)
			width += face->GlyphFor(NextCodePoint(&cursor, end))->advance;
		widths[i] = width;
	}
}

float DrawString(Surface& surface, const pixman_region32_t& clip, FontFace* face,
	const char* utf8, int32 length, float x, float y, const Paint& paint, IntRect* inked)
{
	IntRect unused;
	if (inked == NULL)
		inked = &unused;
	*inked = kNoRect;
	if (face == NULL || utf8 == NULL || length <= 0)
		return 0;
	const pixman_box32_t* extents = pixman_region32_extents(&clip);
	const pixman_box32_t area = {std::max(extents->x1, 0), std::max(extents->y1, 0),
		std::min(extents->x2, surface.Width()), std::min(extents->y2, surface.Height())};
	// Written so that NaN fails too.
	if (!(fabs(x) < kCoordinateLimit && fabs(y) < kCoordinateLimit)
		|| !pixman_region32_not_empty(&clip) || area.x1 >= area.x2 || area.y1 >= area.y2) {
		return StringWidth(face, utf8, length);
	}

	const char* end = TextEnd(utf8, length);
	FaceUse use(face);
	const uint32 high = OpaquePixel(paint.high);
	const uint32 low = OpaquePixel(paint.low);
	switch (paint.mode) {
		case B_OP_COPY: {
			const uint32* table = sCopyTables.TableFor(low, high);
			return DrawGlyphs(surface, clip, area, face, utf8, end, x, y, inked,
				[=](uint32, uint32 coverage) { return table[coverage]; });
		}
		case B_OP_ERASE:
			return DrawGlyphs(surface, clip, area, face, utf8, end, x, y, inked,
				[=](uint32 pixel, uint32 coverage) { return Lerp(pixel, low, coverage); });
		case B_OP_INVERT:
			return DrawGlyphs(surface, clip, area, face, utf8, end, x, y, inked,
				[=](uint32 pixel, uint32 coverage) {
					return Lerp(pixel, ~pixel | kOpaque, coverage);
				});
		case B_OP_ALPHA: {
			const uint32 alpha = paint.high.alpha;
			return DrawGlyphs(surface, clip, area, face, utf8, end, x, y, inked,
				[=](uint32 pixel, uint32 coverage) {
					return Lerp(pixel, high, DivideBy255(coverage * alpha));
				});
		}
		default: {
			// B_OP_OVER, and the arithmetic modes, which have no meaning of
			// their own for text: the glyph blends over the pixels beneath.
			// Over the low colour, where text mostly lands, that blend is
			// the copy's, read from its table.
			const uint32* table = sCopyTables.TableFor(low, high);
			return DrawGlyphs(surface, clip, area, face, utf8, end, x, y, inked,
				[=](uint32 pixel, uint32 coverage) {
					return pixel == low ? table[coverage] : Lerp(pixel, high, coverage);
				});
		}
	}
}

}  // namespace render
}  // namespace qb
