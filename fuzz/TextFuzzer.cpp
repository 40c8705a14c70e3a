// SPDX-License-Identifier: MIT
// The text path through the public API: DrawString and StringWidth of any
// bytes, or of characters the installed fonts have, in any installed family,
// at many sizes and positions, into a small window of the headless display.
// The pen must end where StringWidth says.
//
// Sizes come from a fixed set and strings are short, so the run stays within
// a bounded font cache and far from the pen positions where integers wrap.
#include "FuzzInput.h"

#include <Application.h>
#include <Font.h>
#include <KitTesting.h>
#include <View.h>
#include <Window.h>

#include <fontconfig/fontconfig.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

namespace {

const float kSizes[] = {1, 2.5f, 4, 6, 8, 9.5f, 11, 12, 13.25f, 16, 20, 24, 28, 32, 40, 48};
const size_t kLongestText = 512;

BWindow* gWindow = NULL;
BView* gCanvas = NULL;
std::vector<std::string> gFamilies;
// Every code point some installed font has a glyph for, ascending.
std::vector<uint32> gCodePoints;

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

void Expect(bool condition, const char* what, float value)
{
	if (!condition) {
		fprintf(stderr, "text check failed: %s (%g)\n", what, value);
		abort();
	}
}

}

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
	const bool fontCharacters = input.Byte() & 1;
	BFont font;
	const std::string& family = gFamilies[input.Choice(gFamilies.size())];
	static const char* const kStyles[] = {NULL, "Bold", "Oblique", "Book", "no such style"};
	font_family familyName = {};
	snprintf(familyName, sizeof(familyName), "%s", family.c_str());
	font.SetFamilyAndStyle(familyName, kStyles[input.Choice(sizeof(kStyles) / sizeof(kStyles[0]))]);
	font.SetSize(kSizes[input.Choice(sizeof(kSizes) / sizeof(kSizes[0]))]);
	// Anywhere within a few thousand pixels of the window, in sixteenths.
	const BPoint where(input.Value<int16>() / 16.0f, input.Value<int16>() / 16.0f);

	std::string text;
	if (fontCharacters) {
		while (!input.AtEnd() && text.size() < kLongestText)
			AppendUtf8(text, gCodePoints[input.Value<uint16>() * 7919u % gCodePoints.size()]);
	} else {
		text = input.Bytes(kLongestText);
		while (!input.AtEnd() && text.size() < kLongestText)
			text += (char)input.Byte();
	}
	const int32 length = (int32)text.size();

	const float width = font.StringWidth(text.c_str(), length);
	Expect(isfinite(width) && width >= 0, "StringWidth", width);

	gWindow->Lock();
	gCanvas->SetFont(&font);
	const float viewWidth = gCanvas->StringWidth(text.c_str(), length);
	Expect(viewWidth == width, "the view's StringWidth against the font's", viewWidth);
	gCanvas->DrawString(text.c_str(), length, where);
	// An empty string leaves the pen where it was.
	if (length > 0) {
		const BPoint pen = gCanvas->PenLocation();
		Expect(fabsf(pen.x - where.x - width) <= 0.01f * (1 + width),
			"pen advance against StringWidth", pen.x - where.x);
		Expect(pen.y == where.y, "pen height", pen.y);
	}
	// Up to the first NUL, as a C string.
	gCanvas->DrawString(text.c_str());
	gCanvas->Flush();
	gWindow->Unlock();
	return 0;
}
