// SPDX-License-Identifier: MIT
// The terminal escape sequences in a line. Programs colour their output with
// SGR sequences (grep --color, compilers, test runners, systemd); those give
// a row its colours. Every other sequence (cursor movement, OSC titles and
// hyperlinks, device strings, terminal queries) only ever shows as stray
// bytes, so it is removed. A line is one unit: a sequence the line ends in
// before its final byte is removed to the end, and a byte that cannot
// belong to a sequence ends it there, the byte kept as text.
#ifndef QB_TAIL_ESCAPES_H
#define QB_TAIL_ESCAPES_H

#include <SupportDefs.h>

#include <stddef.h>
#include <string.h>

#include <string>

namespace tail {

const char kEscape = '\x1b';

// The row's own colour, where a style names none.
const uint32 kDefaultColour = 0xffffffff;

enum StyleAttribute : uint8 {
	kBold = 1 << 0,
	kFaint = 1 << 1,
	kItalic = 1 << 2,
	kUnderline = 1 << 3,
	kInverse = 1 << 4,
};

// What SGR sequences set: colours as 0xRRGGBB, and attributes.
struct TextStyle {
	uint32 foreground = kDefaultColour;
	uint32 background = kDefaultColour;
	uint8 attributes = 0;

	bool operator==(const TextStyle& other) const
	{
		return foreground == other.foreground && background == other.background
			&& attributes == other.attributes;
	}
	bool operator!=(const TextStyle& other) const { return !(*this == other); }
	bool IsPlain() const { return *this == TextStyle(); }
};

// The colour of an entry of the 256-colour palette: the 16 colours of
// Tango's palette (as GNOME's terminal has them, readable on white), then
// the 6x6x6 cube and the 24 greys.
uint32 PaletteColour(uint32 index);

// Applies the parameters of one SGR sequence (what stands between "ESC [" and
// "m") to style: 0 or none resets; 1, 2, 3, 4, 7 and their ends 22, 23, 24,
// 27; 30-37, 90-97, 39 and 40-47, 100-107, 49; 38 and 48 with ;5;N or ;2;R;G;B
// (or the same with colons). What it does not know or cannot read it leaves.
void ApplySgr(const char* parameters, size_t length, TextStyle* style);

// Where the sequence that starts with the ESC at text[at] ends (one past its
// last byte), and for an SGR sequence where its parameters lie.
size_t SequenceEnd(const char* text, size_t length, size_t at, bool* isSgr,
	size_t* parametersStart, size_t* parametersEnd);

// Calls text(const char* bytes, size_t length) for each stretch of the line
// between its sequences, and sgr(const char* parameters, size_t length) for
// each SGR sequence, in order.
template <typename Text, typename Sgr>
void ScanEscapes(const char* line, size_t length, Text&& text, Sgr&& sgr)
{
	size_t textStart = 0;
	while (textStart < length) {
		const void* found = memchr(line + textStart, kEscape, length - textStart);
		if (found == NULL)
			break;
		const size_t at = size_t(static_cast<const char*>(found) - line);
		if (at > textStart)
			text(line + textStart, at - textStart);
		bool isSgr = false;
		size_t parametersStart = 0;
		size_t parametersEnd = 0;
		textStart = SequenceEnd(line, length, at, &isSgr, &parametersStart, &parametersEnd);
		if (isSgr)
			sgr(line + parametersStart, parametersEnd - parametersStart);
	}
	if (textStart < length)
		text(line + textStart, length - textStart);
}

inline bool HasEscapes(const char* text, size_t length)
{
	return memchr(text, kEscape, length) != NULL;
}

// The line without its escape sequences, into plain (replaced): what is
// copied, filtered and searched.
void StripEscapes(const char* text, size_t length, std::string* plain);

}  // namespace tail

#endif
