// SPDX-License-Identifier: MIT
// The splitter alone: where lines end, which carriage returns go, how long
// lines are cut, and that the blocks a stream comes in never change its lines.
#include "LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Piece {
	std::string text;
	bool cut;
	bool operator==(const Piece& other) const { return text == other.text && cut == other.cut; }
};

std::ostream& operator<<(std::ostream& out, const Piece& piece)
{
	return out << '"' << piece.text << '"' << (piece.cut ? " cut" : "");
}

typedef std::vector<Piece> Pieces;

// The stream fed in blocks of blockSize bytes (0: all at once), then finished.
Pieces Split(const std::string& stream, size_t limit, size_t blockSize)
{
	tail::LineSplitter splitter(limit);
	Pieces pieces;
	auto sink = [&](const char* text, size_t length, bool cut) {
		pieces.push_back(Piece{std::string(text, length), cut});
	};
	const size_t step = blockSize == 0 ? stream.size() : blockSize;
	for (size_t at = 0; at < stream.size(); at += step)
		splitter.Feed(stream.data() + at, std::min(step, stream.size() - at), sink);
	splitter.Finish(sink);
	return pieces;
}

TEST(TailSplitter, CutsLinesTheSameWayHoweverTheStreamIsBlocked)
{
	struct Case {
		const char* name;
		std::string stream;
		Pieces lines;
	};
	// A limit of 4 bytes, so every rule about long lines shows on short input.
	const Case cases[] = {
		{"plain lines", "ab\ncd\n", {{"ab", false}, {"cd", false}}},
		{"empty lines", "\n\r\n\n", {{"", false}, {"", false}, {"", false}}},
		{"the carriage return before a newline goes", "ab\r\ncd\r\n", {{"ab", false}, {"cd", false}}},
		{"only that one", "ab\r\r\n\rcd\n", {{"ab\r", false}, {"\rcd", false}}},
		{"an unterminated last line", "ab\ncd", {{"ab", false}, {"cd", false}}},
		{"keeps its carriage return", "one\n\r", {{"one", false}, {"\r", false}}},
		{"a line at the limit", "abcd\nef\n", {{"abcd", false}, {"ef", false}}},
		{"at the limit with its carriage return", "abcd\r\nef\n", {{"abcd", false}, {"ef", false}}},
		{"one byte over", "abcde\nef\n", {{"abcd", true}, {"ef", false}}},
		{"a carriage return past the limit is content", "abcd\rx\nef\n",
			{{"abcd", true}, {"ef", false}}},
		{"a carriage return at the cut stays", "abc\rxyz\nef\n", {{"abc\r", true}, {"ef", false}}},
		{"an endless line still comes out", "abcdefghijklmnop", {{"abcd", true}}},
		{"an unterminated line one over", "abcd\r", {{"abcd", true}}},
		{"a long line then more", "abcdefghij\nk\n", {{"abcd", true}, {"k", false}}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		for (size_t block = 0; block <= test.stream.size(); block++) {
			SCOPED_TRACE("block " + std::to_string(block));
			EXPECT_EQ(Split(test.stream, 4, block), test.lines);
		}
	}
}

TEST(TailSplitter, AtItsRealLimitACarriageReturnAtTheCutIsKeptWhereverTheReadsFall)
{
	// The line's byte just below the limit is a carriage return that no newline follows.
	std::string line(tail::kMaxLineBytes + 100, 'x');
	line[tail::kMaxLineBytes - 1] = '\r';
	const std::string stream = line + "\nnext\n";
	const Pieces expected = {{line.substr(0, tail::kMaxLineBytes), true}, {"next", false}};
	for (size_t block : {size_t(0), size_t(256 * 1024), size_t(4096), size_t(tail::kMaxLineBytes - 1)}) {
		SCOPED_TRACE(block);
		EXPECT_EQ(Split(stream, tail::kMaxLineBytes, block), expected);
	}
}

TEST(TailSplitter, PartialIsTheLineSoFar)
{
	tail::LineSplitter splitter(4);
	auto ignore = [](const char*, size_t, bool) {};
	splitter.Feed("ab\ncd", 5, ignore);
	EXPECT_EQ(splitter.Partial(), "cd");
	splitter.Feed("e", 1, ignore);
	EXPECT_EQ(splitter.Partial(), "cde");
	// Cut and handed out: what is left of it is dropped, nothing is partial.
	splitter.Feed("fgh", 3, ignore);
	EXPECT_EQ(splitter.Partial(), "");
	splitter.Feed("\nx", 2, ignore);
	EXPECT_EQ(splitter.Partial(), "x");
}

}  // namespace
