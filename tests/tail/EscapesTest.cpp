// SPDX-License-Identifier: MIT
// Escape sequences in lines: the text and colour runs a row gets from them,
// what is removed, and lines that end inside one or hold a malformed one.
#include "Escapes.h"
#include "LineSplitter.h"
#include "LineText.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace {

const std::string kFffd = "\xef\xbf\xbd";

std::string DescribeStyle(const tail::TextStyle& style)
{
	std::string text;
	auto add = [&](const std::string& word) { text += (text.empty() ? "" : " ") + word; };
	char colour[16];
	if (style.foreground != tail::kDefaultColour) {
		snprintf(colour, sizeof(colour), "fg=%06x", unsigned(style.foreground));
		add(colour);
	}
	if (style.background != tail::kDefaultColour) {
		snprintf(colour, sizeof(colour), "bg=%06x", unsigned(style.background));
		add(colour);
	}
	const struct {
		uint8 attribute;
		const char* word;
	} attributes[] = {{tail::kBold, "bold"}, {tail::kFaint, "faint"}, {tail::kItalic, "italic"},
		{tail::kUnderline, "under"}, {tail::kInverse, "inverse"}};
	for (const auto& attribute : attributes) {
		if (style.attributes & attribute.attribute)
			add(attribute.word);
	}
	return "{" + text + "}";
}

// The shown text with each run's style written in braces where it starts.
std::string Rendered(const std::string& raw)
{
	tail::StyleRuns runs;
	const std::string shown = tail::DisplayText(raw.data(), raw.size(), false, SIZE_MAX, &runs);
	std::string text;
	size_t at = 0;
	for (const tail::StyleRun& run : runs) {
		EXPECT_GE(run.start, at);
		text += shown.substr(at, run.start - at) + DescribeStyle(run.style);
		at = run.start;
	}
	return text + shown.substr(at);
}

struct Case {
	const char* name;
	std::string raw;
	std::string rendered;
};

const Case kCases[] = {
	{"plain", "plain text", "plain text"},
	{"grep's match", "a \x1b[01;31m\x1b[Kred\x1b[m\x1b[K b", "a {fg=cc0000 bold}red{} b"},
	{"16 colours", "\x1b[32;44mx", "{fg=4e9a06 bg=3465a4}x"},
	{"bright colours", "\x1b[91mx\x1b[102my", "{fg=ef2929}x{fg=ef2929 bg=8ae234}y"},
	{"256: system", "\x1b[38;5;9mx", "{fg=ef2929}x"},
	{"256: cube", "\x1b[38;5;196mx\x1b[38;5;21my", "{fg=ff0000}x{fg=0000ff}y"},
	{"256: greys", "\x1b[48;5;232mx\x1b[48;5;244my", "{bg=080808}x{bg=808080}y"},
	{"24-bit", "\x1b[38;2;1;2;3;48;2;255;255;0mx", "{fg=010203 bg=ffff00}x"},
	{"24-bit with colons", "\x1b[38:2::10:20:30mx\x1b[38:2:1:2:3my", "{fg=0a141e}x{fg=010203}y"},
	{"256 with colons", "\x1b[38:5:196;1mx", "{fg=ff0000 bold}x"},
	{"attributes and their ends", "\x1b[1;2;3;4;7mx\x1b[22;23;24;27my",
		"{bold faint italic under inverse}x{}y"},
	{"bold ends with faint", "\x1b[1mx\x1b[2my\x1b[22mz", "{bold}x{bold faint}y{}z"},
	{"underline kinds", "\x1b[4:3mx\x1b[4:0my\x1b[21mz", "{under}x{}y{under}z"},
	{"resets", "\x1b[31mx\x1b[0my\x1b[31mz\x1b[mw", "{fg=cc0000}x{}y{fg=cc0000}z{}w"},
	{"default colours", "\x1b[31;42mx\x1b[39my\x1b[49mz", "{fg=cc0000 bg=4e9a06}x{bg=4e9a06}y{}z"},
	{"the same style again", "\x1b[31mx\x1b[31my", "{fg=cc0000}xy"},
	{"a style for no text", "x\x1b[31m\x1b[0my", "xy"},
	{"unknown codes", "\x1b[5;8;9;53;31mx", "{fg=cc0000}x"},
	{"underline colour", "\x1b[58;5;9;31mx\x1b[58:2::1:2:3;32my", "{fg=cc0000}x{fg=4e9a06}y"},
	{"a palette index too high", "\x1b[38;5;300mx", "x"},
	{"a colour cut short", "\x1b[38;2;1;2mx\x1b[48;5my\x1b[38mz", "xyz"},
	{"a huge number", "\x1b[99999999999999999999;31mx", "{fg=cc0000}x"},
	{"tabs count what shows", "a\x1b[31m\tb", "a{fg=cc0000}       b"},
	{"cursor movement", "a\x1b[2Kb\x1b[1;1Hc\x1b[?25ld", "abcd"},
	{"OSC title, BEL", "\x1b]0;the title\x07x", "x"},
	{"OSC hyperlink, ST", "\x1b]8;;http://example.com\x1b\\link\x1b]8;;\x1b\\ after",
		"link after"},
	{"DCS, SOS, PM, APC", "\x1bP1$r\x1b\\a\x1bXs\x1b\\b\x1b^p\x1b\\c\x1b_a\x1b\\d", "abcd"},
	{"two-byte escapes", "\x1b(Bx\x1b" "7y\x1b" "8\x1b=z\x1bM", "xyz"},
	{"an SGR with private marks is no colour", "\x1b[>4;2mx\x1b[?1mz", "xz"},
	{"an SGR with an intermediate is no colour", "\x1b[1 mx", "x"},
	{"a control byte inside a CSI", "\x1b[3\x07x", kFffd + "x"},
	{"UTF-8 inside a CSI", "\x1b[1;3\xc3\xa9x", "\xc3\xa9x"},
	{"an ESC inside an OSC", "\x1b]0;title\x1b[31mx", "{fg=cc0000}x"},
	{"ESC ESC", "\x1b\x1b[31mx", "{fg=cc0000}x"},
	{"ESC before a control", "a\x1b\x01" "b", "a" + kFffd + "b"},
	{"unterminated CSI", "ab\x1b[31", "ab"},
	{"unterminated OSC", "ab\x1b]0;title", "ab"},
	{"unterminated ESC (", "ab\x1b(", "ab"},
	{"a lone ESC at the end", "ab\x1b", "ab"},
	{"an OSC cut before its ST", "ab\x1b]0;t\x1b", "ab"},
};

TEST(TailEscapes, GiveTheTextAndColourRunsOfALine)
{
	for (const Case& test : kCases) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(Rendered(test.raw), test.rendered);
	}
}

// What is copied, filtered and searched: the text without the escapes,
// which is the shown text less its styles wherever the line is printable.
TEST(TailEscapes, LeavePlainTextWhenStrippedOrWhenColoursAreOff)
{
	for (const Case& test : kCases) {
		SCOPED_TRACE(test.name);
		std::string rendered = test.rendered;
		std::string plain;
		for (size_t at = 0; at < rendered.size(); at++) {
			if (rendered[at] == '{')
				at = rendered.find('}', at);
			else
				plain += rendered[at];
		}
		EXPECT_EQ(tail::DisplayText(test.raw.data(), test.raw.size()), plain);
		if (plain.find(kFffd) == std::string::npos && test.raw.find('\t') == std::string::npos) {
			std::string stripped;
			tail::StripEscapes(test.raw.data(), test.raw.size(), &stripped);
			EXPECT_EQ(stripped, plain);
		}
	}
	std::string stripped = "left over";
	tail::StripEscapes("a\tb\x1b[1m", 7, &stripped);
	EXPECT_EQ(stripped, "a\tb");
}

// Lines come cut into reads anywhere, a sequence's bytes too; a row that shows
// a line before its end shows no piece of a sequence not complete yet.
TEST(TailEscapes, ReadAcrossBlocksAndShownBeforeTheirEnd)
{
	for (const Case& test : kCases) {
		SCOPED_TRACE(test.name);
		const std::string input = test.raw + "\n";
		for (size_t cut = 0; cut <= input.size(); cut++) {
			// A character cut short shows as a bad one until the rest comes.
			if (cut < input.size() && (input[cut] & 0xc0) == 0x80)
				continue;
			SCOPED_TRACE(cut);
			tail::LineSplitter splitter;
			std::vector<std::string> lines;
			auto sink = [&](const char* text, size_t length, bool) {
				lines.emplace_back(text, length);
			};
			splitter.Feed(input.data(), cut, sink);
			// Before its end a line shows what it holds so far.
			if (lines.empty()) {
				const std::string_view partial = splitter.Partial();
				const std::string shown = tail::DisplayText(partial.data(), partial.size());
				EXPECT_EQ(shown.find('\x1b'), std::string::npos);
				const std::string whole = tail::DisplayText(test.raw.data(), test.raw.size());
				EXPECT_EQ(whole.compare(0, shown.size(), shown), 0) << shown;
			}
			splitter.Feed(input.data() + cut, input.size() - cut, sink);
			ASSERT_EQ(lines.size(), 1u);
			EXPECT_EQ(Rendered(lines[0]), test.rendered);
		}
	}
}

// Sequences past what a row shows are not looked at; one the limit cuts goes.
TEST(TailEscapes, StopAtWhatTheRowShows)
{
	const std::string line = std::string(4090, 'a') + "\x1b[31mred" + std::string(100, 'b');
	const std::string shown = tail::DisplayText(line.data(), line.size());
	EXPECT_EQ(shown, std::string(4090, 'a') + "r \xe2\x80\xa6 (4198 bytes)");
	// The mark is the row's own, in none of the line's colours.
	EXPECT_EQ(Rendered(line), std::string(4090, 'a') + "{fg=cc0000}r{} \xe2\x80\xa6 (4198 bytes)");
	const std::string cut = std::string(4094, 'a') + "\x1b[31mred";
	EXPECT_EQ(tail::DisplayText(cut.data(), cut.size()),
		std::string(4094, 'a') + " \xe2\x80\xa6 (4102 bytes)");
}

}  // namespace
