// SPDX-License-Identifier: MIT
// The probe window's picture: tiles of one colour each, a different colour
// for every tile, none black (what covers it) nor white (what an undrawn
// buffer holds), so that a pixel shown in the wrong place, or not drawn at
// all, shows.
#ifndef QB_E2E_PROBE_PATTERN_H
#define QB_E2E_PROBE_PATTERN_H

#include <stdint.h>

namespace qb {
namespace e2e {

const int kProbeTile = 64;

// 0xRRGGBB of the pixel at window coordinates (x, y).
inline uint32_t ProbeColor(int x, int y)
{
	const uint32_t column = (uint32_t)(x / kProbeTile);
	const uint32_t row = (uint32_t)(y / kProbeTile);
	const uint32_t red = 40 + (column * 37) % 200;
	const uint32_t green = 40 + (row * 53) % 200;
	const uint32_t blue = 40 + ((column + row) * 29) % 200;
	return red << 16 | green << 8 | blue;
}

}  // namespace e2e
}  // namespace qb

#endif
