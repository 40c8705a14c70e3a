// SPDX-License-Identifier: MIT
#include <Font.h>

#include "interface/FontAccess.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace qb {

// Keeps a font as family and style names, a size and a cached face, which is NULL until something
// first needs it. ResolvedFace does the lookup, and the measuring methods all go through it.
// Changing the names or the size clears the cache, so the next use finds the matching face;
// copying a font takes its cached face along with the names and size it belongs to. FontAccess
// gives the rest of the kit a way to the face and builds the global fonts without a lookup.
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

// Cuts a long name short and always terminates it. The destination must hold B_FONT_FAMILY_LENGTH
// + 1 bytes, style buffers included, since styles are copied through here as well.
static void CopyName(char* destination, const char* source)
{
	snprintf(destination, B_FONT_FAMILY_LENGTH + 1, "%s", source);
}

}  // namespace qb

BFont::BFont()
	: BFont("DejaVu Sans", "Book", 11.0f)
{
}

// The acquire load pairs with the release store in ResolvedFace, so a face found by another thread
// is seen complete.
BFont::BFont(const BFont& font)
	: fSize(font.fSize),
	  fFace(font.fFace.load(std::memory_order_acquire))
{
	memcpy(fFamily, font.fFamily, sizeof(fFamily));
	memcpy(fStyle, font.fStyle, sizeof(fStyle));
}

// A NULL font gives the default one, which the delegated constructor has already set up.
BFont::BFont(const BFont* font)
	: BFont()
{
	if (font != NULL)
		*this = *font;
}

BFont& BFont::operator=(const BFont& font)
{
	if (this != &font) {
		memcpy(fFamily, font.fFamily, sizeof(fFamily));
		memcpy(fStyle, font.fStyle, sizeof(fStyle));
		fSize = font.fSize;
		fFace.store(font.fFace.load(std::memory_order_acquire), std::memory_order_release);
	}
	return *this;
}

// The cached face is left out, so a font that has been measured still equals one that has not.
bool BFont::operator==(const BFont& font) const
{
	return fSize == font.fSize && strcmp(fFamily, font.fFamily) == 0
		&& strcmp(fStyle, font.fStyle) == 0;
}

// A NULL family keeps the current one. The names stored are those the match returned, which may
// differ from those asked for; when nothing matches, the font stays as it was.
status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	qb::render::FontName found;
	if (!qb::render::MatchFont(family != NULL ? family : fFamily, style, &found))
		return B_NAME_NOT_FOUND;
	qb::CopyName(fFamily, found.family);
	qb::CopyName(fStyle, found.style);
	fFace.store(NULL, std::memory_order_release);
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != NULL)
		memcpy(*family, fFamily, sizeof(fFamily));
	if (style != NULL)
		memcpy(*style, fStyle, sizeof(fStyle));
}

// Read from the style name, ignoring case: "Bold Oblique" gives both the bold and the italic bit,
// "Book" gives B_REGULAR_FACE.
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
	// Without this test a NaN would become size 1, because fmaxf returns its other operand.
	if (isnan(size))
		return;
	size = fminf(fmaxf(size, qb::kMinimumSize), qb::kMaximumSize);
	// Setting the same size again keeps the cached face and saves a lookup. The comparison follows
	// the clamping, so 5000 on a font already at 1000 changes nothing.
	if (size != fSize) {
		fSize = size;
		fFace.store(NULL, std::memory_order_release);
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
	// At size 11 the fallback gives an ascent of about 10.21 and a descent of about 2.59.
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

// Each string is measured on its own, and a NULL entry or a length of zero or less yields 0.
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
	if (face == NULL) {
		// Racing threads find the same face: the canvas keeps one per name and size.
		face = qb::render::FindFace(fFamily, fStyle, fSize);
		// Storing NULL after a failed search leaves the font unresolved, so the next call searches
		// again.
		fFace.store(face, std::memory_order_release);
	}
	return face;
}

BFont::BFont(const char* family, const char* style, float size)
	: fSize(size),
	  fFace(NULL)
{
	qb::CopyName(fFamily, family);
	qb::CopyName(fStyle, style);
}

// Names as fontconfig knows them; nothing is looked up before first use.
static const BFont sPlainFont = qb::FontAccess::Make("DejaVu Sans", "Book", 11.0f);
static const BFont sBoldFont = qb::FontAccess::Make("DejaVu Sans", "Bold", 11.0f);
static const BFont sFixedFont = qb::FontAccess::Make("DejaVu Sans Mono", "Book", 11.0f);

// The fonts behind these pointers are const; to vary one, copy it and change the copy.
const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;
