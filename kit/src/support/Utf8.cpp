#include "support/Utf8.h"

namespace qb {
namespace utf8 {

uint32 Decode(const char** cursor, const char* end)
{
	const uint8* p = reinterpret_cast<const uint8*>(*cursor);
	const uint8* stop = reinterpret_cast<const uint8*>(end);
	uint8 lead = p[0];
	int32 length;
	uint32 codePoint;
	if (lead < 0x80) {
		*cursor += 1;
		return lead;
	} else if ((lead & 0xe0) == 0xc0) {
		length = 2;
		codePoint = lead & 0x1f;
	} else if ((lead & 0xf0) == 0xe0) {
		length = 3;
		codePoint = lead & 0x0f;
	} else if ((lead & 0xf8) == 0xf0) {
		length = 4;
		codePoint = lead & 0x07;
	} else {
		*cursor += 1;
		return kReplacementCharacter;
	}
	if (stop - p < length) {
		*cursor += 1;
		return kReplacementCharacter;
	}
	for (int32 i = 1; i < length; i++) {
		if ((p[i] & 0xc0) != 0x80) {
			*cursor += 1;
			return kReplacementCharacter;
		}
		codePoint = codePoint << 6 | (p[i] & 0x3f);
	}
	static const uint32 kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
	if (codePoint < kSmallest[length] || codePoint > 0x10ffff
		|| (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
		*cursor += 1;
		return kReplacementCharacter;
	}
	*cursor += length;
	return codePoint;
}

int32 PreviousStart(const char* text, int32 offset)
{
	if (offset <= 0)
		return 0;
	// A stray continuation byte stands alone, as Decode reads it.
	int32 start = offset - 1;
	for (int32 back = 0; back < 3 && start > 0 && !StartsCodePoint(text[start]); back++)
		start--;
	const char* cursor = text + start;
	Decode(&cursor, text + offset);
	return cursor == text + offset ? start : offset - 1;
}

int32 SnapToStart(const char* text, int32 length, int32 offset)
{
	if (offset <= 0)
		return 0;
	if (offset >= length)
		return length;
	int32 lead = offset;
	for (int32 back = 0; back < 3 && lead > 0 && !StartsCodePoint(text[lead]); back++)
		lead--;
	const char* cursor = text + lead;
	Decode(&cursor, text + length);
	// Inside a well-formed sequence: its start; a stray byte is its own.
	return cursor - text > offset ? lead : offset;
}

uint32 CodePointAt(const char* text, int32 length, int32 offset)
{
	if (offset < 0 || offset >= length)
		return kReplacementCharacter;
	const char* cursor = text + offset;
	return Decode(&cursor, text + length);
}

}  // namespace utf8
}  // namespace qb
