// SPDX-License-Identifier: MIT
// A font face at one size: its glyphs rendered by FreeType and cached, the
// fallback fonts that draw the characters it lacks, and the shaping of the
// scripts whose letters change with their neighbours. Any thread.
#ifndef QB_RENDER_FONT_FACE_H
#define QB_RENDER_FONT_FACE_H

#include "render/Render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb {
namespace render {

struct Glyph {
	// The bitmap's top-left pixel relative to the pen on the baseline: left
	// to the right of the pen, top above the baseline.
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	float advance = 0;
	std::unique_ptr<uint8[]> coverage;
};

// One glyph of shaped text, at its place relative to the pen's start on the baseline.
struct PlacedGlyph {
	const Glyph* glyph;
	float x;
	float y;  // up from the baseline
};

class FontFace {
public:
	FontFace(FT_Face face, float size);

	const FontMetrics& Metrics() const { return fMetrics; }
	const Glyph* GlyphFor(uint32 codePoint);
	// Lays out text that needs shaping; returns the pen's advance.
	float Shape(const char* utf8, const char* end, std::vector<PlacedGlyph>* placed);

private:
	FontFace(const FontFace&) = delete;
	FontFace& operator=(const FontFace&) = delete;

	// A font that has glyphs the face lacks, opened at the face's size.
	struct Fallback {
		std::string file;
		int index;
		FT_Face face;
		hb_font_t* shaper;
	};

	// The callers hold fLock.
	const Glyph* GlyphLocked(uint32 codePoint);
	std::unique_ptr<Glyph> RenderGlyph(uint32 codePoint);
	std::unique_ptr<Glyph> RenderIndex(FT_Face face, FT_UInt index);
	// The face that draws codePoint: 0 the face itself, 1 on its fallbacks;
	// the face itself when no font has it.
	size_t SlotFor(uint32 codePoint);
	FT_Face SlotFace(size_t slot) { return slot == 0 ? fFace : fFallbacks[slot - 1].face; }
	hb_font_t* Shaper(size_t slot);
	const Glyph* ShapedGlyph(size_t slot, FT_UInt index);
	float ShapeRun(const uint32* codePoints, size_t count, size_t start, size_t length,
		float pen, std::vector<PlacedGlyph>* placed);

	FontMetrics fMetrics;
	float fSize = 0;
	// Guards everything below but fLatinGlyphs; Latin-1 glyphs, once made,
	// are read without it.
	std::mutex fLock;
	FT_Face fFace;
	hb_font_t* fShaper = NULL;
	std::atomic<const Glyph*> fLatinGlyphs[256];
	std::unique_ptr<Glyph> fLatinStore[256];
	std::unordered_map<uint32, std::unique_ptr<Glyph>> fOtherGlyphs;
	// By slot and glyph index: shaping picks glyphs, not characters.
	std::unordered_map<uint64, std::unique_ptr<Glyph>> fShapedGlyphs;
	std::vector<Fallback> fFallbacks;
	hb_buffer_t* fBuffer = NULL;
};

// Whether any character of the text needs shaping; text without one takes
// the plain path: one glyph per character, advanced by its own width.
bool TextNeedsShaping(const char* utf8, const char* end);

}  // namespace render
}  // namespace qb

#endif
