// SPDX-License-Identifier: MIT
// The one UTF-8 decoder and encoder the kit, its backends and the line viewer
// share: every character survives the round trip, and every ill-formed
// sequence reads as U+FFFD one byte at a time, so any bytes are safe to walk.
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

using qb::support::EncodeUtf8;
using qb::support::kReplacementCharacter;
using qb::support::NextCodePoint;
using qb::support::Utf8SequenceLength;

size_t ExpectedLength(uint32 codePoint)
{
	return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

size_t SequenceLength(const std::string& bytes)
{
	const uint8* p = reinterpret_cast<const uint8*>(bytes.data());
	return Utf8SequenceLength(p, p + bytes.size());
}

std::vector<uint32> Decode(const std::string& bytes)
{
	std::vector<uint32> codePoints;
	const char* end = bytes.data() + bytes.size();
	for (const char* cursor = bytes.data(); cursor < end;)
		codePoints.push_back(NextCodePoint(&cursor, end));
	return codePoints;
}

TEST(Utf8Test, EveryCharacterSurvivesTheRoundTrip)
{
	for (uint32 codePoint = 0; codePoint <= 0x10ffff; codePoint++) {
		if (codePoint >= 0xd800 && codePoint <= 0xdfff)
			continue;
		char bytes[4];
		const size_t length = EncodeUtf8(codePoint, bytes);
		ASSERT_EQ(length, ExpectedLength(codePoint)) << std::hex << codePoint;
		const uint8* p = reinterpret_cast<const uint8*>(bytes);
		ASSERT_EQ(Utf8SequenceLength(p, p + length), length) << std::hex << codePoint;
		const char* cursor = bytes;
		ASSERT_EQ(NextCodePoint(&cursor, bytes + length), codePoint);
		ASSERT_EQ(cursor, bytes + length) << std::hex << codePoint;
	}
}

TEST(Utf8Test, SurrogatesAndValuesPastTheLastCharacterAreNotEncoded)
{
	char bytes[4];
	for (uint32 codePoint : {0xd800u, 0xdbffu, 0xdc00u, 0xdfffu, 0x110000u, 0xffffffffu})
		EXPECT_EQ(EncodeUtf8(codePoint, bytes), 0u) << std::hex << codePoint;
}

TEST(Utf8Test, IllFormedSequencesReadAsOneReplacementPerByteInTurn)
{
	struct Case {
		const char* what;
		std::string bytes;
	};
	const Case cases[] = {
		{"a lone continuation byte", "\x80"},
		{"the last continuation byte", "\xbf"},
		{"an overlong NUL", "\xc0\x80"},
		{"an overlong two-byte form", "\xc1\xbf"},
		{"an overlong three-byte form", "\xe0\x9f\xbf"},
		{"a surrogate", "\xed\xa0\x80"},
		{"an overlong four-byte form", "\xf0\x8f\xbf\xbf"},
		{"a value past U+10FFFF", "\xf4\x90\x80\x80"},
		{"a lead that starts nothing", "\xf5\x80\x80\x80"},
		{"a byte UTF-8 never uses", "\xff"},
		{"a sequence cut by the end", "\xe2\x82"},
		{"a four-byte sequence cut by the end", "\xf0\x9f\x98"},
		{"a lead followed by no continuation", "\xe2\x41"},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(SequenceLength(test.bytes), 0u) << test.what;
		std::vector<uint32> decoded = Decode(test.bytes);
		// Each byte that follows the bad lead is read again on its own: ASCII
		// comes through, the rest are replacements of their own.
		ASSERT_FALSE(decoded.empty()) << test.what;
		EXPECT_EQ(decoded[0], kReplacementCharacter) << test.what;
		for (size_t i = 1; i < test.bytes.size(); i++) {
			uint8 byte = uint8(test.bytes[i]);
			EXPECT_EQ(decoded[i], byte < 0x80 ? byte : kReplacementCharacter) << test.what;
		}
		EXPECT_EQ(decoded.size(), test.bytes.size()) << test.what;
	}
}

TEST(Utf8Test, ABadSequenceCostsOnlyItsOwnByte)
{
	// ASCII, a euro sign, a stray byte, a four-byte emoji, then a cut sequence.
	EXPECT_EQ(Decode("a\xe2\x82\xac\xff\xf0\x9f\x98\x80\xe2\x82"),
		(std::vector<uint32>{'a', 0x20ac, kReplacementCharacter, 0x1f600, kReplacementCharacter,
			kReplacementCharacter}));
}

}  // namespace
