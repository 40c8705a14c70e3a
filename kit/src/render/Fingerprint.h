// SPDX-License-Identifier: MIT
// A 64-bit fingerprint of a sequence of values, built as they come: the
// drawing that made a tile of the window, told from the drawing that made
// the pixels the buffer holds there. Each value joins the state, which then
// goes through a full 64x64-bit product with a constant, its halves folded,
// so every bit reaches every later bit; different sequences give the same
// fingerprint by chance only, about once in 2^64.
#ifndef QB_RENDER_FINGERPRINT_H
#define QB_RENDER_FINGERPRINT_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <pixman.h>
#include <string.h>

namespace qb {
namespace render {

class Fingerprint {
public:
	explicit Fingerprint(uint64 seed = 0) : fValue(Mix(seed ^ kStart, kKeyB)) {}

	void Add(uint64 value) { fValue = Mix(fValue ^ value ^ kKeyA, kKeyB); }
	void AddBytes(const void* bytes, size_t length)
	{
		const char* at = static_cast<const char*>(bytes);
		Add(length);
		for (; length >= 8; at += 8, length -= 8) {
			uint64 word;
			memcpy(&word, at, 8);
			Add(word);
		}
		if (length > 0) {
			uint64 word = 0;
			memcpy(&word, at, length);
			Add(word);
		}
	}
	void AddPair(int32 a, int32 b) { Add((uint64)(uint32)a << 32 | (uint32)b); }
	void AddPoint(float x, float y)
	{
		uint32 bitsX;
		uint32 bitsY;
		memcpy(&bitsX, &x, sizeof(bitsX));
		memcpy(&bitsY, &y, sizeof(bitsY));
		Add((uint64)bitsX << 32 | bitsY);
	}
	void AddColor(rgb_color color)
	{
		Add((uint64)color.red << 24 | (uint64)color.green << 16 | (uint64)color.blue << 8
			| color.alpha);
	}
	void AddRegion(const pixman_region32_t& region)
	{
		int count;
		const pixman_box32_t* boxes
			= pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region), &count);
		Add((uint64)count);
		for (int i = 0; i < count; i++) {
			AddPair(boxes[i].x1, boxes[i].y1);
			AddPair(boxes[i].x2, boxes[i].y2);
		}
	}
	uint64 Value() const { return Mix(fValue ^ kKeyA, kKeyC); }

private:
	// The product of a and b, its halves folded together.
	static uint64 Mix(uint64 a, uint64 b)
	{
		const unsigned __int128 product = (unsigned __int128)a * b;
		return (uint64)product ^ (uint64)(product >> 64);
	}

	static const uint64 kStart = 0xf5d10f871d50750fULL;
	static const uint64 kKeyA = 0xdb3bdf606486a929ULL;
	static const uint64 kKeyB = 0xc22ae652fc34e72dULL;
	static const uint64 kKeyC = 0x9e3779b185ebca87ULL;

	uint64 fValue;
};

}  // namespace render
}  // namespace qb

#endif
