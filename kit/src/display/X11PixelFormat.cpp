// SPDX-License-Identifier: MIT
#include "display/X11PixelFormat.h"

#include <string.h>

namespace qb {
namespace display {

namespace {

const bool kHostMostSignificantFirst = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Where a channel sits in the pixel and how wide it is; false for a mask
// that is no single run of bits, or one too wide.
bool ChannelOf(unsigned long mask, int* shift, int* bits)
{
	if (mask == 0 || mask > 0xffffffffUL)
		return false;
	*shift = __builtin_ctzl(mask);
	*bits = __builtin_popcountl(mask);
	return *bits <= 16 && (mask >> *shift) == (1UL << *bits) - 1;
}

// Eight bits widened or narrowed to bits: narrower keeps the high bits,
// wider repeats them, so white stays white.
uint32 Scaled(uint32 value, int bits)
{
	if (bits <= 8)
		return value >> (8 - bits);
	uint32 wide = value << (bits - 8);
	return wide | (bits < 16 ? value >> (16 - bits) : value);
}

void FillChannel(uint32* table, int shift, int bits)
{
	for (uint32 value = 0; value < 256; value++)
		table[value] = Scaled(value, bits) << shift;
}

}  // namespace

X11PixelFormat::X11PixelFormat()
	: fDepth(0),
	  fBitsPerPixel(0),
	  fSwap(false),
	  fNative(false)
{
	memset(fRed, 0, sizeof(fRed));
	memset(fGreen, 0, sizeof(fGreen));
	memset(fBlue, 0, sizeof(fBlue));
}

bool X11PixelFormat::Set(int depth, int bitsPerPixel, unsigned long redMask,
	unsigned long greenMask, unsigned long blueMask, bool mostSignificantFirst)
{
	int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
	if ((bitsPerPixel != 16 && bitsPerPixel != 32) || depth > bitsPerPixel
		|| !ChannelOf(redMask, &redShift, &redBits)
		|| !ChannelOf(greenMask, &greenShift, &greenBits)
		|| !ChannelOf(blueMask, &blueShift, &blueBits)) {
		return false;
	}
	fDepth = depth;
	fBitsPerPixel = bitsPerPixel;
	fSwap = mostSignificantFirst != kHostMostSignificantFirst;
	fNative = bitsPerPixel == 32 && depth == 24 && redMask == 0xff0000 && greenMask == 0xff00
		&& blueMask == 0xff && !mostSignificantFirst && !kHostMostSignificantFirst;
	FillChannel(fRed, redShift, redBits);
	FillChannel(fGreen, greenShift, greenBits);
	FillChannel(fBlue, blueShift, blueBits);
	return true;
}

void X11PixelFormat::Convert(const uint32* source, int32 count, uint8* target) const
{
	if (fBitsPerPixel == 32) {
		for (int32 i = 0; i < count; i++) {
			uint32 pixel = source[i];
			uint32 value = fRed[(pixel >> 16) & 0xff] | fGreen[(pixel >> 8) & 0xff]
				| fBlue[pixel & 0xff];
			if (fSwap)
				value = __builtin_bswap32(value);
			memcpy(target + (size_t)i * 4, &value, 4);
		}
		return;
	}
	for (int32 i = 0; i < count; i++) {
		uint32 pixel = source[i];
		uint16 value = (uint16)(fRed[(pixel >> 16) & 0xff] | fGreen[(pixel >> 8) & 0xff]
			| fBlue[pixel & 0xff]);
		if (fSwap)
			value = __builtin_bswap16(value);
		memcpy(target + (size_t)i * 2, &value, 2);
	}
}

}  // namespace display
}  // namespace qb
