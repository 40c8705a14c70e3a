// SPDX-License-Identifier: MIT
#include <Font.h>

#include "interface/FontAccess.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace qb {

struct FontAccess {
	static render::FontFace* Face(const BFont& font) { return font.ResolvedFace(); }
	static BFont Make(const char* family, const char* style, float size)
	{
		return BFont(family, style, size);
	}
};

render::FontFace* FaceOf(const BFont& font)
{
	return FontAccess::Face(font);
}

static const float kMinimumSize = 1.0f;
static const float kMaximumSize = 1000.0f;

// With no font at all, text is measured with the plain font's proportions
// (DejaVu Sans: ascender 1901, descender 483 of 2048 units), so rows and
// controls keep the height they have with it.
static const float kFallbackAscent = 1901.0f / 2048.0f;
static const float kFallbackDescent = 483.0f / 2048.0f;

static void CopyName(char* destination, const char* source)
{
	snprintf(destination, B_FONT_FAMILY_LENGTH + 1, "%s", source);
}

}  // namespace qb

BFont::BFont()
	: BFont("DejaVu Sans", "Book", 11.0f)
{
}

BFont::BFont(const BFont& font)
	: fSize(font.fSize),
	  fFace(font.fFace.load(std::memory_order_acquire))
{
	memcpy(fFamily, font.fFamily, sizeof(fFamily));
	memcpy(fStyle, font.fStyle, sizeof(fStyle));
	qb::render::HoldFace(fFace.load(std::memory_order_relaxed));
}

BFont::BFont(const BFont* font)
	: BFont()
{
	if (font != NULL)
		*this = *font;
}

BFont::~BFont()
{
	qb::render::ReleaseFace(fFace.load(std::memory_order_acquire));
}

BFont& BFont::operator=(const BFont& font)
{
	if (this != &font) {
		memcpy(fFamily, font.fFamily, sizeof(fFamily));
		memcpy(fStyle, font.fStyle, sizeof(fStyle));
		fSize = font.fSize;
		qb::render::FontFace* face = font.fFace.load(std::memory_order_acquire);
		qb::render::HoldFace(face);
		qb::render::ReleaseFace(fFace.exchange(face, std::memory_order_acq_rel));
	}
	return *this;
}

bool BFont::operator==(const BFont& font) const
{
	return fSize == font.fSize && strcmp(fFamily, font.fFamily) == 0
		&& strcmp(fStyle, font.fStyle) == 0;
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	qb::render::FontName found;
	if (!qb::render::MatchFont(family != NULL ? family : fFamily, style, &found))
		return B_NAME_NOT_FOUND;
	qb::CopyName(fFamily, found.family);
	qb::CopyName(fStyle, found.style);
	qb::render::ReleaseFace(fFace.exchange(NULL, std::memory_order_acq_rel));
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != NULL)
		memcpy(*family, fFamily, sizeof(fFamily));
	if (style != NULL)
		memcpy(*style, fStyle, sizeof(fStyle));
}

uint16 BFont::Face() const
{
	uint16 face = 0;
	if (strcasestr(fStyle, "bold") != NULL)
		face |= B_BOLD_FACE;
	if (strcasestr(fStyle, "italic") != NULL || strcasestr(fStyle, "oblique") != NULL)
		face |= B_ITALIC_FACE;
	return face != 0 ? face : (uint16)B_REGULAR_FACE;
}

void BFont::SetSize(float size)
{
	if (isnan(size))
		return;
	size = fminf(fmaxf(size, qb::kMinimumSize), qb::kMaximumSize);
	if (size != fSize) {
		fSize = size;
		qb::render::ReleaseFace(fFace.exchange(NULL, std::memory_order_acq_rel));
	}
}

float BFont::Size() const
{
	return fSize;
}

void BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	qb::render::FontFace* face = ResolvedFace();
	if (face == NULL) {
		*height = font_height{fSize * qb::kFallbackAscent, fSize * qb::kFallbackDescent, 0};
		return;
	}
	qb::render::FontMetrics metrics = qb::render::Metrics(face);
	height->ascent = metrics.ascent;
	height->descent = metrics.descent;
	height->leading = metrics.leading;
}

float BFont::StringWidth(const char* string) const
{
	return StringWidth(string, INT32_MAX);
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	return qb::render::StringWidth(ResolvedFace(), string, length);
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[],
	int32 numStrings, float widthArray[]) const
{
	if (stringArray == NULL || lengthArray == NULL || widthArray == NULL)
		return;
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::PrintToStream() const
{
	printf("BFont: %s (%s) %.1f pt\n", fFamily, fStyle, fSize);
}

qb::render::FontFace* BFont::ResolvedFace() const
{
	qb::render::FontFace* face = fFace.load(std::memory_order_acquire);
	if (face != NULL)
		return face;
	// Racing threads look it up at once; the first to store it keeps its hold.
	qb::render::FaceHold found = qb::render::FindFace(fFamily, fStyle, fSize);
	if (fFace.compare_exchange_strong(face, found.Get(), std::memory_order_acq_rel))
		return found.Release();
	return face;
}

BFont::BFont(const char* family, const char* style, float size)
	: fSize(size),
	  fFace(NULL)
{
	qb::CopyName(fFamily, family);
	qb::CopyName(fStyle, style);
}

namespace {

// A global font, never destroyed (so it never lets go of its face): window
// threads may still draw with it while the process exits.
union GlobalFont {
	GlobalFont(const char* family, const char* style)
		: font(qb::FontAccess::Make(family, style, 11.0f))
	{
	}
	~GlobalFont() {}

	BFont font;
};

}  // namespace

// Names as fontconfig knows them; nothing is looked up before first use.
static GlobalFont sPlainFont("DejaVu Sans", "Book");
static GlobalFont sBoldFont("DejaVu Sans", "Bold");
static GlobalFont sFixedFont("DejaVu Sans Mono", "Book");

const BFont* be_plain_font = &sPlainFont.font;
const BFont* be_bold_font = &sBoldFont.font;
const BFont* be_fixed_font = &sFixedFont.font;
