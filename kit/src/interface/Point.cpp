// SPDX-License-Identifier: MIT
#include <Point.h>

#include <Rect.h>

#include <stdio.h>

// Defines the origin and lets a point be clamped into a rectangle or printed.
const BPoint B_ORIGIN(0, 0);

// Points on an edge stay put, as the edges count as inside.
void BPoint::ConstrainTo(BRect rect)
{
	if (x < rect.left)
		x = rect.left;
	if (x > rect.right)
		x = rect.right;
	if (y < rect.top)
		y = rect.top;
	if (y > rect.bottom)
		y = rect.bottom;
}

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%.1f, y:%.1f)\n", x, y);
}
