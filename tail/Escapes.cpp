// SPDX-License-Identifier: MIT
#include "Escapes.h"

namespace tail {

namespace {

const uint32 kTango[16] = {
	0x000000, 0xcc0000, 0x4e9a06, 0xc4a000, 0x3465a4, 0x75507b, 0x06989a, 0xd3d7cf,
	0x555753, 0xef2929, 0x8ae234, 0xfce94f, 0x729fcf, 0xad7fa8, 0x34e2e2, 0xeeeeec,
};

// One parameter of an SGR sequence; a parameter's sub-parameters (after
// colons, as in 38:2::255:0:0) follow it with subparameter set.
struct Parameter {
	uint32 value;
	bool subparameter;
};

const size_t kMostParameters = 32;
// Larger numbers mean nothing here; capped, they cannot overflow.
const uint32 kLargestValue = 100000;

size_t ReadParameters(const char* text, size_t length, Parameter* parameters)
{
	size_t count = 0;
	Parameter current = {0, false};
	for (size_t i = 0; i <= length; i++) {
		const char c = i < length ? text[i] : ';';
		if (c >= '0' && c <= '9') {
			if (current.value < kLargestValue)
				current.value = current.value * 10 + uint32(c - '0');
			continue;
		}
		if (count < kMostParameters)
			parameters[count++] = current;
		current = Parameter{0, c == ':'};
	}
	return count;
}

bool Byte(uint32 value)
{
	return value <= 255;
}

// 38, 48 and 58: the colour that follows, from parameters[at] on, into
// colour; at moves past what it used. False when it cannot be read.
bool ExtendedColour(const Parameter* parameters, size_t count, size_t* at, uint32* colour)
{
	size_t i = *at + 1;
	const bool colons = i < count && parameters[i].subparameter;
	// In the colon form every part is a sub-parameter of the 38 or 48.
	size_t end = count;
	if (colons) {
		end = i;
		while (end < count && parameters[end].subparameter)
			end++;
	}
	bool read = false;
	if (i < end && parameters[i].value == 5 && i + 1 < end) {
		i += 1;
		read = Byte(parameters[i].value);
		if (read)
			*colour = PaletteColour(parameters[i].value);
	} else if (i < end && parameters[i].value == 2) {
		// 38:2:ID:R:G:B names a colour space first; 38:2:R:G:B and 38;2;R;G;B do not.
		const size_t first = colons && end - i >= 5 ? i + 2 : i + 1;
		i = end - 1;
		if (first + 2 < end) {
			const uint32 red = parameters[first].value;
			const uint32 green = parameters[first + 1].value;
			const uint32 blue = parameters[first + 2].value;
			read = Byte(red) && Byte(green) && Byte(blue);
			if (read)
				*colour = red << 16 | green << 8 | blue;
			i = first + 2;
		}
	} else if (i >= end) {
		i = end - 1;
	}
	*at = colons ? end - 1 : i;
	return read;
}

}  // namespace

uint32 PaletteColour(uint32 index)
{
	if (index < 16)
		return kTango[index];
	if (index < 232) {
		static const uint32 kLevels[6] = {0, 95, 135, 175, 215, 255};
		const uint32 cube = index - 16;
		return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
	}
	const uint32 grey = 8 + 10 * (index - 232);
	return grey << 16 | grey << 8 | grey;
}

void ApplySgr(const char* text, size_t length, TextStyle* style)
{
	Parameter parameters[kMostParameters];
	const size_t count = ReadParameters(text, length, parameters);
	for (size_t i = 0; i < count; i++) {
		const uint32 code = parameters[i].value;
		// Sub-parameters of a code that takes none are skipped with it.
		const bool hasSubparameters = i + 1 < count && parameters[i + 1].subparameter;
		switch (code) {
			case 0:
				*style = TextStyle();
				break;
			case 1:
				style->attributes |= kBold;
				break;
			case 2:
				style->attributes |= kFaint;
				break;
			case 3:
				style->attributes |= kItalic;
				break;
			case 4:
				// 4:0 ends the underline; 4:1 to 4:5 are kinds of it.
				if (hasSubparameters && parameters[i + 1].value == 0)
					style->attributes &= uint8(~kUnderline);
				else
					style->attributes |= kUnderline;
				break;
			case 7:
				style->attributes |= kInverse;
				break;
			case 21:
				style->attributes |= kUnderline;
				break;
			case 22:
				style->attributes &= uint8(~(kBold | kFaint));
				break;
			case 23:
				style->attributes &= uint8(~kItalic);
				break;
			case 24:
				style->attributes &= uint8(~kUnderline);
				break;
			case 27:
				style->attributes &= uint8(~kInverse);
				break;
			case 38:
				ExtendedColour(parameters, count, &i, &style->foreground);
				continue;
			case 48:
				ExtendedColour(parameters, count, &i, &style->background);
				continue;
			case 58: {
				// The underline's colour: read past, not shown.
				uint32 ignored;
				ExtendedColour(parameters, count, &i, &ignored);
				continue;
			}
			case 39:
				style->foreground = kDefaultColour;
				break;
			case 49:
				style->background = kDefaultColour;
				break;
			default:
				if (code >= 30 && code <= 37)
					style->foreground = PaletteColour(code - 30);
				else if (code >= 40 && code <= 47)
					style->background = PaletteColour(code - 40);
				else if (code >= 90 && code <= 97)
					style->foreground = PaletteColour(code - 90 + 8);
				else if (code >= 100 && code <= 107)
					style->background = PaletteColour(code - 100 + 8);
				break;
		}
		while (i + 1 < count && parameters[i + 1].subparameter)
			i++;
	}
}

size_t SequenceEnd(const char* text, size_t length, size_t at, bool* isSgr,
	size_t* parametersStart, size_t* parametersEnd)
{
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
	*isSgr = false;
	const size_t next = at + 1;
	if (next >= length)
		return length;
	const unsigned char kind = bytes[next];
	if (kind == '[') {
		// CSI: parameter bytes, intermediate bytes, one final byte.
		size_t i = next + 1;
		bool plainParameters = true;
		while (i < length && bytes[i] >= 0x30 && bytes[i] <= 0x3f) {
			plainParameters = plainParameters && (bytes[i] <= '9' || bytes[i] == ';'
				|| bytes[i] == ':');
			i++;
		}
		const size_t end = i;
		bool intermediates = false;
		while (i < length && bytes[i] >= 0x20 && bytes[i] <= 0x2f) {
			intermediates = true;
			i++;
		}
		if (i >= length)
			return length;
		if (bytes[i] < 0x40 || bytes[i] > 0x7e)
			return i;
		if (bytes[i] == 'm' && plainParameters && !intermediates) {
			*isSgr = true;
			*parametersStart = next + 1;
			*parametersEnd = end;
		}
		return i + 1;
	}
	if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
		// OSC, DCS, SOS, PM, APC: a string up to ST (ESC \), or for OSC a BEL.
		for (size_t i = next + 1; i < length; i++) {
			if (bytes[i] == '\a' && kind == ']')
				return i + 1;
			if (bytes[i] == kEscape)
				return i + 1 < length && bytes[i + 1] == '\\' ? i + 2 : i;
		}
		return length;
	}
	if (kind >= 0x20 && kind <= 0x2f) {
		// Intermediate bytes and a final one: ESC ( B and its kin.
		size_t i = next;
		while (i < length && bytes[i] >= 0x20 && bytes[i] <= 0x2f)
			i++;
		return i < length && bytes[i] >= 0x30 && bytes[i] <= 0x7e ? i + 1 : i;
	}
	// ESC 7, ESC =, ESC M and the rest of the two-byte sequences.
	if (kind >= 0x30 && kind <= 0x7e)
		return next + 1;
	// Before a control character or a byte past ASCII the ESC goes alone.
	return next;
}

void StripEscapes(const char* text, size_t length, std::string* plain)
{
	plain->clear();
	ScanEscapes(text, length, [&](const char* bytes, size_t size) { plain->append(bytes, size); },
		[](const char*, size_t) {});
}

}  // namespace tail
