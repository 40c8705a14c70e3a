// SPDX-License-Identifier: MIT
// A TrueColor visual's pixels as the X server takes them, and the buffer's
// 0xAARRGGBB pixels converted into them: 16 bits (5-6-5), 24 bits in 32 and
// 30 bits (10-10-10), in either byte order. Where the visual's pixel is the
// buffer's own (24-bit, red highest, 32 bits little-endian), nothing is
// converted.
#ifndef QB_DISPLAY_X11_PIXEL_FORMAT_H
#define QB_DISPLAY_X11_PIXEL_FORMAT_H

#include <SupportDefs.h>

namespace qb {
namespace display {

class X11PixelFormat {
public:
	X11PixelFormat();

	// False when the visual's pixels cannot be written: other than 16 or 32
	// bits a pixel, or a channel wider than 16 bits.
	bool Set(int depth, int bitsPerPixel, unsigned long redMask, unsigned long greenMask,
		unsigned long blueMask, bool mostSignificantFirst);

	int Depth() const { return fDepth; }
	int BitsPerPixel() const { return fBitsPerPixel; }
	int BytesPerPixel() const { return fBitsPerPixel / 8; }
	// The buffer's pixels are the server's as they are.
	bool Native() const { return fNative; }

	// count pixels of the buffer written at target in the server's format.
	void Convert(const uint32* source, int32 count, uint8* target) const;

private:
	int fDepth;
	int fBitsPerPixel;
	bool fSwap;
	bool fNative;
	// Each channel's 8 bits as they sit in the pixel.
	uint32 fRed[256];
	uint32 fGreen[256];
	uint32 fBlue[256];
};

}  // namespace display
}  // namespace qb

#endif
