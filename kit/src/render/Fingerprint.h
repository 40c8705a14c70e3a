// SPDX-License-Identifier: MIT
// A 64-bit fingerprint of a sequence of values, built as they come: the
// drawing that made a tile of the window, told from the drawing that made
// the pixels the buffer holds there. Each value joins the state, which then
// goes through a full 64x64-bit product with a constant, its halves folded,
// so every bit reaches every later bit; different sequences give the same
// fingerprint by chance only, about once in 2^64.
#ifndef QB_RENDER_FINGERPRINT_H
#define QB_RENDER_FINGERPRINT_H

#include <SupportDefs.h>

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
