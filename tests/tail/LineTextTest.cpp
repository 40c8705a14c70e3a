// SPDX-License-Identifier: MIT
// What rows show of a line, how lines are cut from blocks, and which lines
// are tinted.
#include "LineSplitter.h"
#include "LineText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tail::Level;

// Checks the text a row shows, the level a line is given and the cutting of blocks into lines,
// mostly through tables of raw input and expected result. The constant is the UTF-8 form of
// U+FFFD, the replacement character, which stands in expected text for bad bytes and control
// characters. The splitter tests go through a helper that feeds blocks in order and collects the
// lines handed out.
const std::string kFffd = "\xef\xbf\xbd";

TEST(TailDisplayText, RepairsUtf8ExpandsTabsAndShowsControls)
{
	struct Case {
		std::string raw;
		std::string shown;
	};
	// Tab stops are eight columns apart: after one character a tab becomes seven spaces, after
	// eight characters it becomes eight. Malformed UTF-8 gives one replacement character for each
	// bad byte, so the four bytes of the too high case give four.
	const Case cases[] = {
		{"plain", "plain"},
		{"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
		{"a\tb", "a       b"},
		{"12345678\tx", "12345678        x"},
		// Columns count characters, not bytes.
		{"\xc3\xa9\tx", "\xc3\xa9       x"},
		{"bad \xff byte", "bad " + kFffd + " byte"},
		{"lone \x80 continuation", "lone " + kFffd + " continuation"},
		{"cut \xe6\x97", "cut " + kFffd + kFffd},
		{"overlong \xc0\xaf", "overlong " + kFffd + kFffd},
		{"surrogate \xed\xa0\x80", "surrogate " + kFffd + kFffd + kFffd},
		{"too high \xf4\x90\x80\x80", "too high " + kFffd + kFffd + kFffd + kFffd},
		{std::string("nul\0here", 8), "nul" + kFffd + "here"},
		// Escape sequences go; the other controls show.
		{"bell\x07 esc\x1b[0m del\x7f", "bell" + kFffd + " esc del" + kFffd},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.raw);
		EXPECT_EQ(tail::DisplayText(test.raw.data(), test.raw.size()), test.shown);
	}
}

TEST(TailDisplayText, CutsLongLinesWithAMarkAndNeverInsideACharacter)
{
	// The mark counts the bytes of the raw line, not of what is left after the cut.
	const std::string mark = " \xe2\x80\xa6 (5000 bytes)";
	std::string ascii(5000, 'a');
	EXPECT_EQ(tail::DisplayText(ascii.data(), ascii.size()), std::string(4096, 'a') + mark);

	// A three-byte character straddles the limit: it is left out whole.
	std::string straddling = std::string(4095, 'a') + "\xe6\x97\xa5" + std::string(902, 'b');
	// 4095 + 3 + 902 makes 5000, so the same mark fits. The character would take bytes 4096 to
	// 4098, past the limit of 4096.
	ASSERT_EQ(straddling.size(), 5000u);
	EXPECT_EQ(tail::DisplayText(straddling.data(), straddling.size()),
		std::string(4095, 'a') + mark);

	// A line of exactly the limit is whole and gets no mark.
	std::string exact(4096, 'a');
	EXPECT_EQ(tail::DisplayText(exact.data(), exact.size()), exact);
}

TEST(TailLevel, FindsTheUsualMarksOfErrorsAndWarnings)
{
	struct Case {
		const char* line;
		Level level;
	};
	// The number in angle brackets is a syslog priority, whose low three bits are the severity: 11
	// is 8 + 3, so it counts as an error just as 3 does. Lower-case words need a setting, as in
	// level=error, or a colon after them; a bare "error" in a sentence stays normal.
	const Case cases[] = {
		{"2026-12-22 10:00:00 ERROR connection refused", Level::kError},
		{"[FATAL] out of memory", Level::kError},
		{"E CRITICAL: disk", Level::kError},
		{"main.c:3:5: error: expected ';'", Level::kError},
		{"ts=1 level=error msg=boom", Level::kError},
		{"ts=1 Level=\"ERROR\" msg=boom", Level::kError},
		{"severity=fatal", Level::kError},
		{"<3>kernel: oops", Level::kError},
		{"<11>app: failed", Level::kError},
		{"WARN low disk", Level::kWarning},
		{"[WARNING] deprecated", Level::kWarning},
		{"main.c:9:1: warning: unused variable", Level::kWarning},
		{"level=warn slow request", Level::kWarning},
		{"lvl=warning", Level::kWarning},
		{"<4>kernel: note", Level::kWarning},
		// A warning and an error in one line: the error wins.
		{"WARN then ERROR", Level::kError},
		{"all is well", Level::kNormal},
		{"TERROR and ERRORS and WARNINGS are other words", Level::kNormal},
		{"no error here, just words", Level::kNormal},
		{"level=info errors=0", Level::kNormal},
		{"<6>kernel: info", Level::kNormal},
		{"<999>not a priority", Level::kNormal},
		{"<", Level::kNormal},
		{"", Level::kNormal},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.line);
		EXPECT_EQ(tail::LevelOf(test.line, strlen(test.line)), test.level);
	}
}

// Feeds the blocks to one splitter, so a line may begin in one and end in another. With finish
// false, text after the last newline stays inside the splitter and is missing from the result.
std::vector<std::string> Split(const std::vector<std::string>& blocks, bool finish = true)
{
	tail::LineSplitter splitter;
	std::vector<std::string> lines;
	auto sink = [&](const char* text, size_t length, bool) { lines.emplace_back(text, length); };
	for (const std::string& block : blocks)
		splitter.Feed(block.data(), block.size(), sink);
	if (finish)
		splitter.Finish(sink);
	return lines;
}

TEST(TailLineSplitter, CutsLinesAcrossBlocks)
{
	typedef std::vector<std::string> Lines;
	EXPECT_EQ(Split({"a\nb\n"}), (Lines{"a", "b"}));
	EXPECT_EQ(Split({"first ha", "lf\nsec", "ond\n"}), (Lines{"first half", "second"}));
	// The carriage return before a newline goes too, so a block holding just the pair is an empty
	// line.
	EXPECT_EQ(Split({"crlf\r\n", "\r\n"}), (Lines{"crlf", ""}));
	EXPECT_EQ(Split({"\n\n"}), (Lines{"", ""}));
	EXPECT_EQ(Split({"no newline at the end"}), (Lines{"no newline at the end"}));
	EXPECT_EQ(Split({"kept for later"}, false), Lines{});
	EXPECT_EQ(Split({std::string("a\0b\n", 4)}), Lines{std::string("a\0b", 3)});
}

TEST(TailLineSplitter, KeepsAtMostAMebibyteOfALine)
{
	const size_t huge = tail::kMaxLineBytes + 12345;
	std::string big(huge, 'z');
	// In one block, and in many small ones.
	for (size_t blockSize : {huge + 1, size_t(65536)}) {
		SCOPED_TRACE(blockSize);
		std::string input = big + "\nnext\n";
		std::vector<std::string> blocks;
		for (size_t at = 0; at < input.size(); at += blockSize)
			blocks.push_back(input.substr(at, blockSize));
		std::vector<std::string> lines = Split(blocks);
		// The bytes past the limit are dropped, not handed out as another line, and cutting
		// resumes after the newline.
		ASSERT_EQ(lines.size(), 2u);
		EXPECT_EQ(lines[0].size(), tail::kMaxLineBytes);
		EXPECT_EQ(lines[1], "next");
	}
}

}  // namespace
