// SPDX-License-Identifier: MIT
#include "render/DamageList.h"

#include <stdint.h>

namespace qb {
namespace render {

void DamageList::Add(IntRect rect)
{
	if (!rect.IsValid())
		return;
	for (int32 i = 0; i < fCount; i++) {
		IntRect merged = Union(fRects[i], rect);
		if (Area(merged) == Area(fRects[i]))
			return;
		// Overlapping or touching rectangles merge when their union wastes nothing.
		if (Area(merged) <= Area(fRects[i]) + Area(rect) - Area(Intersect(fRects[i], rect))) {
			Grow(i, merged);
			return;
		}
	}
	if (fCount < kCapacity) {
		fRects[fCount++] = rect;
		return;
	}
	int32 best = 0;
	int64 bestGrowth = INT64_MAX;
	for (int32 i = 0; i < fCount; i++) {
		int64 growth = Area(Union(fRects[i], rect)) - Area(fRects[i]);
		if (growth < bestGrowth) {
			bestGrowth = growth;
			best = i;
		}
	}
	Grow(best, Union(fRects[best], rect));
}

// A grown rectangle takes in the others it now covers, so no pixel is shown twice for them.
void DamageList::Grow(int32 index, IntRect grown)
{
	fRects[index] = grown;
	for (int32 i = 0; i < fCount;) {
		if (i != index && Area(Union(grown, fRects[i])) == Area(grown)) {
			fRects[i] = fRects[--fCount];
			if (index == fCount)
				index = i;
			continue;
		}
		i++;
	}
}

void DamageList::AddRegion(const pixman_region32_t& region)
{
	int32 count;
	const pixman_box32_t* boxes
		= pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region), &count);
	for (int32 i = 0; i < count; i++)
		Add(RectOfBox(boxes[i]));
}

}  // namespace render
}  // namespace qb
