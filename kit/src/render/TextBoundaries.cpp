// SPDX-License-Identifier: MIT
#include "render/TextBoundaries.h"

#include "support/Utf8.h"

#include <hb.h>

namespace qb {
namespace render {

namespace {

// Finds grapheme cluster edges in UTF-8 by decoding forwards and asking, for each neighbouring
// pair of code points, whether the second joins the first. The backward search has no rules of its
// own: it steps back to a sure cluster start and runs the forward search from there. Word
// characters are decided separately, from the Unicode general category alone.
const uint32 kZeroWidthJoiner = 0x200d;

hb_unicode_general_category_t CategoryOf(uint32 codePoint)
{
	return hb_unicode_general_category(hb_unicode_funcs_get_default(), codePoint);
}

bool IsMark(uint32 codePoint)
{
	hb_unicode_general_category_t category = CategoryOf(codePoint);
	return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK
		|| category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK
		|| category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool IsEmojiModifier(uint32 codePoint)
{
	return codePoint >= 0x1f3fb && codePoint <= 0x1f3ff;
}

bool IsRegionalIndicator(uint32 codePoint)
{
	return codePoint >= 0x1f1e6 && codePoint <= 0x1f1ff;
}

// Whether the character after previous belongs to previous's cluster.
bool Extends(uint32 previous, uint32 next)
{
	if (previous == '\r' && next == '\n')
		return true;
	// Control characters stand alone, so a mark after a newline starts its own cluster. The CR LF
	// pair has to be tested before this.
	if (previous < 0x20 || next < 0x20)
		return false;
	return IsMark(next) || next == kZeroWidthJoiner || IsEmojiModifier(next)
		|| previous == kZeroWidthJoiner;
}

}  // namespace

int32 NextClusterBoundary(const char* text, int32 length, int32 offset)
{
	if (offset >= length)
		return length;
	const char* end = text + length;
	const char* cursor = text + (offset < 0 ? 0 : offset);
	uint32 previous = support::NextCodePoint(&cursor, end);
	// Flags are pairs of regional indicators.
	bool pairOpen = IsRegionalIndicator(previous);
	// next looks one character ahead; cursor takes its value only once that character joins, so it
	// stops at the cluster's end.
	while (cursor < end) {
		const char* next = cursor;
		uint32 codePoint = support::NextCodePoint(&next, end);
		bool joins = Extends(previous, codePoint);
		// The second indicator closes the pair, so four in a row give two flags, not one cluster.
		if (pairOpen && IsRegionalIndicator(codePoint)) {
			joins = true;
			pairOpen = false;
		} else if (!IsMark(codePoint)) {
			pairOpen = false;
		}
		if (!joins)
			break;
		previous = codePoint;
		cursor = next;
	}
	return int32(cursor - text);
}

int32 PreviousClusterBoundary(const char* text, int32 length, int32 offset)
{
	if (offset > length)
		offset = length;
	if (offset <= 0)
		return 0;
	// Clusters are found forwards from a character that starts one for sure:
	// a control character, or failing that the text's start.
	int32 start = offset;
	while (start > 0) {
		start = support::PreviousCodePointStart(text, start);
		// A newline is no sure start, as it may be the second half of CR LF. The cast keeps bytes
		// from 0x80 up from counting as negative, and so as controls, where char is signed.
		if ((uint8)text[start] < 0x20 && text[start] != '\n')
			break;
	}
	int32 boundary = start;
	// Keeps the last cluster start before offset. For "a\r\n" and offset 3 the walk back stops at
	// 1, the next boundary is 3, and the result is 1.
	for (int32 next = start; next < offset; next = NextClusterBoundary(text, length, next))
		boundary = next;
	return boundary;
}

bool IsWordCharacter(uint32 codePoint)
{
	if (codePoint == '_')
		return true;
	// Marks count, so a letter followed by a combining accent does not end the word.
	switch (CategoryOf(codePoint)) {
		case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
		case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
		case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
		case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
		case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
		case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
		case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
		case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER:
		case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
		case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
		case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
			return true;
		default:
			return false;
	}
}

}  // namespace render
}  // namespace qb
