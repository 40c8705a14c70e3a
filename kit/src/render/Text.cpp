// Text: faces found through fontconfig, glyphs rendered by FreeType and kept
// per face and size, drawn antialiased. A character the face lacks comes from
// a fallback font that fontconfig finds for it; scripts whose letters change
// shape with their neighbours (Arabic, the Indic scripts, ...) are shaped by
// HarfBuzz. Text without such letters takes the plain path: one glyph per
// character, advanced by its own width.
#include "render/Render.h"

#include "render/Pixel.h"
#include "render/Span.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb {
namespace render {

namespace {

const float kMinimumSize = 1.0f;
const float kMaximumSize = 1000.0f;
const float kDefaultSize = 11.0f;

// Pen positions beyond this are far outside any surface: nothing is drawn.
const double kCoordinateLimit = double(1 << 28);

const uint32 kReplacementCharacter = 0xfffd;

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

// Decodes one code point of UTF-8 and moves past it. A malformed or cut
// sequence gives U+FFFD and moves one byte, so any bytes are safe.
uint32 NextCodePoint(const char** cursor, const char* end)
{
	const uint8* p = reinterpret_cast<const uint8*>(*cursor);
	const uint8* stop = reinterpret_cast<const uint8*>(end);
	uint8 lead = p[0];
	int32 length;
	uint32 codePoint;
	if (lead < 0x80) {
		*cursor += 1;
		return lead;
	} else if ((lead & 0xe0) == 0xc0) {
		length = 2;
		codePoint = lead & 0x1f;
	} else if ((lead & 0xf0) == 0xe0) {
		length = 3;
		codePoint = lead & 0x0f;
	} else if ((lead & 0xf8) == 0xf0) {
		length = 4;
		codePoint = lead & 0x07;
	} else {
		*cursor += 1;
		return kReplacementCharacter;
	}
	if (stop - p < length) {
		*cursor += 1;
		return kReplacementCharacter;
	}
	for (int32 i = 1; i < length; i++) {
		if ((p[i] & 0xc0) != 0x80) {
			*cursor += 1;
			return kReplacementCharacter;
		}
		codePoint = codePoint << 6 | (p[i] & 0x3f);
	}
	static const uint32 kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
	if (codePoint < kSmallest[length] || codePoint > 0x10ffff
		|| (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
		*cursor += 1;
		return kReplacementCharacter;
	}
	*cursor += length;
	return codePoint;
}

// The end of the text: length bytes, or fewer when a NUL comes first.
const char* TextEnd(const char* utf8, int32 length)
{
	return utf8 + strnlen(utf8, size_t(length));
}

}  // namespace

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

namespace {

// Every face ever made, by request; faces live as long as the process, so the
// registry is never destroyed (window threads may draw while the process exits).
struct Registry {
	std::mutex lock;
	FT_Library library = NULL;
	bool libraryFailed = false;
	bool toldNoFont = false;
	std::map<std::string, std::unique_ptr<FontFace>> faces;
};

Registry& TheRegistry()
{
	static Registry* registry = new Registry;
	return *registry;
}

// The best installed scalable font for pattern, which it destroys; NULL or a
// match the caller destroys.
FcPattern* BestScalableMatch(FcPattern* pattern)
{
	FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = FcFontMatch(NULL, pattern, &result);
	FcPatternDestroy(pattern);
	return match;
}

// The best installed match for family and style, or NULL; the caller destroys it.
FcPattern* MatchPattern(const char* family, const char* style)
{
	FcPattern* pattern = FcPatternCreate();
	if (pattern == NULL)
		return NULL;
	if (family != NULL && family[0] != '\0')
		FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
	if (style != NULL && style[0] != '\0')
		FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
	return BestScalableMatch(pattern);
}

FT_Face OpenFace(FT_Library library, const char* family, const char* style)
{
	FcPattern* match = MatchPattern(family, style);
	if (match == NULL)
		return NULL;
	FcChar8* file = NULL;
	int index = 0;
	FT_Face face = NULL;
	if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
		FcPatternGetInteger(match, FC_INDEX, 0, &index);
		if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0)
			face = NULL;
	}
	FcPatternDestroy(match);
	return face;
}

}  // namespace

FontFace* FindFace(const char* family, const char* style, float size)
{
	if (isnan(size))
		size = kDefaultSize;
	size = std::min(std::max(size, kMinimumSize), kMaximumSize);
	char sizeText[32];
	snprintf(sizeText, sizeof(sizeText), "%a", double(size));
	std::string key = std::string(family != NULL ? family : "") + '\n'
		+ (style != NULL ? style : "") + '\n' + sizeText;

	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.faces.find(key);
	if (found != registry.faces.end())
		return found->second.get();

	if (registry.library == NULL && !registry.libraryFailed)
		registry.libraryFailed = FT_Init_FreeType(&registry.library) != 0;
	FT_Face face = NULL;
	if (registry.library != NULL) {
		face = OpenFace(registry.library, family, style);
		if (face == NULL)
			face = OpenFace(registry.library, NULL, NULL);
	}
	if (face == NULL) {
		// Without it the labels would just be blank, with no word of why.
		if (!registry.toldNoFont) {
			fprintf(stderr, "%s: no font found (fontconfig offers none that FreeType can "
				"open); text will not be drawn\n", program_invocation_short_name);
			registry.toldNoFont = true;
		}
		// Remembered, so that every later measure does not ask fontconfig again.
		registry.faces[key];
		return NULL;
	}
	std::unique_ptr<FontFace>& slot = registry.faces[key];
	slot.reset(new FontFace(face, size));
	return slot.get();
}

bool MatchFont(const char* family, const char* style, FontName* found)
{
	if (family == NULL || family[0] == '\0' || found == NULL)
		return false;
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	FcPattern* match = MatchPattern(family, style);
	if (match == NULL)
		return false;

	// fontconfig always offers something; only a font of the family asked for counts.
	bool familyFound = false;
	FcChar8* name = NULL;
	for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; i++) {
		if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) {
			snprintf(found->family, sizeof(found->family), "%s", name);
			familyFound = true;
			break;
		}
	}
	if (familyFound) {
		// A font may carry several style names; prefer the one asked for.
		found->style[0] = '\0';
		for (int i = 0; FcPatternGetString(match, FC_STYLE, i, &name) == FcResultMatch; i++) {
			const char* text = reinterpret_cast<const char*>(name);
			if (i == 0 || (style != NULL && strcasecmp(text, style) == 0))
				snprintf(found->style, sizeof(found->style), "%s", text);
		}
	}
	FcPatternDestroy(match);
	return familyFound;
}

namespace {

// The installed font fontconfig prefers for showing codePoint, if any has it.
bool FindFontWith(uint32 codePoint, std::string* file, int* index)
{
	FcPattern* pattern = FcPatternCreate();
	FcCharSet* characters = FcCharSetCreate();
	if (pattern == NULL || characters == NULL) {
		if (pattern != NULL)
			FcPatternDestroy(pattern);
		if (characters != NULL)
			FcCharSetDestroy(characters);
		return false;
	}
	FcCharSetAddChar(characters, codePoint);
	FcPatternAddCharSet(pattern, FC_CHARSET, characters);
	FcCharSetDestroy(characters);
	FcPattern* match = BestScalableMatch(pattern);
	if (match == NULL)
		return false;
	// The best match need not have the character at all.
	FcCharSet* covered = NULL;
	FcChar8* path = NULL;
	bool found = FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch
		&& FcCharSetHasChar(covered, codePoint)
		&& FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
	if (found) {
		*file = reinterpret_cast<const char*>(path);
		*index = 0;
		FcPatternGetInteger(match, FC_INDEX, 0, index);
	}
	FcPatternDestroy(match);
	return found;
}

// Characters drawn as nothing or as the face's own box, never looked for elsewhere.
bool IsControl(uint32 codePoint)
{
	return codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)
		|| codePoint == kReplacementCharacter;
}

}  // namespace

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

hb_font_t* FontFace::Shaper(size_t slot)
{
	hb_font_t*& shaper = slot == 0 ? fShaper : fFallbacks[slot - 1].shaper;
	if (shaper == NULL) {
		shaper = hb_ft_font_create_referenced(SlotFace(slot));
		// Unhinted advances, as the plain path measures.
		hb_ft_font_set_load_flags(shaper, FT_LOAD_NO_HINTING);
	}
	return shaper;
}

const Glyph* FontFace::ShapedGlyph(size_t slot, FT_UInt index)
{
	std::unique_ptr<Glyph>& glyph = fShapedGlyphs[uint64(slot) << 32 | index];
	if (glyph == NULL)
		glyph = RenderIndex(SlotFace(slot), index);
	return glyph.get();
}

namespace {

// Letters whose form depends on their neighbours: Arabic, Syriac, Thaana,
// N'Ko, the Indic scripts, Thai to Khmer, and the Arabic presentation forms.
bool NeedsShaping(uint32 codePoint)
{
	return (codePoint >= 0x0600 && codePoint <= 0x08ff)
		|| (codePoint >= 0x0900 && codePoint <= 0x0dff)
		|| (codePoint >= 0x0e00 && codePoint <= 0x0fff)
		|| (codePoint >= 0x1000 && codePoint <= 0x109f)
		|| (codePoint >= 0x1780 && codePoint <= 0x17ff)
		|| (codePoint >= 0xfb50 && codePoint <= 0xfdff)
		|| (codePoint >= 0xfe70 && codePoint <= 0xfeff);
}

// Whether any character of the text needs shaping. Those all lie at U+0600
// and above, so text with no byte from 0xd8 up has none and is seen at once.
bool TextNeedsShaping(const char* utf8, const char* end)
{
	const uint8* p = reinterpret_cast<const uint8*>(utf8);
	const uint8* stop = reinterpret_cast<const uint8*>(end);
	while (p < stop && *p < 0xd8)
		p++;
	for (const char* cursor = reinterpret_cast<const char*>(p); cursor < end;) {
		if (NeedsShaping(NextCodePoint(&cursor, end)))
			return true;
	}
	return false;
}

hb_script_t ScriptOf(uint32 codePoint)
{
	return hb_unicode_script(hb_unicode_funcs_get_default(), codePoint);
}

// Spaces, joiners and marks stay inside a run of shaped letters.
bool JoinsRun(uint32 codePoint)
{
	const hb_script_t script = ScriptOf(codePoint);
	return codePoint == ' ' || codePoint == 0xa0 || script == HB_SCRIPT_INHERITED;
}

}  // namespace

float FontFace::Shape(const char* utf8, const char* end, std::vector<PlacedGlyph>* placed)
{
	std::vector<uint32> codePoints;
	for (const char* cursor = utf8; cursor < end;)
		codePoints.push_back(NextCodePoint(&cursor, end));

	std::lock_guard<std::mutex> guard(fLock);
	const size_t count = codePoints.size();
	float pen = 0;
	for (size_t i = 0; i < count;) {
		if (!NeedsShaping(codePoints[i])) {
			const Glyph* glyph = GlyphLocked(codePoints[i]);
			placed->push_back(PlacedGlyph{glyph, pen, 0});
			pen += glyph->advance;
			i++;
			continue;
		}
		// A run of one script, with the spaces and marks inside it; trailing
		// spaces are left to the plain path.
		const hb_script_t script = ScriptOf(codePoints[i]);
		size_t runEnd = i + 1;
		for (size_t j = i + 1; j < count; j++) {
			if (NeedsShaping(codePoints[j]) && ScriptOf(codePoints[j]) == script)
				runEnd = j + 1;
			else if (!JoinsRun(codePoints[j]))
				break;
		}
		while (runEnd < count && ScriptOf(codePoints[runEnd]) == HB_SCRIPT_INHERITED)
			runEnd++;
		pen = ShapeRun(codePoints.data(), count, i, runEnd - i, pen, placed);
		i = runEnd;
	}
	return pen;
}

float FontFace::ShapeRun(const uint32* codePoints, size_t count, size_t start, size_t length,
	float pen, std::vector<PlacedGlyph>* placed)
{
	const size_t slot = SlotFor(codePoints[start]);
	if (fBuffer == NULL)
		fBuffer = hb_buffer_create();
	hb_buffer_clear_contents(fBuffer);
	// The whole text is context, so letters join across the run's ends.
	hb_buffer_add_codepoints(fBuffer, codePoints, int(count), unsigned(start), int(length));
	hb_buffer_guess_segment_properties(fBuffer);
	hb_shape(Shaper(slot), fBuffer, NULL, 0);

	unsigned glyphCount = 0;
	const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(fBuffer, &glyphCount);
	const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(fBuffer, NULL);
	for (unsigned g = 0; g < glyphCount; g++) {
		const Glyph* glyph = ShapedGlyph(slot, infos[g].codepoint);
		placed->push_back(PlacedGlyph{glyph, pen + positions[g].x_offset / 64.0f,
			positions[g].y_offset / 64.0f});
		pen += positions[g].x_advance / 64.0f;
	}
	return pen;
}

FontMetrics Metrics(FontFace* face)
{
	if (face == NULL)
		return FontMetrics{0, 0, 0};
	return face->Metrics();
}

float StringWidth(FontFace* face, const char* utf8, int32 length)
{
	if (face == NULL || utf8 == NULL || length <= 0)
		return 0;
	const char* end = TextEnd(utf8, length);
	if (TextNeedsShaping(utf8, end)) {
		std::vector<PlacedGlyph> placed;
		return face->Shape(utf8, end, &placed);
	}
	float width = 0;
	for (const char* cursor = utf8; cursor < end;)
		width += face->GlyphFor(NextCodePoint(&cursor, end))->advance;
	return width;
}

void PrefixWidths(FontFace* face, const char* utf8, int32 length, const int32* offsets,
	int32 count, float* widths)
{
	const char* end = face != NULL && utf8 != NULL && length > 0 ? TextEnd(utf8, length) : utf8;
	if (end == utf8 || TextNeedsShaping(utf8, end)) {
		for (int32 i = 0; i < count; i++)
			widths[i] = StringWidth(face, utf8, offsets[i]);
		return;
	}
	float width = 0;
	const char* cursor = utf8;
	for (int32 i = 0; i < count; i++) {
		const char* stop = utf8 + std::min(std::max(offsets[i], 0), int32(end - utf8));
		while (cursor < stop)
			width += face->GlyphFor(NextCodePoint(&cursor, end))->advance;
		widths[i] = width;
	}
}

namespace {

// Blends one glyph's coverage into the surface at (x, y), its top-left pixel.
template <typename Blend>
void BlitGlyph(Surface& surface, const pixman_region32_t& clip, const Glyph& glyph, int64 x,
	int64 y, Blend blend)
{
	IntRect rect = {int32(x), int32(y), int32(x + glyph.width - 1), int32(y + glyph.height - 1)};
	pixman_box32_t box;
	if (!SurfaceBox(surface, rect, &box))
		return;
	uint32* pixels = surface.Pixels();
	const int32 stride = surface.Stride();
	ForEachClippedBox(clip, box, [&](const pixman_box32_t& cut) {
		for (int32 row = cut.y1; row < cut.y2; row++) {
			const uint8* coverage
				= glyph.coverage.get() + size_t(row - y) * glyph.width + (cut.x1 - x);
			uint32* target = pixels + size_t(row) * stride;
			for (int32 column = cut.x1; column < cut.x2; column++, coverage++) {
				if (*coverage != 0)
					target[column] = blend(target[column], *coverage);
			}
		}
	});
}

template <typename Blend>
float DrawGlyphs(Surface& surface, const pixman_region32_t& clip, FontFace* face,
	const char* utf8, const char* end, double x, double y, Blend blend)
{
	const int64 baseline = int64(floor(y + 0.5));
	if (TextNeedsShaping(utf8, end)) {
		std::vector<PlacedGlyph> placed;
		const float advance = face->Shape(utf8, end, &placed);
		for (const PlacedGlyph& at : placed) {
			if (at.glyph->width > 0) {
				int64 pen = int64(floor(x + at.x + 0.5));
				int64 top = int64(floor(y - at.y + 0.5));
				BlitGlyph(surface, clip, *at.glyph, pen + at.glyph->left, top - at.glyph->top,
					blend);
			}
		}
		return advance;
	}
	float advance = 0;
	for (const char* cursor = utf8; cursor < end;) {
		const Glyph* glyph = face->GlyphFor(NextCodePoint(&cursor, end));
		if (glyph->width > 0) {
			int64 pen = int64(floor(x + advance + 0.5));
			BlitGlyph(surface, clip, *glyph, pen + glyph->left, baseline - glyph->top, blend);
		}
		advance += glyph->advance;
	}
	return advance;
}

}  // namespace

float DrawString(Surface& surface, const pixman_region32_t& clip, FontFace* face,
	const char* utf8, int32 length, float x, float y, const Paint& paint)
{
	if (face == NULL || utf8 == NULL || length <= 0)
		return 0;
	// Written so that NaN fails too.
	if (!(fabs(x) < kCoordinateLimit && fabs(y) < kCoordinateLimit)
		|| !pixman_region32_not_empty(&clip)) {
		return StringWidth(face, utf8, length);
	}

	const char* end = TextEnd(utf8, length);
	const uint32 high = OpaquePixel(paint.high);
	const uint32 low = OpaquePixel(paint.low);
	switch (paint.mode) {
		case B_OP_COPY:
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32, uint32 coverage) { return Lerp(low, high, coverage); });
		case B_OP_ERASE:
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) { return Lerp(pixel, low, coverage); });
		case B_OP_INVERT:
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) {
					return Lerp(pixel, ~pixel | kOpaque, coverage);
				});
		case B_OP_ALPHA: {
			const uint32 alpha = paint.high.alpha;
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) {
					return Lerp(pixel, high, DivideBy255(coverage * alpha));
				});
		}
		default:
			// B_OP_OVER, and the arithmetic modes, which have no meaning of
			// their own for text: the glyph blends over the pixels beneath.
			return DrawGlyphs(surface, clip, face, utf8, end, x, y,
				[=](uint32 pixel, uint32 coverage) { return Lerp(pixel, high, coverage); });
	}
}

}  // namespace render
}  // namespace qb
