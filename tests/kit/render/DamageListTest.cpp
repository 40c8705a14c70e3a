// SPDX-License-Identifier: MIT
// The changed rectangles a window hands to its display: whatever is added
// stays covered, and no rectangle lies inside another, so no pixel is sent
// twice for it, also once the list is full and rectangles grow by merging.
#include <gtest/gtest.h>

#include "render/DamageList.h"

#include <random>
#include <vector>

namespace {

using qb::render::DamageList;
using qb::render::IntRect;

bool Inside(const IntRect& inner, const IntRect& outer)
{
	return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
		&& inner.bottom <= outer.bottom;
}

bool Covered(const IntRect& rect, const DamageList& list)
{
	pixman_region32_t left;
	pixman_region32_init_rect(&left, rect.left, rect.top, rect.Width(), rect.Height());
	for (int32 i = 0; i < list.Count(); i++) {
		const IntRect& held = list.Rects()[i];
		pixman_region32_t cut;
		pixman_region32_init_rect(&cut, held.left, held.top, held.Width(), held.Height());
		pixman_region32_subtract(&left, &left, &cut);
		pixman_region32_fini(&cut);
	}
	bool covered = !pixman_region32_not_empty(&left);
	pixman_region32_fini(&left);
	return covered;
}

// Text drawn row by row and then the update region around it, as an update
// pass leaves it; and seeded streams of rectangles of every size.
TEST(DamageListTest, KeepsEverythingAddedCoveredWithNoRectangleInsideAnother)
{
	std::vector<std::vector<IntRect>> streams;
	std::vector<IntRect> rows;
	for (int32 row = 0; row < 40; row++) {
		for (int32 column = 0; column < 8; column++)
			rows.push_back(IntRect{column * 50, row * 16 + 3, column * 50 + 30, row * 16 + 14});
	}
	rows.push_back(IntRect{0, 0, 399, 80});
	streams.push_back(rows);
	for (unsigned seed = 1; seed <= 20; seed++) {
		std::mt19937 random(seed);
		std::uniform_int_distribution<int32> place(0, 400);
		std::uniform_int_distribution<int32> size(0, 120);
		std::vector<IntRect> stream;
		for (int i = 0; i < 200; i++) {
			int32 left = place(random);
			int32 top = place(random);
			stream.push_back(IntRect{left, top, left + size(random), top + size(random)});
		}
		streams.push_back(stream);
	}

	for (size_t s = 0; s < streams.size(); s++) {
		SCOPED_TRACE("stream " + std::to_string(s));
		DamageList list;
		std::vector<IntRect> added;
		for (const IntRect& rect : streams[s]) {
			list.Add(rect);
			added.push_back(rect);
			ASSERT_LE(list.Count(), (int32)DamageList::kCapacity);
			for (int32 i = 0; i < list.Count(); i++) {
				for (int32 j = 0; j < list.Count(); j++) {
					ASSERT_FALSE(i != j && Inside(list.Rects()[i], list.Rects()[j]))
						<< "rectangle " << i << " lies inside " << j << " after " << added.size();
				}
			}
		}
		for (const IntRect& rect : added)
			ASSERT_TRUE(Covered(rect, list));
	}
}

}  // namespace
