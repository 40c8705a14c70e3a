// SPDX-License-Identifier: MIT
// A font face at one size: its glyphs measured and, once drawn, rendered by
// FreeType, cached within a budget; the fallback fonts that draw the characters it lacks, and the shaping of the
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
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb {
namespace render {

struct Registry;

// A stretch of one bitmap row whose pixels all have some coverage.
struct InkRun {
	int32 row;
	int32 column;
	int32 length;
};

// A glyph's pixels: rendered when the glyph is first drawn inside a drawing
// area, and dropped with the rest of its face's cache.
struct GlyphBitmap {
	// The top-left pixel relative to the pen on the baseline: left to the
	// right of the pen, top above the baseline.
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	std::unique_ptr<uint8[]> coverage;
	// The inked stretches, row by row from the top: drawing walks these,
	// never the blank pixels around and between the strokes.
	std::vector<InkRun> ink;
};

// A glyph as text is measured and laid out: its advance, and a box placed as
// its bitmap is that holds every pixel the bitmap inks (width 0 when it inks
// none). Measuring renders nothing.
struct Glyph {
	float advance = 0;
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	// The slot of the face that draws it, and its index there.
	size_t slot = 0;
	FT_UInt index = 0;
	// Made under the face's lock; once made, read without it.
	mutable std::unique_ptr<GlyphBitmap> bitmapStore;
	mutable std::atomic<const GlyphBitmap*> bitmap{NULL};
};

// One glyph of shaped text, at its place relative to the pen's start on the baseline.
struct PlacedGlyph {
	const Glyph* glyph;
	float x;
	float y;  // up from the baseline
};

// What a face's cached glyphs may take before the face lets them go: some
// thousands of glyphs at the usual sizes, a few hundred at 100 pixels.
const size_t kFaceCacheBytes = size_t(4) << 20;

class FontFace {
public:
	// Takes face; made and destroyed with the registry's lock held, as
	// FreeType's library is shared.
	FontFace(FT_Face face, float size);
	~FontFace();

	const FontMetrics& Metrics() const { return fMetrics; }
	// Never the same for two faces of the process, even one made where
	// another was destroyed.
	uint64 Serial() const { return fSerial; }
	// Glyphs, their layout and their bitmaps are asked for inside a FaceUse,
	// and stay valid while it lasts.
	const Glyph* GlyphFor(uint32 codePoint);
	// Lays out text that needs shaping, in the order the bidirectional
	// algorithm shows it from the left; returns the pen's advance.
	float Shape(const char* utf8, const char* end, std::vector<PlacedGlyph>* placed);
	// The glyph's bitmap, rendered if no thread has yet.
	const GlyphBitmap* BitmapOf(const Glyph* glyph);

	// What the cached glyphs take, about (for the tests).
	size_t CachedBytes() const { return fCachedBytes.load(std::memory_order_relaxed); }

private:
	friend class FaceUse;
	friend void HoldFace(FontFace* face);
	friend void ReleaseFace(FontFace* face);

	FontFace(const FontFace&) = delete;
	FontFace& operator=(const FontFace&) = delete;

	// A font that has glyphs the face lacks, opened at the face's size.
	struct Fallback {
		std::string file;
		int index;
		FT_Face face;
		hb_font_t* shaper;
	};

	// Lets every cached glyph go once they take more than kFaceCacheBytes,
	// when no FaceUse holds the face.
	void ForgetIfOverBudget();

	// The callers hold fLock.
	const Glyph* GlyphLocked(uint32 codePoint);
	std::unique_ptr<Glyph> LoadGlyph(size_t slot, FT_UInt index);
	std::unique_ptr<GlyphBitmap> RenderBitmap(const Glyph& glyph);
	void AddCachedBytes(size_t bytes)
	{
		fCachedBytes.store(fCachedBytes.load(std::memory_order_relaxed) + bytes,
			std::memory_order_relaxed);
	}
	// The face that draws codePoint: 0 the face itself, 1 on its fallbacks;
	// the face itself when no font has it.
	size_t SlotFor(uint32 codePoint);
	// Asks fontconfig for a font with codePoint and opens it as a fallback;
	// its slot, or 0. The caller holds the registry's lock too.
	size_t OpenFallbackFor(Registry& registry, uint32 codePoint);
	FT_Face SlotFace(size_t slot) { return slot == 0 ? fFace : fFallbacks[slot - 1].face; }
	hb_font_t* Shaper(size_t slot);
	const Glyph* ShapedGlyph(size_t slot, FT_UInt index);
	// Lay out codePoints[start, end), a run of one embedding level, from pen;
	// they return the pen after it.
	float LayOutLeftToRight(const std::vector<uint32>& codePoints, size_t start, size_t end,
		float pen, std::vector<PlacedGlyph>* placed);
	float LayOutRightToLeft(const std::vector<uint32>& codePoints, size_t start, size_t end,
		float pen, std::vector<PlacedGlyph>* placed);
	float ShapeRun(const std::vector<uint32>& codePoints, size_t start, size_t end,
		hb_direction_t direction, float pen, std::vector<PlacedGlyph>* placed);

	// The registry's hold while it keeps the face, and everyone else's.
	std::atomic<int32> fHolds{0};
	// Shared by the FaceUses; letting the cache go takes it alone.
	std::shared_mutex fUse;
	FontMetrics fMetrics;
	float fSize = 0;
	// Guards everything below and each glyph's bitmapStore; Latin-1 glyphs
	// and bitmaps, once made, are read without it.
	std::mutex fLock;
	FT_Face fFace;
	uint64 fSerial;
	hb_font_t* fShaper = NULL;
	std::atomic<const Glyph*> fLatinGlyphs[256];
	// Kept when the cache is let go; their bitmaps are not.
	std::unique_ptr<Glyph> fLatinStore[256];
	std::unordered_map<uint32, std::unique_ptr<Glyph>> fOtherGlyphs;
	// By slot and glyph index: shaping picks glyphs, not characters.
	std::unordered_map<uint64, std::unique_ptr<Glyph>> fShapedGlyphs;
	// Written under fLock.
	std::atomic<size_t> fCachedBytes{0};
	std::vector<Fallback> fFallbacks;
	hb_buffer_t* fBuffer = NULL;
};

// Held by every operation that asks a face (or none) for glyphs, while it
// uses them: the face lets its cache go only between operations.
class FaceUse {
public:
	explicit FaceUse(FontFace* face);
	~FaceUse();

private:
	FaceUse(const FaceUse&) = delete;
	FaceUse& operator=(const FaceUse&) = delete;

	FontFace* fFace;
};

// Whether any character of the text needs shaping or sets a direction; text
// without one takes the plain path: one glyph per character, left to right,
// advanced by its own width.
bool TextNeedsShaping(const char* utf8, const char* end);

}  // namespace render
}  // namespace qb

#endif
