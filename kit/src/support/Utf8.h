// SPDX-License-Identifier: MIT
// UTF-8 as the kit and its programs read and write it: only well-formed
// sequences count (no overlong forms, no surrogates, nothing past U+10FFFF),
// so any bytes are safe to walk. Inline, as text is walked a character at a
// time on the drawing path.
#ifndef QB_SUPPORT_UTF8_H
#define QB_SUPPORT_UTF8_H

#include <SupportDefs.h>

#include <stddef.h>

namespace qb {
namespace support {

const uint32 kReplacementCharacter = 0xfffd;

// The length of the well-formed sequence at p, which lies before end; 0 when
// the bytes there are none, or are cut short by end.
inline size_t Utf8SequenceLength(const uint8* p, const uint8* end)
{
	const uint8 lead = p[0];
	if (lead < 0x80)
		return 1;
	size_t length;
	uint8 low = 0x80;
	uint8 high = 0xbf;
	if (lead >= 0xc2 && lead <= 0xdf) {
		length = 2;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3;
		// No overlong forms, no surrogates.
		if (lead == 0xe0)
			low = 0xa0;
		else if (lead == 0xed)
			high = 0x9f;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4;
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;
	} else {
		return 0;
	}
	if (size_t(end - p) < length || p[1] < low || p[1] > high)
		return 0;
	for (size_t i = 2; i < length; i++) {
		if ((p[i] & 0xc0) != 0x80)
			return 0;
	}
	return length;
}

// Decodes the code point at *cursor, which lies before end, and moves past
// it. Bytes that are not a well-formed sequence give U+FFFD and move one byte.
inline uint32 NextCodePoint(const char** cursor, const char* end)
{
	const uint8* p = reinterpret_cast<const uint8*>(*cursor);
	if (p[0] < 0x80) {
		*cursor += 1;
		return p[0];
	}
	const size_t length = Utf8SequenceLength(p, reinterpret_cast<const uint8*>(end));
	if (length == 0) {
		*cursor += 1;
		return kReplacementCharacter;
	}
	// The lead keeps 5, 4 or 3 bits for sequences of 2, 3 or 4 bytes.
	uint32 codePoint = p[0] & (0xff >> (length + 1));
	for (size_t i = 1; i < length; i++)
		codePoint = codePoint << 6 | (p[i] & 0x3f);
	*cursor += length;
	return codePoint;
}

// Writes codePoint as UTF-8 to out (room for 4 bytes, no NUL added) and
// returns the bytes written: 0 for a surrogate or a value past U+10FFFF.
inline size_t EncodeUtf8(uint32 codePoint, char* out)
{
	if (codePoint < 0x80) {
		out[0] = char(codePoint);
		return 1;
	}
	if (codePoint < 0x800) {
		out[0] = char(0xc0 | codePoint >> 6);
		out[1] = char(0x80 | (codePoint & 0x3f));
		return 2;
	}
	if ((codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
		return 0;
	if (codePoint < 0x10000) {
		out[0] = char(0xe0 | codePoint >> 12);
		out[1] = char(0x80 | (codePoint >> 6 & 0x3f));
		out[2] = char(0x80 | (codePoint & 0x3f));
		return 3;
	}
	out[0] = char(0xf0 | codePoint >> 18);
	out[1] = char(0x80 | (codePoint >> 12 & 0x3f));
	out[2] = char(0x80 | (codePoint >> 6 & 0x3f));
	out[3] = char(0x80 | (codePoint & 0x3f));
	return 4;
}

// Whether byte can start a code point (it is no continuation byte).
inline bool StartsCodePoint(char byte)
{
	return (uint8(byte) & 0xc0) != 0x80;
}

// The start of the code point that ends at offset: offset itself at 0,
// otherwise one to four bytes back.
int32 PreviousCodePointStart(const char* text, int32 offset);

// offset moved back to the start of the code point it falls in, within 0 ... length.
int32 SnapToCodePointStart(const char* text, int32 length, int32 offset);

// The code point starting at offset, U+FFFD past the end.
uint32 CodePointAt(const char* text, int32 length, int32 offset);

}  // namespace support
}  // namespace qb

#endif
