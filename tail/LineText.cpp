// SPDX-License-Identifier: MIT
#include "LineText.h"

#include "support/Utf8.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace tail {

using qb::support::Utf8SequenceLength;

namespace {

bool IsWordCharacter(char c)
{
	return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether word stands at text[at] on its own, not inside a longer word.
bool WordAt(const char* text, size_t length, size_t at, const char* word, size_t wordLength)
{
	if (at + wordLength > length || memcmp(text + at, word, wordLength) != 0)
		return false;
	if (at > 0 && IsWordCharacter(text[at - 1]))
		return false;
	return at + wordLength == length || !IsWordCharacter(text[at + wordLength]);
}

struct Mark {
	const char* word;
	Level level;
};

const Mark kCapitalWords[] = {
	{"ERROR", Level::kError}, {"ERR", Level::kError}, {"FATAL", Level::kError},
	{"CRITICAL", Level::kError}, {"CRIT", Level::kError}, {"PANIC", Level::kError},
	{"EMERG", Level::kError}, {"ALERT", Level::kError}, {"SEVERE", Level::kError},
	{"WARN", Level::kWarning}, {"WARNING", Level::kWarning},
};

const Mark kValueWords[] = {
	{"error", Level::kError}, {"err", Level::kError}, {"fatal", Level::kError},
	{"critical", Level::kError}, {"crit", Level::kError}, {"panic", Level::kError},
	{"emerg", Level::kError}, {"alert", Level::kError},
	{"warn", Level::kWarning}, {"warning", Level::kWarning},
};

const char* const kLevelKeys[] = {"level=", "lvl=", "severity="};

Level Stronger(Level a, Level b)
{
	return a > b ? a : b;
}

// level=error, lvl="WARN", severity=fatal: the key and its value in any case.
Level KeyValueLevel(const char* text, size_t length, size_t at)
{
	for (const char* key : kLevelKeys) {
		size_t keyLength = strlen(key);
		if (at + keyLength > length || strncasecmp(text + at, key, keyLength) != 0
			|| (at > 0 && IsWordCharacter(text[at - 1]))) {
			continue;
		}
		size_t value = at + keyLength;
		if (value < length && (text[value] == '"' || text[value] == '\''))
			value++;
		size_t valueEnd = value;
		while (valueEnd < length && isalpha(static_cast<unsigned char>(text[valueEnd])))
			valueEnd++;
		for (const Mark& mark : kValueWords) {
			if (strlen(mark.word) == valueEnd - value
				&& strncasecmp(text + value, mark.word, valueEnd - value) == 0) {
				return mark.level;
			}
		}
	}
	return Level::kNormal;
}

// A syslog or kernel priority in front: <3>, <11>, <134>; the severity is the
// number modulo 8.
Level PriorityLevel(const char* text, size_t length)
{
	if (length < 3 || text[0] != '<')
		return Level::kNormal;
	int priority = 0;
	size_t i = 1;
	for (; i < length && i <= 3 && isdigit(static_cast<unsigned char>(text[i])); i++)
		priority = priority * 10 + (text[i] - '0');
	if (i == 1 || i >= length || text[i] != '>' || priority > 191)
		return Level::kNormal;
	int severity = priority % 8;
	if (severity <= 3)
		return Level::kError;
	return severity == 4 ? Level::kWarning : Level::kNormal;
}

}  // namespace

namespace {

// Builds the shown text of a line piece by piece, the column counted on
// across pieces, so tabs line up however the escapes cut the text.
class ShownText {
public:
	ShownText(const char* line, size_t length, StyleRuns* runs)
		:
		fLineEnd(reinterpret_cast<const unsigned char*>(line) + length),
		fRuns(runs)
	{
		if (fRuns != NULL)
			fRuns->clear();
	}

	// The piece ends at limit (the row's last byte) or before it; a character
	// that the limit cuts is not an error of the input, and ends the text.
	// False once that happened.
	bool Add(const char* piece, size_t size)
	{
		StartRun();
		const unsigned char* p = reinterpret_cast<const unsigned char*>(piece);
		const unsigned char* end = p + size;
		while (p < end) {
			const unsigned char c = *p;
			if (c >= 0x20 && c < 0x7f) {
				// Printable ASCII, most of most lines, goes in a run at a time.
				const unsigned char* run = p;
				while (p < end && *p >= 0x20 && *p < 0x7f)
					p++;
				fText.append(reinterpret_cast<const char*>(run), size_t(p - run));
				fColumn += int(p - run);
				continue;
			}
			if (c == '\t') {
				const int spaces = kTabWidth - fColumn % kTabWidth;
				fText.append(size_t(spaces), ' ');
				fColumn += spaces;
				p++;
				continue;
			}
			if (c < 0x80) {
				// Control characters.
				fText += kReplacement;
				p++;
			} else {
				const size_t sequence = Utf8SequenceLength(p, end);
				if (sequence == 0 && end < fLineEnd && Utf8SequenceLength(p, fLineEnd) != 0)
					return false;
				if (sequence == 0) {
					fText += kReplacement;
					p++;
				} else {
					fText.append(reinterpret_cast<const char*>(p), sequence);
					p += sequence;
				}
			}
			fColumn++;
		}
		return true;
	}

	void SetStyle(const TextStyle& style) { fStyle = style; }

	// The mark after a cut line is the row's own, not the line's colours.
	void Append(const char* mark)
	{
		fStyle = TextStyle();
		StartRun();
		fText += mark;
	}

	std::string& Text() { return fText; }

private:
	// A run starts where the style changes; none while it never has.
	void StartRun()
	{
		if (fRuns == NULL)
			return;
		if (fRuns->empty() ? fStyle.IsPlain() : fRuns->back().style == fStyle)
			return;
		const uint32 at = uint32(fText.size());
		if (!fRuns->empty() && fRuns->back().start == at)
			fRuns->back().style = fStyle;
		else
			fRuns->push_back(StyleRun{at, fStyle});
	}

	static const char kReplacement[];

	std::string fText;
	int fColumn = 0;
	TextStyle fStyle;
	const unsigned char* fLineEnd;
	StyleRuns* fRuns;
};

const char ShownText::kReplacement[] = "\xef\xbf\xbd";

}  // namespace

std::string DisplayText(const char* text, size_t length, bool cut, size_t kept, StyleRuns* runs)
{
	const size_t shown = length < kShownBytes ? length : kShownBytes;
	ShownText result(text, length, runs);
	result.Text().reserve(shown + 16);
	bool whole = true;
	TextStyle style;
	ScanEscapes(text, shown,
		[&](const char* piece, size_t size) {
			if (whole)
				whole = result.Add(piece, size);
		},
		[&](const char* parameters, size_t size) {
			if (runs == NULL)
				return;
			ApplySgr(parameters, size, &style);
			result.SetStyle(style);
		});
	if (length > kShownBytes || cut) {
		char mark[80];
		int at = snprintf(mark, sizeof(mark), cut ? " \xe2\x80\xa6 (cut at %zu bytes"
			: " \xe2\x80\xa6 (%zu bytes", length);
		if (kept < length)
			at += snprintf(mark + at, sizeof(mark) - size_t(at), ", %zu kept", kept);
		snprintf(mark + at, sizeof(mark) - size_t(at), ")");
		result.Append(mark);
	}
	return std::move(result.Text());
}

Level LevelOf(const char* text, size_t length)
{
	Level level = PriorityLevel(text, length);
	for (size_t at = 0; at < length && level != Level::kError; at++) {
		// Every mark starts a word.
		if (at > 0 && IsWordCharacter(text[at - 1]))
			continue;
		const char c = text[at];
		if (c >= 'A' && c <= 'Z') {
			for (const Mark& mark : kCapitalWords) {
				if (WordAt(text, length, at, mark.word, strlen(mark.word)))
					level = Stronger(level, mark.level);
			}
		}
		if (c == 'e' && WordAt(text, length, at, "error", 5) && at + 5 < length
			&& text[at + 5] == ':') {
			level = Level::kError;
		}
		if (c == 'w' && WordAt(text, length, at, "warning", 7) && at + 7 < length
			&& text[at + 7] == ':') {
			level = Stronger(level, Level::kWarning);
		}
		if (c == 'l' || c == 'L' || c == 's' || c == 'S')
			level = Stronger(level, KeyValueLevel(text, length, at));
	}
	return level;
}

}  // namespace tail
