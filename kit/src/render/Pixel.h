// SPDX-License-Identifier: MIT
// Pixel arithmetic shared by the canvas's fills, lines and text.
#ifndef QB_RENDER_PIXEL_H
#define QB_RENDER_PIXEL_H

#include "render/Render.h"

namespace qb {
namespace render {

static const uint32 kOpaque = 0xff000000u;

// Surfaces hold opaque pixels whatever the colour's alpha says.
inline uint32 OpaquePixel(rgb_color color)
{
	return kOpaque | (uint32)color.red << 16 | (uint32)color.green << 8 | color.blue;
}

// value / 255, rounded, for value up to 255 * 255.
inline uint32 DivideBy255(uint32 value)
{
	uint32 t = value + 128;
	return (t + (t >> 8)) >> 8;
}

// Moves each channel of from towards to by amount / 255. Red and blue are
// worked on together, 16 bits apart, which is exact: a lane holds at most 255 * 255.
inline uint32 Lerp(uint32 from, uint32 to, uint32 amount)
{
	if (amount == 0)
		return from;
	if (amount == 255)
		return to;
	uint32 inverse = 255 - amount;
	uint32 redBlue = (from & 0x00ff00ffu) * inverse + (to & 0x00ff00ffu) * amount + 0x00800080u;
	redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
	uint32 green = DivideBy255(((from >> 8) & 0xff) * inverse + ((to >> 8) & 0xff) * amount);
	return kOpaque | redBlue | green << 8;
}

}  // namespace render
}  // namespace qb

#endif
