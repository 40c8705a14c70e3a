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

// Moves each channel of from towards to by amount / 255.
inline uint32 Lerp(uint32 from, uint32 to, uint32 amount)
{
	if (amount == 0)
		return from;
	if (amount == 255)
		return to;
	uint32 inverse = 255 - amount;
	uint32 result = kOpaque;
	for (int shift = 0; shift < 24; shift += 8) {
		uint32 channel = DivideBy255(((from >> shift) & 0xff) * inverse
			+ ((to >> shift) & 0xff) * amount);
		result |= channel << shift;
	}
	return result;
}

}  // namespace render
}  // namespace qb

#endif
