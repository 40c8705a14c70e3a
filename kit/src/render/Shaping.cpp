// SPDX-License-Identifier: MIT
// Shaping: scripts whose letters change shape with their neighbours (Arabic,
// the Indic scripts, ...) are laid out by HarfBuzz, a run of one script at a
// time, with the whole text as context.
#include "render/FontFace.h"

#include "support/Utf8.h"

#include <hb-ft.h>

namespace qb {
namespace render {

using support::NextCodePoint;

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

// The letters that need shaping all lie at U+0600 and above, so text with no
// byte from 0xd8 up has none and is seen at once.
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

}  // namespace render
}  // namespace qb
