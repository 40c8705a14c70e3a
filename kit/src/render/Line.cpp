// SPDX-License-Identifier: MIT
#include "render/Render.h"

#include "render/Span.h"

#include <math.h>

#include <algorithm>
#include <utility>

namespace qb {
namespace render {

namespace {

// Far beyond any surface; rounding within it cannot overflow.
const double kCoordinateLimit = double(1 << 28);

int64 PixelOf(float coordinate)
{
	double clamped = std::min(std::max(double(coordinate), -kCoordinateLimit), kCoordinateLimit);
	return int64(floor(clamped + 0.5));
}

struct Point64 {
	int64 x;
	int64 y;
};

}  // namespace

IntRect StrokeLine(Surface& surface, const pixman_region32_t& clip, float x0, float y0,
	float x1, float y1, const Paint& paint)
{
	IntRect changed = kNoRect;
	if (isnan(x0) || isnan(y0) || isnan(x1) || isnan(y1))
		return changed;
	Point64 from = {PixelOf(x0), PixelOf(y0)};
	Point64 to = {PixelOf(x1), PixelOf(y1)};

	// Straight lines are one-pixel fills, so they show exactly the pixels a
	// fill of the same row or column shows.
	if (from.x == to.x || from.y == to.y) {
		IntRect rect = {int32(std::min(from.x, to.x)), int32(std::min(from.y, to.y)),
			int32(std::max(from.x, to.x)), int32(std::max(from.y, to.y))};
		return FillRect(surface, clip, rect, paint);
	}

	int count = pixman_region32_n_rects(&clip);
	if (count == 0)
		return changed;
	const pixman_box32_t& extents = *pixman_region32_extents(&clip);
	const int64 left = std::max(int64(extents.x1), int64(0));
	const int64 top = std::max(int64(extents.y1), int64(0));
	const int64 right = std::min(int64(extents.x2), int64(surface.Width())) - 1;
	const int64 bottom = std::min(int64(extents.y2), int64(surface.Height())) - 1;
	if (left > right || top > bottom)
		return changed;

	// Bresenham along the major axis, always drawn in the same direction so
	// both orders of the end points give the same pixels. The minor offset
	// after i steps is i * minor / major rounded half up, which lets the walk
	// start at the first visible step instead of at a far-away end point.
	const bool xMajor = llabs(to.x - from.x) >= llabs(to.y - from.y);
	auto major = [xMajor](const Point64& p) { return xMajor ? p.x : p.y; };
	auto minor = [xMajor](const Point64& p) { return xMajor ? p.y : p.x; };
	if (major(from) > major(to))
		std::swap(from, to);
	const int64 length = major(to) - major(from);
	const int64 minorDelta = minor(to) - minor(from);
	const int64 minorStep = minorDelta < 0 ? -1 : 1;
	const int64 minorLength = llabs(minorDelta);

	const int64 visibleLow = xMajor ? left : top;
	const int64 visibleHigh = xMajor ? right : bottom;
	const int64 first = std::max(int64(0), visibleLow - major(from));
	const int64 last = std::min(length, visibleHigh - major(from));
	if (first > last)
		return changed;

	SpanPainter painter(paint);
	uint32* pixels = surface.Pixels();
	const int64 stride = surface.Stride();
	const bool clipIsOneBox = count == 1;

	const int64 twiceLength = 2 * length;
	int64 remainder = 2 * first * minorLength + length;
	int64 offset = remainder / twiceLength;
	remainder %= twiceLength;
	for (int64 i = first; i <= last; i++) {
		int64 a = major(from) + i;
		int64 b = minor(from) + minorStep * offset;
		int64 x = xMajor ? a : b;
		int64 y = xMajor ? b : a;
		bool visible = x >= left && x <= right && y >= top && y <= bottom
			&& (clipIsOneBox || pixman_region32_contains_point(&clip, int(x), int(y), NULL));
		if (visible) {
			AddChange(&changed, painter.PaintSpan(pixels + y * stride, int32(x), 1, int32(y)),
				int32(y));
		}
		remainder += 2 * minorLength;
		if (remainder >= twiceLength) {
			remainder -= twiceLength;
			offset++;
		}
	}
	return changed;
}

}  // namespace render
}  // namespace qb
