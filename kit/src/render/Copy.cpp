// SPDX-License-Identifier: MIT
#include "render/Render.h"

#include <string.h>

#include <algorithm>

namespace qb {
namespace render {

void CopyRect(Surface& surface, IntRect source, int32 dx, int32 dy)
{
	if (!source.IsValid())
		return;
	// Cut the source to what lies on the surface both before and after the
	// move; widened so that any offsets are safe.
	int64 left = std::max({int64(source.left), int64(0), -int64(dx)});
	int64 top = std::max({int64(source.top), int64(0), -int64(dy)});
	int64 right = std::min({int64(source.right), int64(surface.Width()) - 1,
		int64(surface.Width()) - 1 - dx});
	int64 bottom = std::min({int64(source.bottom), int64(surface.Height()) - 1,
		int64(surface.Height()) - 1 - dy});
	if (left > right || top > bottom || (dx == 0 && dy == 0))
		return;

	uint32* pixels = surface.Pixels();
	const int64 stride = surface.Stride();
	const size_t rowBytes = size_t(right - left + 1) * sizeof(uint32);
	auto copyRow = [&](int64 y) {
		memmove(pixels + (y + dy) * stride + left + dx, pixels + y * stride + left, rowBytes);
	};
	// Moving down, the lower rows go first so no source row is overwritten
	// before it is read; memmove handles the overlap within a row.
	if (dy > 0) {
		for (int64 y = bottom; y >= top; y--)
			copyRow(y);
	} else {
		for (int64 y = top; y <= bottom; y++)
			copyRow(y);
	}
}

}  // namespace render
}  // namespace qb
