// SPDX-License-Identifier: MIT
// A face's glyphs: measured by FreeType once per face and size, rendered
// antialiased once drawn, and kept until they outgrow the face's budget. A
// character the face lacks comes from a fallback font that fontconfig finds
// for it.
#include "render/FontFace.h"

#include "render/FontRegistry.h"
#include "support/Utf8.h"

#include FT_OUTLINE_H

#include <math.h>

#include <algorithm>
#include <atomic>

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

bool IsUncovered(const Registry& registry, uint32 codePoint)
{
	return codePoint < registry.uncovered.size() && registry.uncovered[codePoint];
}

// A glyph the face's maps hold, without its bitmap: the glyph and a map
// node's own pointers and hash.
const size_t kGlyphEntryBytes = sizeof(Glyph) + 4 * sizeof(void*);

std::atomic<uint64> sNextSerial{1};

size_t BytesOf(const GlyphBitmap& bitmap)
{
	return sizeof(GlyphBitmap) + size_t(bitmap.width) * bitmap.height
		+ bitmap.ink.capacity() * sizeof(InkRun);
}

void MarkUncovered(Registry& registry, uint32 codePoint)
{
	if (registry.uncovered.empty())
		registry.uncovered.resize(support::kCodePointLimit);
	if (codePoint < registry.uncovered.size())
		registry.uncovered[codePoint] = true;
}

}  // namespace

uint64 FaceSerial(const FontFace* face)
{
	return face->Serial();
}

FontFace::FontFace(FT_Face face, float size)
	: fFace(face),
	  fSerial(sNextSerial.fetch_add(1, std::memory_order_relaxed))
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

FontFace::~FontFace()
{
	if (fBuffer != NULL)
		hb_buffer_destroy(fBuffer);
	// A shaper holds its FreeType face too.
	if (fShaper != NULL)
		hb_font_destroy(fShaper);
	for (Fallback& fallback : fFallbacks) {
		if (fallback.shaper != NULL)
			hb_font_destroy(fallback.shaper);
		FT_Done_Face(fallback.face);
	}
	FT_Done_Face(fFace);
}

FaceUse::FaceUse(FontFace* face)
	: fFace(face)
{
	if (fFace == NULL)
		return;
	fFace->ForgetIfOverBudget();
	fFace->fUse.lock_shared();
}

FaceUse::~FaceUse()
{
	if (fFace == NULL)
		return;
	fFace->fUse.unlock_shared();
	fFace->ForgetIfOverBudget();
}

void FontFace::ForgetIfOverBudget()
{
	// Another thread's operation may hold glyphs of the cache: it is let go
	// at the end of some later one.
	if (CachedBytes() <= kFaceCacheBytes || !fUse.try_lock())
		return;
	{
		std::lock_guard<std::mutex> guard(fLock);
		for (std::unique_ptr<Glyph>& glyph : fLatinStore) {
			if (glyph != NULL) {
				glyph->bitmap.store(NULL, std::memory_order_relaxed);
				glyph->bitmapStore.reset();
			}
		}
		fOtherGlyphs.clear();
		fShapedGlyphs.clear();
		fCachedBytes.store(0, std::memory_order_relaxed);
	}
	fUse.unlock();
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
			const size_t slot = SlotFor(codePoint);
			fLatinStore[codePoint] = LoadGlyph(slot, FT_Get_Char_Index(SlotFace(slot), codePoint));
			fLatinGlyphs[codePoint].store(fLatinStore[codePoint].get(), std::memory_order_release);
		}
		return fLatinStore[codePoint].get();
	}
	std::unique_ptr<Glyph>& glyph = fOtherGlyphs[codePoint];
	if (glyph == NULL) {
		const size_t slot = SlotFor(codePoint);
		glyph = LoadGlyph(slot, FT_Get_Char_Index(SlotFace(slot), codePoint));
		AddCachedBytes(kGlyphEntryBytes);
	}
	return glyph.get();
}

const GlyphBitmap* FontFace::BitmapOf(const Glyph* glyph)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (glyph->bitmapStore == NULL) {
		glyph->bitmapStore = RenderBitmap(*glyph);
		AddCachedBytes(BytesOf(*glyph->bitmapStore));
		glyph->bitmap.store(glyph->bitmapStore.get(), std::memory_order_release);
	}
	return glyph->bitmapStore.get();
}

std::unique_ptr<Glyph> FontFace::LoadGlyph(size_t slot, FT_UInt index)
{
	std::unique_ptr<Glyph> glyph(new Glyph);
	glyph->slot = slot;
	glyph->index = index;
	FT_Face face = SlotFace(slot);
	// Light hinting sharpens rows only; the advance stays the unhinted one,
	// so widths scale smoothly with the size.
	if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0)
		return glyph;
	FT_GlyphSlot loaded = face->glyph;
	glyph->advance = FT_IS_SCALABLE(face) ? loaded->linearHoriAdvance / 65536.0f
		: loaded->advance.x / 64.0f;
	if (loaded->format == FT_GLYPH_FORMAT_BITMAP) {
		glyph->left = loaded->bitmap_left;
		glyph->top = loaded->bitmap_top;
		glyph->width = int32(loaded->bitmap.width);
		glyph->height = int32(loaded->bitmap.rows);
	} else if (loaded->format == FT_GLYPH_FORMAT_OUTLINE && loaded->outline.n_points > 0) {
		// The outline's box in whole pixels, and a pixel more on each side
		// than the rasteriser's own rounding can take.
		FT_BBox box;
		FT_Outline_Get_CBox(&loaded->outline, &box);
		const int32 left = int32(floor(box.xMin / 64.0)) - 1;
		const int32 right = int32(ceil(box.xMax / 64.0)) + 1;
		const int32 bottom = int32(floor(box.yMin / 64.0)) - 1;
		const int32 top = int32(ceil(box.yMax / 64.0)) + 1;
		glyph->left = left;
		glyph->top = top;
		glyph->width = right - left;
		glyph->height = top - bottom;
	}
	return glyph;
}

std::unique_ptr<GlyphBitmap> FontFace::RenderBitmap(const Glyph& glyph)
{
	std::unique_ptr<GlyphBitmap> bitmap(new GlyphBitmap);
	FT_Face face = SlotFace(glyph.slot);
	if (FT_Load_Glyph(face, glyph.index, FT_LOAD_TARGET_LIGHT) != 0)
		return bitmap;
	FT_GlyphSlot slot = face->glyph;
	if (slot->format != FT_GLYPH_FORMAT_BITMAP
		&& FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) {
		return bitmap;
	}

	const FT_Bitmap& rendered = slot->bitmap;
	if (rendered.width == 0 || rendered.rows == 0
		|| (rendered.pixel_mode != FT_PIXEL_MODE_GRAY
			&& rendered.pixel_mode != FT_PIXEL_MODE_MONO)) {
		return bitmap;
	}
	bitmap->left = slot->bitmap_left;
	bitmap->top = slot->bitmap_top;
	bitmap->width = int32(rendered.width);
	bitmap->height = int32(rendered.rows);
	bitmap->coverage.reset(new uint8[size_t(bitmap->width) * bitmap->height]);
	const uint32 maximum = rendered.pixel_mode == FT_PIXEL_MODE_GRAY && rendered.num_grays > 1
		? rendered.num_grays - 1 : 1;
	for (int32 y = 0; y < bitmap->height; y++) {
		const uint8* source = rendered.buffer + ptrdiff_t(y) * rendered.pitch;
		uint8* target = bitmap->coverage.get() + size_t(y) * bitmap->width;
		for (int32 x = 0; x < bitmap->width; x++) {
			uint32 value = rendered.pixel_mode == FT_PIXEL_MODE_MONO
				? (source[x >> 3] >> (7 - (x & 7))) & 1 : source[x];
			target[x] = uint8(value * 255 / maximum);
		}
		for (int32 x = 0; x < bitmap->width;) {
			if (target[x] == 0) {
				x++;
				continue;
			}
			const int32 start = x;
			while (x < bitmap->width && target[x] != 0)
				x++;
			bitmap->ink.push_back(InkRun{y, start, x - start});
		}
	}
	return bitmap;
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
	if (registry.library == NULL || IsUncovered(registry, codePoint))
		return 0;
	const size_t slot = OpenFallbackFor(registry, codePoint);
	if (slot == 0)
		MarkUncovered(registry, codePoint);
	return slot;
}

size_t FontFace::OpenFallbackFor(Registry& registry, uint32 codePoint)
{
	std::string file;
	int index = 0;
	if (!FindFontWith(codePoint, &file, &index))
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
	if (glyph == NULL) {
		glyph = LoadGlyph(slot, index);
		AddCachedBytes(kGlyphEntryBytes);
	}
	return glyph.get();
}

}  // namespace render
}  // namespace qb
