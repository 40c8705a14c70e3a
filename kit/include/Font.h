// SPDX-License-Identifier: MIT
// Fonts: a family, a style and a size. One point is one pixel.
#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

#include <atomic>

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63

typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Unrounded metrics in pixels: ascent above the baseline, descent below it,
// leading the extra space between lines.
struct font_height {
	float ascent;
	float descent;
	float leading;
};

enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040
};

namespace qb {
struct FontAccess;
namespace render { class FontFace; }
}

class BFont {
public:
	// A copy of the plain font: DejaVu Sans, Book, 11 points.
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);

	BFont& operator=(const BFont& font);
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }

	// B_NAME_NOT_FOUND, and the font unchanged, when the family is not
	// installed. A NULL family keeps the current one; a NULL style picks the
	// family's regular style.
	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	// Derived from the style's name: B_BOLD_FACE, B_ITALIC_FACE or B_REGULAR_FACE.
	uint16 Face() const;

	// Clamped to 1 ... 1000 points.
	void SetSize(float size);
	float Size() const;

	void GetHeight(font_height* height) const;

	// The pen advance DrawString gives the same text. NULL is 0 wide; length
	// counts bytes of UTF-8 and stops early at a NUL.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
		float widthArray[]) const;

	void PrintToStream() const;

private:
	friend struct qb::FontAccess;

	BFont(const char* family, const char* style, float size);
	qb::render::FontFace* ResolvedFace() const;

	font_family fFamily;
	font_style fStyle;
	float fSize;
	// Looked up on first use, so the global fonts need no font machinery at start-up.
	mutable std::atomic<qb::render::FontFace*> fFace;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
