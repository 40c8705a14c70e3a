// SPDX-License-Identifier: MIT
#include "support/Utf8.h"

namespace qb {
namespace support {

int32 PreviousCodePointStart(const char* text, int32 offset)
{
	if (offset <= 0)
		return 0;
	// A stray continuation byte stands alone, as NextCodePoint reads it.
	int32 start = offset - 1;
	for (int32 back = 0; back < 3 && start > 0 && !StartsCodePoint(text[start]); back++)
		start--;
	const char* cursor = text + start;
	NextCodePoint(&cursor, text + offset);
	return cursor == text + offset ? start : offset - 1;
}

int32 SnapToCodePointStart(const char* text, int32 length, int32 offset)
{
	if (offset <= 0)
		return 0;
	if (offset >= length)
		return length;
	int32 lead = offset;
	for (int32 back = 0; back < 3 && lead > 0 && !StartsCodePoint(text[lead]); back++)
		lead--;
	const char* cursor = text + lead;
	NextCodePoint(&cursor, text + length);
	// Inside a well-formed sequence: its start; a stray byte is its own.
	return cursor - text > offset ? lead : offset;
}

uint32 CodePointAt(const char* text, int32 length, int32 offset)
{
	if (offset < 0 || offset >= length)
		return kReplacementCharacter;
	const char* cursor = text + offset;
	return NextCodePoint(&cursor, text + length);
}

}  // namespace support
}  // namespace qb
