// SPDX-License-Identifier: MIT
// A face's glyphs: rendered by FreeType, antialiased, once per face and size,
// and kept. A character the face lacks comes from a fallback font that
// fontconfig finds for it.
#include "render/FontFace.h"

#include "render/FontRegistry.h"
#include "support/Utf8.h"

#include <math.h>

#include <algorithm>

namespace qb {
namespace render {

using support::kReplacementCharacter;

namespace {

// Characters drawn as nothing or as the face's own box, never looked for elsewhere.
bool IsControl(uint32 codePoint)
{
	return codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)
		|| codePoint == kReplacementCharacter;
}

}  // namespace

FontFace::FontFace(FT_Face face, float size)
	: fFace(face)
{
	FT_Set_Char_Size(face, 0, FT_F26Dot6(lroundf(size * 64)), 72, 72);
	if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
		// Unrounded, from the design units: the list view's row height
		// depends on these exact figures.
		float scale = size / face->units_per_EM;
		fMetrics.ascent = face->ascender * scale;
		fMetrics.descent = -face->descender * scale;
		fMetrics.leading = std::max(0.0f, (face->height - face->ascender + face->descender) * scale);
	} else {
		const FT_Size_Metrics& metrics = face->size->metrics;
		fMetrics.ascent = metrics.ascender / 64.0f;
		fMetrics.descent = -metrics.descender / 64.0f;
		fMetrics.leading
			= std::max(0.0f, (metrics.height - metrics.ascender + metrics.descender) / 64.0f);
	}
	for (auto& glyph : fLatinGlyphs)
		glyph.store(NULL, std::memory_order_relaxed);
	// Fallback fonts are opened at the same size.
	fSize = size;
}

const Glyph* FontFace::GlyphFor(uint32 codePoint)
{
	if (codePoint < 256) {
		const Glyph* glyph = fLatinGlyphs[codePoint].load(std::memory_order_acquire);
		if (glyph != NULL)
			return glyph;
	}
	std::lock_guard<std::mutex> guard(fLock);
	return GlyphLocked(codePoint);
}

const Glyph* FontFace::GlyphLocked(uint32 codePoint)
{
	if (codePoint < 256) {
		if (fLatinStore[codePoint] == NULL) {
			fLatinStore[codePoint] = RenderGlyph(codePoint);
			fLatinGlyphs[codePoint].store(fLatinStore[codePoint].get(), std::memory_order_release);
		}
		return fLatinStore[codePoint].get();
	}
	std::unique_ptr<Glyph>& slot = fOtherGlyphs[codePoint];
	if (slot == NULL)
		slot = RenderGlyph(codePoint);
	return slot.get();
}

std::unique_ptr<Glyph> FontFace::RenderGlyph(uint32 codePoint)
{
	FT_Face face = SlotFace(SlotFor(codePoint));
	return RenderIndex(face, FT_Get_Char_Index(face, codePoint));
}

std::unique_ptr<Glyph> FontFace::RenderIndex(FT_Face face, FT_UInt index)
{
	std::unique_ptr<Glyph> glyph(new Glyph);
	// Light hinting sharpens rows only; the advance stays the unhinted one,
	// so widths scale smoothly with the size.
	if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0)
		return glyph;
	FT_GlyphSlot slot = face->glyph;
	glyph->advance = FT_IS_SCALABLE(face) ? slot->linearHoriAdvance / 65536.0f
		: slot->advance.x / 64.0f;
	if (slot->format != FT_GLYPH_FORMAT_BITMAP
		&& FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) {
		return glyph;
	}

	const FT_Bitmap& bitmap = slot->bitmap;
	if (bitmap.width == 0 || bitmap.rows == 0
		|| (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)) {
		return glyph;
	}
	glyph->left = slot->bitmap_left;
	glyph->top = slot->bitmap_top;
	glyph->width = int32(bitmap.width);
	glyph->height = int32(bitmap.rows);
	glyph->coverage.reset(new uint8[size_t(glyph->width) * glyph->height]);
	const uint32 maximum = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1
		? bitmap.num_grays - 1 : 1;
	for (int32 y = 0; y < glyph->height; y++) {
		const uint8* source = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
		uint8* target = glyph->coverage.get() + size_t(y) * glyph->width;
		for (int32 x = 0; x < glyph->width; x++) {
			uint32 value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
				? (source[x >> 3] >> (7 - (x & 7))) & 1 : source[x];
			target[x] = uint8(value * 255 / maximum);
		}
	}
	return glyph;
}

size_t FontFace::SlotFor(uint32 codePoint)
{
	if (FT_Get_Char_Index(fFace, codePoint) != 0 || IsControl(codePoint))
		return 0;
	for (size_t i = 0; i < fFallbacks.size(); i++) {
		if (FT_Get_Char_Index(fFallbacks[i].face, codePoint) != 0)
			return i + 1;
	}

	// The library and fontconfig are shared by every face.
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	std::string file;
	int index = 0;
	if (registry.library == NULL || !FindFontWith(codePoint, &file, &index))
		return 0;
	for (const Fallback& fallback : fFallbacks) {
		// Known, and yet without the character: fontconfig's list was wrong.
		if (fallback.file == file && fallback.index == index)
			return 0;
	}
	FT_Face face = NULL;
	if (FT_New_Face(registry.library, file.c_str(), index, &face) != 0)
		return 0;
	FT_Set_Char_Size(face, 0, FT_F26Dot6(lroundf(fSize * 64)), 72, 72);
	fFallbacks.push_back(Fallback{file, index, face, NULL});
	return FT_Get_Char_Index(face, codePoint) != 0 ? fFallbacks.size() : 0;
}

const Glyph* FontFace::ShapedGlyph(size_t slot, FT_UInt index)
{
	std::unique_ptr<Glyph>& glyph = fShapedGlyphs[uint64(slot) << 32 | index];
	if (glyph == NULL)
		glyph = RenderIndex(SlotFace(slot), index);
	return glyph.get();
}

}  // namespace render
}  // namespace qb
