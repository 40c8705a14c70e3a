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

namespace {

// Pixels compared at a time where most are equal: a compare of a known size
// the compiler makes with vector registers.
const int32 kBlock = 16;

inline bool SameBlock(const uint32* a, const uint32* b)
{
	return memcmp(a, b, kBlock * sizeof(uint32)) == 0;
}

}  // namespace

IntRect CopyDifferences(const uint32* from, int32 fromStride, uint32* to, int32 toStride,
	int32 width, int32 height)
{
	IntRect changed = kNoRect;
	const size_t rowBytes = (size_t)width * sizeof(uint32);
	for (int32 y = 0; y < height; y++) {
		const uint32* drawn = from + (size_t)y * fromStride;
		uint32* held = to + (size_t)y * toStride;
		if (memcmp(drawn, held, rowBytes) == 0)
			continue;
		int32 first = 0;
		while (first + kBlock <= width && SameBlock(drawn + first, held + first))
			first += kBlock;
		while (drawn[first] == held[first])
			first++;
		int32 end = width;
		while (end - kBlock >= first && SameBlock(drawn + end - kBlock, held + end - kBlock))
			end -= kBlock;
		while (drawn[end - 1] == held[end - 1])
			end--;
		memcpy(held + first, drawn + first, size_t(end - first) * sizeof(uint32));
		changed = Union(changed, IntRect{first, y, end - 1, y});
	}
	return changed;
}

}  // namespace render
}  // namespace qb
