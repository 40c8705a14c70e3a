// UTF-8 as the kit's text is held: decoding one code point at a time and
// finding where code points start, safe on any bytes.
#ifndef QB_SUPPORT_UTF8_H
#define QB_SUPPORT_UTF8_H

#include <SupportDefs.h>

namespace qb {
namespace utf8 {

const uint32 kReplacementCharacter = 0xfffd;

// Decodes the code point at *cursor and moves past it. A malformed or cut
// sequence gives U+FFFD and moves one byte.
uint32 Decode(const char** cursor, const char* end);

// Whether byte can start a code point (it is no continuation byte).
inline bool StartsCodePoint(char byte)
{
	return ((uint8)byte & 0xc0) != 0x80;
}

// The start of the code point that ends at offset: offset itself at 0,
// otherwise one to four bytes back.
int32 PreviousStart(const char* text, int32 offset);

// offset moved back to the start of the code point it falls in, within 0 ... length.
int32 SnapToStart(const char* text, int32 length, int32 offset);

// The code point starting at offset, U+FFFD past the end.
uint32 CodePointAt(const char* text, int32 length, int32 offset);

}  // namespace utf8
}  // namespace qb

#endif
