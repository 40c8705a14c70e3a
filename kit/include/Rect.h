// SPDX-License-Identifier: MIT
// A rectangle with inclusive edges: (0, 0, 9, 9) covers 10 x 10 pixels.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

// Holds four independent edges that the inline constructors and setters neither reorder nor check,
// so a rectangle can be inverted and IsValid is how a caller finds out. The inset and offset
// operations come in families: the plain form changes the rectangle, the Self form does the same
// and returns a reference for chaining, and the Copy form changes and returns a copy. Each family
// ends in its one function taking two floats.
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// The default rectangle is invalid: left > right.
	BRect() : left(0), top(0), right(-1), bottom(-1) {}
	BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	// Moves just the two edges that meet at this corner, so the size changes: (0, 0, 9, 9) given
	// (4, 4) becomes (4, 4, 9, 9).
	void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
	void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }
	void SetLeftBottom(BPoint p) { left = p.x; bottom = p.y; }
	void SetRightTop(BPoint p) { right = p.x; top = p.y; }

	// The distance between edges, one less than the pixels covered: 9 for (0, 0, 9, 9), and -1 for
	// the default rectangle.
	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;

	// Equal edges count as valid, a single pixel of width 0; a NaN edge fails the comparison.
	bool IsValid() const { return left <= right && top <= bottom; }

	void InsetBy(float dx, float dy);
	void InsetBy(BPoint delta) { InsetBy(delta.x, delta.y); }
	BRect& InsetBySelf(float dx, float dy) { InsetBy(dx, dy); return *this; }
	BRect& InsetBySelf(BPoint delta) { InsetBy(delta); return *this; }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); r.InsetBy(dx, dy); return r; }
	BRect InsetByCopy(BPoint delta) const { return InsetByCopy(delta.x, delta.y); }

	void OffsetBy(float dx, float dy);
	void OffsetBy(BPoint delta) { OffsetBy(delta.x, delta.y); }
	BRect& OffsetBySelf(float dx, float dy) { OffsetBy(dx, dy); return *this; }
	BRect& OffsetBySelf(BPoint delta) { OffsetBy(delta); return *this; }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); r.OffsetBy(dx, dy); return r; }
	BRect OffsetByCopy(BPoint delta) const { return OffsetByCopy(delta.x, delta.y); }

	void OffsetTo(float x, float y);
	void OffsetTo(BPoint p) { OffsetTo(p.x, p.y); }
	BRect& OffsetToSelf(float x, float y) { OffsetTo(x, y); return *this; }
	BRect& OffsetToSelf(BPoint p) { OffsetTo(p); return *this; }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); r.OffsetTo(x, y); return r; }
	BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

	// Intersection and union. The intersection of disjoint rectangles is invalid.
	BRect operator&(BRect other) const;
	BRect operator|(BRect other) const;
	bool operator==(BRect other) const;
	bool operator!=(BRect other) const { return !(*this == other); }

	bool Intersects(BRect other) const;
	bool Contains(BPoint point) const;
	bool Contains(BRect other) const;

	void PrintToStream() const;
};

#endif
