// SPDX-License-Identifier: MIT
// Where editing may cut text: whole UTF-8 characters, grapheme clusters and
// words, on well-formed text and on any bytes.
#include "render/Render.h"
#include "render/TextBoundaries.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

using qb::render::NextClusterBoundary;
using qb::render::PreviousClusterBoundary;

// Every cluster boundary after 0, found forwards.
std::vector<int32> BoundariesForwards(const std::string& text)
{
	// Holds byte offsets. The loop ends only because each step from inside the text has to land
	// further on, so a step that stayed put would hang here. Empty text gives an empty list.
	std::vector<int32> boundaries;
	int32 length = (int32)text.size();
	for (int32 offset = 0; offset < length;) {
		offset = NextClusterBoundary(text.data(), length, offset);
		boundaries.push_back(offset);
	}
	return boundaries;
}

// The same found backwards from the end, in ascending order.
std::vector<int32> BoundariesBackwards(const std::string& text)
{
	std::vector<int32> boundaries;
	int32 length = (int32)text.size();
	// Begins by recording the end itself and stops on reaching 0 without recording it, so the
	// result covers the same offsets as the forward walk and the two can be compared directly.
	for (int32 offset = length; offset > 0;) {
		boundaries.insert(boundaries.begin(), offset);
		offset = PreviousClusterBoundary(text.data(), length, offset);
	}
	return boundaries;
}

TEST(TextBoundariesTest, ClustersHoldABaseWithWhatBelongsToIt)
{
	// The boundaries are byte offsets, leaving out 0 and including the length. In "ae" with two
	// marks and z, a ends at 1, e and its two 2-byte marks end at 1 + 1 + 2 + 2 = 6, and z ends at
	// 7.
	struct Case {
		const char* name;
		std::string text;
		std::vector<int32> boundaries;
	} cases[] = {
		{"ASCII", "abc", {1, 2, 3}},
		{"two-byte letters", "\xc3\xa4\xc3\xb6", {2, 4}},
		{"a base with two combining marks", "ae\xcc\x81\xcc\xa3z", {1, 6, 7}},
		{"a Devanagari consonant with virama, then one with a vowel sign",
			"\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87", {6, 12}},
		{"an emoji with a skin tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd!", {8, 9}},
		{"a sequence joined by ZWJ", "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb", {11}},
		{"two flags, each a pair of regional indicators",
			"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", {8, 16}},
		{"CR LF is one", "a\r\nb", {1, 3, 4}},
		{"a mark after a control character stands alone", "\t\xcc\x81", {1, 3}},
		{"a cut sequence is one byte each", "a\xe2\x82", {1, 2, 3}},
		{"stray continuation bytes are one byte each", "\x80\x80z", {1, 2, 3}},
		{"Chinese", "\xe4\xbd\xa0\xe5\xa5\xbd", {3, 6}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Both directions must give one list, or the cursor would stop at different places going
		// left and going right.
		EXPECT_EQ(BoundariesForwards(c.text), c.boundaries);
		EXPECT_EQ(BoundariesBackwards(c.text), c.boundaries);
	}
}

TEST(TextBoundariesTest, StepsStayWithinTheText)
{
	const char text[] = "ab";
	// Offsets outside the text count as its nearest end: 5 acts as 2 and stays at the end, -3 acts
	// as 0 and steps to 1, and 9 below acts as 2 and steps back to 1.
	EXPECT_EQ(NextClusterBoundary(text, 2, 2), 2);
	EXPECT_EQ(NextClusterBoundary(text, 2, 5), 2);
	EXPECT_EQ(NextClusterBoundary(text, 2, -3), 1);
	EXPECT_EQ(PreviousClusterBoundary(text, 2, 0), 0);
	EXPECT_EQ(PreviousClusterBoundary(text, 2, 9), 1);
	EXPECT_EQ(NextClusterBoundary("", 0, 0), 0);
	EXPECT_EQ(PreviousClusterBoundary("", 0, 0), 0);
}

TEST(TextBoundariesTest, WordsAreLettersDigitsMarksAndTheUnderscore)
{
	struct Case {
		uint32 codePoint;
		bool word;
	} cases[] = {
		{'a', true}, {'Z', true}, {'7', true}, {'_', true}, {0xe9, true},
		{0x0915, true},  // Devanagari ka
		{0x094d, true},  // virama
		{0x0645, true},  // Arabic meem
		{0x4f60, true},  // a Han ideograph
		{' ', false}, {',', false}, {'-', false}, {0x3001, false},  // ideographic comma
		{0x1f600, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.codePoint);
		EXPECT_EQ(qb::render::IsWordCharacter(c.codePoint), c.word);
	}
}

TEST(TextBoundariesTest, OffsetsSnapToTheStartOfTheirCharacter)
{
	// The characters start at bytes 0, 1, 3, 6 and 7 and the length is 8. Offset 5 is the last
	// byte of the euro and snaps back to 3, while 99 is held to 8.
	const std::string text = "a\xc3\xa9\xe2\x82\xac\x80z";  // a, e-acute, euro, a stray byte, z
	const int32 length = (int32)text.size();
	struct Case {
		int32 offset;
		int32 snapped;
	} cases[] = {
		{-1, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 7}, {8, 8}, {99, 8},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.offset);
		EXPECT_EQ(qb::support::SnapToCodePointStart(text.data(), length, c.offset), c.snapped);
	}
	// No length is passed, since the step only looks at bytes before the offset. From 6 it crosses
	// the three bytes of the euro to 3, and from 7 it crosses the stray byte alone.
	EXPECT_EQ(qb::support::PreviousCodePointStart(text.data(), 6), 3);
	EXPECT_EQ(qb::support::PreviousCodePointStart(text.data(), 7), 6);
	EXPECT_EQ(qb::support::PreviousCodePointStart(text.data(), 0), 0);
	EXPECT_EQ(qb::support::CodePointAt(text.data(), length, 3), 0x20acu);
	EXPECT_EQ(qb::support::CodePointAt(text.data(), length, 6), qb::support::kReplacementCharacter);
}

TEST(TextBoundariesTest, PrefixWidthsAreTheWidthsOfThePrefixes)
{
	qb::render::FontFace* face = qb::render::FindFace("DejaVu Sans", "Book", 11);
	ASSERT_NE(face, nullptr);
	for (const char* text : {"plain text", "\xe4\xbd\xa0\xe5\xa5\xbd", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
			 "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87"}) {
		SCOPED_TRACE(text);
		const int32 length = (int32)strlen(text);
		// Starts with the empty prefix, so the first width is the one the last is compared with at
		// the end.
		std::vector<int32> offsets = {0};
		for (int32 offset : BoundariesForwards(text))
			offsets.push_back(offset);
		std::vector<float> widths(offsets.size());
		qb::render::PrefixWidths(face, text, length, offsets.data(), (int32)offsets.size(),
			widths.data());
		// Each prefix is measured again as a string of its own. Adding up letter widths would not
		// do for the Arabic and Devanagari texts, where a letter's shape depends on its
		// neighbours.
		for (size_t i = 0; i < offsets.size(); i++)
			EXPECT_FLOAT_EQ(widths[i], qb::render::StringWidth(face, text, offsets[i])) << i;
		// Widths that were all zero would satisfy a comparison between two equally broken
		// measurements, so the whole text must also be wider than nothing.
		EXPECT_GT(widths.back(), widths.front());
	}
}

}  // namespace
