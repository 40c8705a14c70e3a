// SPDX-License-Identifier: MIT
// The buffer's pixels written as TrueColor visuals of every depth take them:
// each channel where its mask says, narrowed or widened so that black stays
// black and white white, in the server's byte order; visuals that cannot be
// written are refused.
#include <gtest/gtest.h>

#include "display/X11PixelFormat.h"

#include <string.h>

#include <string>

namespace {

using qb::display::X11PixelFormat;

// Checks how 32-bit buffer pixels, red above green above blue, become a visual's pixels. Set()
// takes the visual's depth, pixel size, masks and byte order and says whether it can be written;
// the tests convert or ask for the layout only after it succeeded. Converted bytes are read back
// through ServerPixel(), so the expected values are plain numbers whatever the host's byte order.
const bool kLittleHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The pixel as the server reads it: bytes in its order, as a number.
uint32 ServerPixel(const uint8* bytes, int size, bool mostSignificantFirst)
{
	uint32 value = 0;
	for (int i = 0; i < size; i++) {
		// The bytes 00 f8 read as 0xf800 with the least significant first and as 0x00f8 with the
		// most significant first.
		int shift = mostSignificantFirst ? (size - 1 - i) * 8 : i * 8;
		value |= (uint32)bytes[i] << shift;
	}
	return value;
}

TEST(X11PixelFormatTest, ConvertsEachChannelIntoTheVisualsPixel)
{
	struct Case {
		const char* name;
		int depth;
		int bitsPerPixel;
		unsigned long red, green, blue;
		bool mostSignificantFirst;
		uint32 source;
		uint32 expected;
	};
	// Narrowing drops low bits: 0x87 in five bits is 0x10. Widening to ten bits refills the low
	// end from the top: 0x80 becomes 0x200 | 0x2 = 0x202, and 0xff becomes 0x3ff, so white stays
	// full.
	const Case cases[] = {
		{"24 in 32", 24, 32, 0xff0000, 0xff00, 0xff, false, 0xff123456, 0x123456},
		{"24 in 32, server big-endian", 24, 32, 0xff0000, 0xff00, 0xff, true, 0xff123456,
			0x123456},
		{"24 in 32, blue highest", 24, 32, 0xff, 0xff00, 0xff0000, false, 0xff123456, 0x563412},
		{"16: 5-6-5 white", 16, 16, 0xf800, 0x7e0, 0x1f, false, 0xffffffff, 0xffff},
		{"16: 5-6-5 keeps the high bits", 16, 16, 0xf800, 0x7e0, 0x1f, false, 0xff87c3e1,
			(0x87u >> 3) << 11 | (0xc3u >> 2) << 5 | (0xe1u >> 3)},
		{"16, server big-endian", 16, 16, 0xf800, 0x7e0, 0x1f, true, 0xffff0000, 0xf800},
		{"30: 10-10-10 white", 30, 32, 0x3ff00000, 0xffc00, 0x3ff, false, 0xffffffff,
			0x3fffffff},
		{"30: 10-10-10 repeats the high bits", 30, 32, 0x3ff00000, 0xffc00, 0x3ff, false,
			0xff804001, (0x202u << 20) | (0x101u << 10) | 0x004u},
		{"30, blue highest", 30, 32, 0x3ff, 0xffc00, 0x3ff00000, false, 0xffff0000, 0x3ff},
		{"black is black", 16, 16, 0xf800, 0x7e0, 0x1f, false, 0xff000000, 0},
	};
	for (const Case& test : cases) {
		X11PixelFormat format;
		ASSERT_TRUE(format.Set(test.depth, test.bitsPerPixel, test.red, test.green, test.blue,
			test.mostSignificantFirst)) << test.name;
		EXPECT_EQ(format.BytesPerPixel(), test.bitsPerPixel / 8) << test.name;
		// Two pixels, so that a wrong stride shows.
		const uint32 source[2] = {test.source, 0xff000000};
		uint8 converted[8];
		// The fill makes unwritten bytes show, since the second pixel must read as 0. Eight bytes
		// hold two pixels of the widest size tested.
		memset(converted, 0xaa, sizeof(converted));
		format.Convert(source, 2, converted);
		const int size = format.BytesPerPixel();
		EXPECT_EQ(ServerPixel(converted, size, test.mostSignificantFirst), test.expected)
			<< test.name;
		EXPECT_EQ(ServerPixel(converted + size, size, test.mostSignificantFirst), 0u)
			<< test.name;
	}
}

TEST(X11PixelFormatTest, OnlyTheBuffersOwnLayoutGoesUnconverted)
{
	X11PixelFormat format;
	ASSERT_TRUE(format.Set(24, 32, 0xff0000, 0xff00, 0xff, false));
	// A uint32 pixel already lies in this server's byte order only on a little-endian host; a
	// big-endian one has to convert.
	EXPECT_EQ(format.Native(), kLittleHost);
	ASSERT_TRUE(format.Set(24, 32, 0xff0000, 0xff00, 0xff, true));
	// Expected on either host, so a big-endian host converts even for a server of its own byte
	// order.
	EXPECT_FALSE(format.Native());
	ASSERT_TRUE(format.Set(24, 32, 0xff, 0xff00, 0xff0000, false));
	EXPECT_FALSE(format.Native());
	ASSERT_TRUE(format.Set(30, 32, 0x3ff00000, 0xffc00, 0x3ff, false));
	EXPECT_FALSE(format.Native());
	ASSERT_TRUE(format.Set(16, 16, 0xf800, 0x7e0, 0x1f, false));
	EXPECT_FALSE(format.Native());
}

TEST(X11PixelFormatTest, RefusesVisualsItCannotWrite)
{
	struct Case {
		const char* name;
		int depth;
		int bitsPerPixel;
		unsigned long red, green, blue;
	};
	// Each row has one thing wrong and is otherwise plausible. In the mask with a gap, red has
	// bits 12 to 15 and 20 to 23 but none between.
	const Case cases[] = {
		{"8 bits a pixel", 8, 8, 0x7, 0x38, 0xc0},
		{"24 bits a pixel", 24, 24, 0xff0000, 0xff00, 0xff},
		{"no red", 24, 32, 0, 0xff00, 0xff},
		{"a mask with a gap", 24, 32, 0xf0f000, 0xf00, 0xff},
		{"deeper than its pixel", 24, 16, 0xf800, 0x7e0, 0x1f},
	};
	for (const Case& test : cases) {
		X11PixelFormat format;
		EXPECT_FALSE(format.Set(test.depth, test.bitsPerPixel, test.red, test.green, test.blue,
			false)) << test.name;
	}
}

}  // namespace
