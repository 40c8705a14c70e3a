// SPDX-License-Identifier: MIT
// The kit's way into a BRegion's pixman region, and the one mapping from
// view rectangles to pixels that regions and drawing share.
#ifndef QB_INTERFACE_REGION_ACCESS_H
#define QB_INTERFACE_REGION_ACCESS_H

#include <Region.h>

#include "render/Render.h"

#include <pixman.h>

namespace qb {

const pixman_region32_t& RegionData(const BRegion& region);
pixman_region32_t& RegionData(BRegion& region);

// The pixels a rectangle covers, as BRegion counts them (edges included,
// fractional edges rounded to the nearest pixel, clamped to +-2^28). False,
// and nothing set, for an invalid rectangle or a NaN edge.
bool PixelRect(BRect rect, render::IntRect* pixels);

// The pixel a point falls in, the coordinates clamped as above. False for a NaN coordinate.
bool PixelPoint(BPoint point, int32* x, int32* y);

}  // namespace qb

#endif
