// SPDX-License-Identifier: MIT
// The changed rectangles of a window's pixel buffer not yet handed to its
// display, kept without allocating.
#ifndef QB_RENDER_DAMAGE_LIST_H
#define QB_RENDER_DAMAGE_LIST_H

#include "render/Render.h"

#include <pixman.h>

namespace qb {
namespace render {

// Once the list is full, a new rectangle is merged into the one it grows least.
class DamageList {
public:
	enum { kCapacity = 32 };

	DamageList() : fCount(0) {}

	void Add(IntRect rect);
	void AddRegion(const pixman_region32_t& region);
	void Clear() { fCount = 0; }
	bool IsEmpty() const { return fCount == 0; }
	int32 Count() const { return fCount; }
	const IntRect* Rects() const { return fRects; }

private:
	void Grow(int32 index, IntRect grown);

	IntRect fRects[kCapacity];
	int32 fCount;
};

}  // namespace render
}  // namespace qb

#endif
