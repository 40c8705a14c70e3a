// SPDX-License-Identifier: MIT
// A set of pixels described as non-overlapping rectangles.
//
// Rectangles map to pixels as views draw them: a BRect with integral
// coordinates covers exactly the pixels it names, edges included, so
// BRect(0, 0, 9, 9) is 10 x 10 pixels. Fractional edges round to the nearest
// pixel (x.5 rounds up), and a point belongs to the pixel it rounds to.
// Invalid rectangles and NaN edges add nothing; coordinates beyond +-2^28,
// infinities included, are clamped there.
#ifndef _REGION_H
#define _REGION_H

#include <Rect.h>

namespace qb { struct RegionAccess; }

// An integer rectangle, edges included.
struct clipping_rect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

class BRegion {
public:
	BRegion();
	BRegion(const BRegion& other);
	BRegion(BRect rect);
	BRegion(const clipping_rect& rect);
	virtual ~BRegion();

	BRegion& operator=(const BRegion& other);
	bool operator==(const BRegion& other) const;
	bool operator!=(const BRegion& other) const { return !(*this == other); }

	void Set(BRect rect);
	void Set(clipping_rect rect);

	// The smallest rectangle holding the region; invalid when it is empty.
	BRect Frame() const;
	clipping_rect FrameInt() const;

	int32 CountRects() const;
	// Invalid rectangle for an index out of range.
	BRect RectAt(int32 index) const;
	clipping_rect RectAtInt(int32 index) const;

	bool Intersects(BRect rect) const;
	bool Intersects(clipping_rect rect) const;
	bool Contains(BPoint point) const;
	bool Contains(int32 x, int32 y) const;

	void PrintToStream() const;

	void OffsetBy(int32 dx, int32 dy);
	void OffsetBy(const BPoint& delta);

	void MakeEmpty();

	void Include(BRect rect);
	void Include(const clipping_rect& rect);
	void Include(const BRegion* region);

	void Exclude(BRect rect);
	void Exclude(const clipping_rect& rect);
	void Exclude(const BRegion* region);

	void IntersectWith(const BRegion* region);
	// Keeps the pixels that are in exactly one of the two regions.
	void ExclusiveInclude(const BRegion* region);

private:
	friend struct qb::RegionAccess;

	// Holds the kit's region record; its type stays out of the public headers.
	void* fStorage[4];
};

#endif
