// SPDX-License-Identifier: MIT
#include "render/Render.h"

#include "render/Span.h"

namespace qb {
namespace render {

namespace {

// Clip once, then fill whole spans: no per-pixel region tests. Grows changed
// by the pixels it changed.
void FillBox(Surface& surface, const pixman_region32_t& clip, const pixman_box32_t& box,
	const SpanPainter& painter, IntRect* changed)
{
	uint32* pixels = surface.Pixels();
	const int32 stride = surface.Stride();
	ForEachClippedBox(clip, box, [&](const pixman_box32_t& cut) {
		for (int32 y = cut.y1; y < cut.y2; y++) {
			// Row bounds are half-open, so a cut with x1 = 2 and x2 = 5 paints three pixels, 2 to
			// 4. The size_t cast keeps y * stride from overflowing 32 bits.
			AddChange(changed, painter.PaintSpan(pixels + size_t(y) * stride, cut.x1,
				cut.x2 - cut.x1, y, changed->right), y);
		}
	});
}

}  // namespace

IntRect FillRect(Surface& surface, const pixman_region32_t& clip, IntRect rect,
	const Paint& paint)
{
	IntRect changed = kNoRect;
	pixman_box32_t box;
	// When this fails, box is not used and the result stays kNoRect.
	if (SurfaceBox(surface, rect, &box))
		FillBox(surface, clip, box, SpanPainter(paint), &changed);
	return changed;
}

IntRect FillRegion(Surface& surface, const pixman_region32_t& clip,
	const pixman_region32_t& area, const Paint& paint)
{
	IntRect changed = kNoRect;
	// One painter serves every box of the area.
	SpanPainter painter(paint);
	int count = 0;
	const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &count);
	for (int i = 0; i < count; i++) {
		// Pixman's x2 and y2 lie one past the last pixel, while IntRect includes its right and
		// bottom: x1 = 2, x2 = 5 becomes left 2, right 4.
		IntRect rect = {boxes[i].x1, boxes[i].y1, boxes[i].x2 - 1, boxes[i].y2 - 1};
		pixman_box32_t box;
		if (SurfaceBox(surface, rect, &box))
			FillBox(surface, clip, box, painter, &changed);
	}
	return changed;
}

}  // namespace render
}  // namespace qb
