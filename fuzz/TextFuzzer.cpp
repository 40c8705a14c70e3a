// SPDX-License-Identifier: MIT
// The text path through the public API: a stream of steps that change the
// font (any installed family and style, any size a font takes, fractional
// ones too, so faces come and go), the drawing mode and colours, the clipping
// and the scrolling, and that draw: any bytes, characters the installed fonts
// have, or pieces of every direction and script, repeated up to millions of
// times, from pens near the window or far beyond 2^32 pixels, into a small
// window of the headless display. After every draw the pen must be where
// StringWidth says.
#include "FuzzInput.h"

#include <Application.h>
#include <Font.h>
#include <KitTesting.h>
#include <Region.h>
#include <View.h>
#include <Window.h>

#include <fontconfig/fontconfig.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const float kSizes[] = {1, 2.5f, 4, 6, 8, 9.5f, 11, 12, 13.25f, 16, 20, 24, 28, 32, 48, 1000};
// The repeated piece of text, in characters or bytes.
const size_t kLongestUnit = 256;
// What one input may draw, in bytes of plain text: enough to take the pen
// past 2^32 pixels (5.4 million 'M's at size 1000). A byte of text that is
// shaped costs as much as kShapedCost plain ones.
const size_t kTextBudget = size_t(1) << 23;
const size_t kShapedCost = 512;

// Pieces of text that set, mix and override directions, join, combine and
// cluster.
const char* const kPieces[] = {
	"M", "W", "i", " ", "0123", "(", ")", "[", "]", ".", ",", "-", "+", "\t", "\n",
	"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",  // Hebrew
	"\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d",  // Hebrew with points
	"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",  // Arabic
	"\xd9\x84\xd8\xa7",  // Arabic lam-alef
	"\xd9\xa1\xd9\xa2\xd9\xa3",  // Arabic-Indic digits
	"\xdc\xab\xdc\xa0\xdc\xa1\xdc\x90",  // Syriac
	"\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",  // Devanagari
	"\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5",  // Thai
	"\xe4\xbd\xa0\xe5\xa5\xbd",  // CJK
	"\xf0\x9f\x98\x80",  // emoji
	"e\xcc\x81", "\xcc\x88",  // combining marks
	"\xe2\x80\x8d", "\xe2\x80\x8c", "\xc2\xa0",  // joiner, non-joiner, no-break space
	"\xe2\x80\x8e", "\xe2\x80\x8f", "\xd8\x9c",  // LRM, RLM, ALM
	"\xe2\x80\xaa", "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae",  // LRE..RLO
	"\xe2\x81\xa6", "\xe2\x81\xa7", "\xe2\x81\xa8", "\xe2\x81\xa9",  // LRI, RLI, FSI, PDI
	"\xef\xb7\xbd",  // an Arabic ligature wider than most glyphs
};

const char* const kStyles[] = {NULL, "Bold", "Oblique", "Book", "no such style"};

const drawing_mode kModes[] = {B_OP_COPY, B_OP_OVER, B_OP_ERASE, B_OP_INVERT, B_OP_ADD,
	B_OP_SUBTRACT, B_OP_BLEND, B_OP_MIN, B_OP_MAX, B_OP_SELECT, B_OP_ALPHA};

BWindow* gWindow = NULL;
BView* gCanvas = NULL;
std::vector<std::string> gFamilies;
// Every code point some installed font has a glyph for, ascending.
std::vector<uint32> gCodePoints;

template <typename T, size_t N>
const T& Pick(FuzzInput& input, const T (&choices)[N])
{
	return choices[input.Choice(N)];
}

void LearnInstalledFonts()
{
	FcInit();
	FcPattern* all = FcPatternCreate();
	FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, (char*)NULL);
	FcFontSet* fonts = FcFontList(NULL, all, wanted);
	std::set<std::string> families;
	std::set<uint32> codePoints;
	for (int i = 0; fonts != NULL && i < fonts->nfont; i++) {
		FcChar8* family = NULL;
		if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
			families.insert((const char*)family);
		FcCharSet* charset = NULL;
		if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch)
			continue;
		FcChar32 map[FC_CHARSET_MAP_SIZE];
		FcChar32 next = 0;
		for (FcChar32 base = FcCharSetFirstPage(charset, map, &next); base != FC_CHARSET_DONE;
			 base = FcCharSetNextPage(charset, map, &next)) {
			for (int word = 0; word < FC_CHARSET_MAP_SIZE; word++) {
				for (int bit = 0; bit < 32; bit++) {
					if (map[word] & (1u << bit))
						codePoints.insert(base + word * 32 + bit);
				}
			}
		}
	}
	if (fonts != NULL)
		FcFontSetDestroy(fonts);
	FcObjectSetDestroy(wanted);
	FcPatternDestroy(all);
	gFamilies.assign(families.begin(), families.end());
	gCodePoints.assign(codePoints.begin(), codePoints.end());
}

void AppendUtf8(std::string& out, uint32 codePoint)
{
	if (codePoint < 0x80) {
		out += (char)codePoint;
	} else if (codePoint < 0x800) {
		out += (char)(0xc0 | (codePoint >> 6));
		out += (char)(0x80 | (codePoint & 0x3f));
	} else if (codePoint < 0x10000) {
		out += (char)(0xe0 | (codePoint >> 12));
		out += (char)(0x80 | ((codePoint >> 6) & 0x3f));
		out += (char)(0x80 | (codePoint & 0x3f));
	} else {
		out += (char)(0xf0 | (codePoint >> 18));
		out += (char)(0x80 | ((codePoint >> 12) & 0x3f));
		out += (char)(0x80 | ((codePoint >> 6) & 0x3f));
		out += (char)(0x80 | (codePoint & 0x3f));
	}
}

void Expect(bool condition, const char* what, double value)
{
	if (!condition) {
		fprintf(stderr, "text check failed: %s (%g)\n", what, value);
		abort();
	}
}

// Any size: one of the usual ones; one of 65536 from 1 to 1024, as many
// between 1 and 2 as between 512 and 1024 (the font keeps those up to 1000);
// or any float at all.
float ReadSize(FuzzInput& input)
{
	switch (input.Choice(3)) {
		case 0:
			return Pick(input, kSizes);
		case 1:
			return exp2f(input.Value<uint16>() / 6553.6f);
		default:
			return input.Value<float>();
	}
}

// A coordinate: mostly within a few window sizes, in 256ths of a pixel; now
// and then from 2^-4 to 2^58 pixels away either side, or any float at all.
float ReadCoordinate(FuzzInput& input)
{
	const uint8 scale = input.Byte();
	if (scale < 0xc0)
		return input.Value<int16>() / 256.0f;
	if (scale < 0xf0)
		return ldexpf(input.Value<int16>(), scale - 0xc0 - 4);
	return input.Value<float>();
}

// The piece of text to repeat: bytes, characters some installed font has,
// or pieces of every direction.
std::string ReadUnit(FuzzInput& input)
{
	std::string unit;
	switch (input.Choice(3)) {
		case 0:
			unit = input.Bytes(kLongestUnit);
			break;
		case 1:
			for (size_t count = input.Byte() % kLongestUnit + 1; count > 0; count--)
				AppendUtf8(unit, gCodePoints[input.Value<uint16>() * 7919u % gCodePoints.size()]);
			break;
		default:
			for (size_t count = input.Byte() % kLongestUnit + 1; count > 0; count--)
				unit += Pick(input, kPieces);
			break;
	}
	return unit;
}

bool NeedsShaping(const std::string& text)
{
	// Every character that is shaped or sets a direction lies at U+0590 or
	// above, encoded from 0xd6 up.
	for (char byte : text) {
		if ((uint8)byte >= 0xd6)
			return true;
	}
	return false;
}

// The unit repeated: mostly up to 256 times, now and then up to 8 million
// times, within what is left of the budget, which it takes.
std::string Repeat(FuzzInput& input, const std::string& unit, size_t* budget)
{
	const uint8 scale = input.Byte();
	size_t count = scale < 0xf0 ? size_t(input.Byte()) + 1
		: (size_t(input.Value<uint16>()) + 1) << (scale & 7);
	if (unit.empty())
		return unit;
	const size_t cost = unit.size() * (NeedsShaping(unit) ? kShapedCost : 1);
	count = std::max<size_t>(1, std::min(count, *budget / cost));
	*budget -= std::min(*budget, count * cost);
	std::string text;
	text.reserve(unit.size() * count);
	for (size_t i = 0; i < count; i++)
		text += unit;
	return text;
}

rgb_color ReadColor(FuzzInput& input)
{
	rgb_color color;
	input.Fill(&color, sizeof(color));
	return color;
}

// Up to three rectangles around the window to clip to; none leaves the view
// unconstrained.
bool ReadClipping(FuzzInput& input, BRegion* region)
{
	const size_t count = input.Choice(4);
	for (size_t i = 0; i < count; i++) {
		const float left = input.Value<int8>();
		const float top = input.Value<int8>();
		region->Include(BRect(left, top, left + input.Byte() % 80, top + input.Byte() % 40));
	}
	return count > 0;
}

// Draws text read from input with the canvas's state and checks where the
// pen ends.
void Draw(FuzzInput& input, size_t* budget)
{
	const BPoint where(ReadCoordinate(input), ReadCoordinate(input));
	const std::string text = Repeat(input, ReadUnit(input), budget);
	const int32 length = (int32)text.size();

	BFont font;
	gCanvas->GetFont(&font);
	font_height height;
	font.GetHeight(&height);
	Expect(isfinite(height.ascent) && isfinite(height.descent) && isfinite(height.leading),
		"GetHeight", height.ascent + height.descent + height.leading);
	const float width = font.StringWidth(text.c_str(), length);
	Expect(isfinite(width) && width >= 0, "StringWidth", width);
	const float viewWidth = gCanvas->StringWidth(text.c_str(), length);
	Expect(viewWidth == width, "the view's StringWidth against the font's", viewWidth);
	// Up to the first NUL, as a C string.
	const int32 cLength = (int32)strlen(text.c_str());
	const float cWidth = cLength == length ? width : font.StringWidth(text.c_str());

	const BPoint before = gCanvas->PenLocation();
	gCanvas->DrawString(text.c_str(), length, where);
	BPoint pen = gCanvas->PenLocation();
	if (isfinite(where.x) && isfinite(where.y)) {
		Expect(pen.x == where.x + width, "pen advance against StringWidth", pen.x - where.x);
		Expect(pen.y == where.y, "pen height", pen.y);
	} else {
		Expect(pen == before, "pen after a draw at no point", pen.x);
	}
	// On from the pen.
	const BPoint start = pen;
	gCanvas->DrawString(text.c_str());
	pen = gCanvas->PenLocation();
	Expect(pen.x == start.x + cWidth, "pen advance from the pen", pen.x - start.x);
	Expect(pen.y == start.y, "pen height from the pen", pen.y);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	LearnInstalledFonts();
	if (gFamilies.empty() || gCodePoints.empty()) {
		fprintf(stderr, "no installed fonts to draw with\n");
		abort();
	}
	new BApplication("application/x-vnd.quellbrook-text-fuzzer");
	qb::testing::UseHeadlessDisplay();
	gWindow = new BWindow(BRect(0, 0, 63, 31), "text", B_TITLED_WINDOW, 0);
	gCanvas = new BView(gWindow->Bounds(), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
	gWindow->AddChild(gCanvas);
	gWindow->Show();
	if (!qb::testing::WaitForIdle(gWindow))
		abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzInput input(data, size);
	size_t budget = kTextBudget;
	gWindow->Lock();
	// Each input starts from a view as it is made.
	BFont font;
	gCanvas->SetFont(&font);
	gCanvas->SetDrawingMode(B_OP_COPY);
	gCanvas->SetHighColor(0, 0, 0);
	gCanvas->SetLowColor(255, 255, 255);
	gCanvas->ScrollTo(0, 0);
	gCanvas->ConstrainClippingRegion(NULL);
	gCanvas->MovePenTo(0, 0);
	while (!input.AtEnd() && budget > 0) {
		switch (input.Choice(8)) {
			case 0: {
				const std::string& family = gFamilies[input.Choice(gFamilies.size())];
				font_family familyName = {};
				snprintf(familyName, sizeof(familyName), "%s", family.c_str());
				font.SetFamilyAndStyle(familyName, Pick(input, kStyles));
				gCanvas->SetFont(&font);
				break;
			}
			case 1:
				font.SetSize(ReadSize(input));
				gCanvas->SetFont(&font);
				break;
			case 2:
				gCanvas->SetFontSize(ReadSize(input));
				gCanvas->GetFont(&font);
				break;
			case 3:
				gCanvas->SetDrawingMode(Pick(input, kModes));
				gCanvas->SetHighColor(ReadColor(input));
				gCanvas->SetLowColor(ReadColor(input));
				break;
			case 4: {
				BRegion clipping;
				const bool constrained = ReadClipping(input, &clipping);
				gCanvas->ConstrainClippingRegion(constrained ? &clipping : NULL);
				gCanvas->ScrollTo(input.Value<int8>(), input.Value<int8>());
				break;
			}
			default:
				Draw(input, &budget);
				break;
		}
	}
	gCanvas->Flush();
	gWindow->Unlock();
	return 0;
}
