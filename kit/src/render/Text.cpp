// Text: faces found through fontconfig, glyphs rendered by FreeType and kept
// per face and size, drawn antialiased.
#include "render/Render.h"

#include "render/Pixel.h"
#include "render/Span.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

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

class FontFace {
public:
	FontFace(FT_Face face, float size);

	const FontMetrics& Metrics() const { return fMetrics; }
	const Glyph* GlyphFor(uint32 codePoint);

private:
	FontFace(const FontFace&) = delete;
	FontFace& operator=(const FontFace&) = delete;

	std::unique_ptr<Glyph> RenderGlyph(uint32 codePoint);

	FontMetrics fMetrics;
	// Guards fFace and fOtherGlyphs; Latin-1 glyphs, once made, are read without it.
	std::mutex fLock;
	FT_Face fFace;
	std::atomic<const Glyph*> fLatinGlyphs[256];
	std::unique_ptr<Glyph> fLatinStore[256];
	std::unordered_map<uint32, std::unique_ptr<Glyph>> fOtherGlyphs;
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
}

const Glyph* FontFace::GlyphFor(uint32 codePoint)
{
	if (codePoint < 256) {
		const Glyph* glyph = fLatinGlyphs[codePoint].load(std::memory_order_acquire);
		if (glyph != NULL)
			return glyph;
		std::lock_guard<std::mutex> guard(fLock);
		if (fLatinStore[codePoint] == NULL) {
			fLatinStore[codePoint] = RenderGlyph(codePoint);
			fLatinGlyphs[codePoint].store(fLatinStore[codePoint].get(), std::memory_order_release);
		}
		return fLatinStore[codePoint].get();
	}

	std::lock_guard<std::mutex> guard(fLock);
	std::unique_ptr<Glyph>& slot = fOtherGlyphs[codePoint];
	if (slot == NULL)
		slot = RenderGlyph(codePoint);
	return slot.get();
}

std::unique_ptr<Glyph> FontFace::RenderGlyph(uint32 codePoint)
{
	std::unique_ptr<Glyph> glyph(new Glyph);
	FT_UInt index = FT_Get_Char_Index(fFace, codePoint);
	// Light hinting sharpens rows only; the advance stays the unhinted one,
	// so widths scale smoothly with the size.
	if (FT_Load_Glyph(fFace, index, FT_LOAD_TARGET_LIGHT) != 0)
		return glyph;
	FT_GlyphSlot slot = fFace->glyph;
	glyph->advance = FT_IS_SCALABLE(fFace) ? slot->linearHoriAdvance / 65536.0f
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
	FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = FcFontMatch(NULL, pattern, &result);
	FcPatternDestroy(pattern);
	return match;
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
	float width = 0;
	for (const char* cursor = utf8; cursor < end;)
		width += face->GlyphFor(NextCodePoint(&cursor, end))->advance;
	return width;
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
