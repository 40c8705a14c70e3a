// SPDX-License-Identifier: MIT
// Coordinates the views accept: a NaN or an infinity in a frame, a pen
// position or a drawn shape makes the call do nothing.
#ifndef QB_INTERFACE_FINITE_H
#define QB_INTERFACE_FINITE_H

#include <Point.h>
#include <Rect.h>

#include <math.h>

namespace qb {

inline bool IsFinite(BPoint point)
{
	return isfinite(point.x) && isfinite(point.y);
}

inline bool IsFinite(BRect rect)
{
	return IsFinite(rect.LeftTop()) && IsFinite(rect.RightBottom());
}

}  // namespace qb

#endif
