// SPDX-License-Identifier: MIT
#include <Rect.h>

#include <math.h>
#include <stdio.h>

// Does plain arithmetic on four float edges; the containment and overlap tests count the edges as
// inside, and nothing here reorders edges that have crossed.
int32 BRect::IntegerWidth() const
{
	return (int32)ceilf(right - left);
}

int32 BRect::IntegerHeight() const
{
	return (int32)ceilf(bottom - top);
}

void BRect::InsetBy(float dx, float dy)
{
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
}

void BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
}

void BRect::OffsetTo(float x, float y)
{
	// The far edges move first, because the shift is measured from the old left and top.
	right += x - left;
	bottom += y - top;
	left = x;
	top = y;
}

BRect BRect::operator&(BRect other) const
{
	// Rectangles that do not meet give crossed edges: 0 to 4 and 6 to 9 yield left 6, right 4.
	return BRect(fmaxf(left, other.left), fmaxf(top, other.top), fminf(right, other.right),
		fminf(bottom, other.bottom));
}

BRect BRect::operator|(BRect other) const
{
	return BRect(fminf(left, other.left), fminf(top, other.top), fmaxf(right, other.right),
		fmaxf(bottom, other.bottom));
}

bool BRect::operator==(BRect other) const
{
	return left == other.left && top == other.top && right == other.right
		&& bottom == other.bottom;
}

bool BRect::Intersects(BRect other) const
{
	// An inverted rectangle could pass the test below: left 6, right 4 would seem to meet 0 to 9.
	if (!IsValid() || !other.IsValid())
		return false;
	return !(other.right < left || other.left > right || other.bottom < top
		|| other.top > bottom);
}

bool BRect::Contains(BPoint point) const
{
	return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

bool BRect::Contains(BRect other) const
{
	return other.left >= left && other.right <= right && other.top >= top
		&& other.bottom <= bottom;
}

void BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}
