// SPDX-License-Identifier: MIT
// Paints runs of pixels within one row with a Paint: the pattern, aligned to
// the paint's origin, and the drawing mode. Fills and lines both draw through
// it, so a one-row fill and a horizontal line show the same pixels.
#ifndef QB_RENDER_SPAN_H
#define QB_RENDER_SPAN_H

#include "render/Render.h"

namespace qb {
namespace render {

// The pixels a span changed: x from first to end, end excluded; none when
// first >= end.
struct SpanChange {
	int32 first;
	int32 end;
};

class SpanPainter {
public:
	explicit SpanPainter(const Paint& paint);

	// Paints the pixels x ... x + count - 1 of row y; row is the row's first
	// pixel. Where the mode paints known values and the paint leaves right
	// pixels alone, those already holding them at the span's ends are only
	// read, and left out of the stretch returned; but for those up to
	// knownRight, where changes are already known of (a fill's box so far).
	SpanChange PaintSpan(uint32* row, int32 x, int32 count, int32 y,
		int32 knownRight = INT32_MIN) const;

private:
	// The pattern row for y, rotated so that its top bit is the pixel at x.
	uint8 PatternBits(int32 x, int32 y) const;

	const Paint& fPaint;
	uint32 fHigh;
	uint32 fLow;
};

// Calls paint(box) for each box of clip that overlaps rect, cut to rect; boxes are pixman's.
template <typename Function>
void ForEachClippedBox(const pixman_region32_t& clip, const pixman_box32_t& rect, Function paint)
{
	int count = 0;
	const pixman_box32_t* boxes
		= pixman_region32_rectangles(&clip, &count);
	for (int i = 0; i < count; i++) {
		const pixman_box32_t& box = boxes[i];
		// Boxes come in rows from the top: none after this one can overlap.
		if (box.y1 >= rect.y2)
			break;
		pixman_box32_t cut = {box.x1 > rect.x1 ? box.x1 : rect.x1,
			box.y1 > rect.y1 ? box.y1 : rect.y1, box.x2 < rect.x2 ? box.x2 : rect.x2,
			box.y2 < rect.y2 ? box.y2 : rect.y2};
		if (cut.x1 < cut.x2 && cut.y1 < cut.y2)
			paint(cut);
	}
}

// Grows box by the pixels a span of row y changed.
inline void AddChange(IntRect* box, SpanChange change, int32 y)
{
	if (change.first < change.end)
		*box = Union(*box, IntRect{change.first, y, change.end - 1, y});
}

// The box of rect within the surface; false when nothing of it is on the surface.
bool SurfaceBox(const Surface& surface, IntRect rect, pixman_box32_t* box);

}  // namespace render
}  // namespace qb

#endif
