// SPDX-License-Identifier: MIT
// Text beyond the plain path. The Unicode bidirectional algorithm (FriBidi)
// gives each character its level; runs of one level are put in the order it
// gives, left to right. Runs that go right to left, and letters whose form
// depends on their neighbours (Arabic, the Indic scripts, ...), are shaped by
// HarfBuzz a script at a time, with the whole text as context.
#include "render/FontFace.h"

#include "support/Utf8.h"

#include <fribidi.h>
#include <hb-ft.h>

#include <algorithm>

namespace qb {
namespace render {

using support::NextCodePoint;

namespace {

// Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic and the Arabic
// extensions; the Hebrew and Arabic presentation forms; and the blocks of
// right-to-left scripts past the Basic Multilingual Plane.
bool IsRightToLeftScript(uint32 codePoint)
{
	return (codePoint >= 0x0590 && codePoint <= 0x08ff)
		|| (codePoint >= 0xfb1d && codePoint <= 0xfdff)
		|| (codePoint >= 0xfe70 && codePoint <= 0xfeff)
		|| (codePoint >= 0x10800 && codePoint <= 0x10fff)
		|| (codePoint >= 0x1e800 && codePoint <= 0x1efff);
}

// Letters that join or form clusters: the Indic scripts, Thai to Tibetan,
// Myanmar and Khmer.
bool IsClusteringScript(uint32 codePoint)
{
	return (codePoint >= 0x0900 && codePoint <= 0x0fff)
		|| (codePoint >= 0x1000 && codePoint <= 0x109f)
		|| (codePoint >= 0x1780 && codePoint <= 0x17ff);
}

bool NeedsShaping(uint32 codePoint)
{
	return IsRightToLeftScript(codePoint) || IsClusteringScript(codePoint);
}

// The marks, embeddings, overrides and isolates that set a direction.
bool IsDirectionControl(uint32 codePoint)
{
	return codePoint == 0x061c || codePoint == 0x200e || codePoint == 0x200f
		|| (codePoint >= 0x202a && codePoint <= 0x202e)
		|| (codePoint >= 0x2066 && codePoint <= 0x2069);
}

hb_script_t ScriptOf(uint32 codePoint)
{
	return hb_unicode_script(hb_unicode_funcs_get_default(), codePoint);
}

// Characters of no script of their own, which take their neighbours'.
bool HasOwnScript(hb_script_t script)
{
	return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED
		&& script != HB_SCRIPT_UNKNOWN;
}

// Spaces, joiners and marks stay inside a run of shaped letters.
bool JoinsRun(uint32 codePoint)
{
	return codePoint == ' ' || codePoint == 0xa0 || ScriptOf(codePoint) == HB_SCRIPT_INHERITED;
}

// Characters start to end (end excluded) at one embedding level.
struct LevelRun {
	size_t start;
	size_t end;
	FriBidiLevel level;
};

// FriBidi writes out of bounds once an isolate reaches the deepest level the
// algorithm allows (125) and brackets follow, so embeddings and isolates
// nested deeper than this are set aside before it sees them, the way the
// algorithm sets aside those past its own limit: an embedding and the PDF
// that ends it are ignored, an isolate and its PDI are neutrals.
const size_t kDeepestNesting = 60;
// FriBidi pairs brackets in time that grows with the square of their number;
// past this many they are neutrals like any other.
const size_t kMostBrackets = 1024;

void LimitNesting(FriBidiCharType* types, size_t count)
{
	// The embeddings and isolates open, innermost last; true for an isolate.
	std::vector<bool> open;
	size_t openIsolates = 0;
	size_t setAsideEmbeddings = 0;
	size_t setAsideIsolates = 0;
	for (size_t i = 0; i < count; i++) {
		const FriBidiCharType type = types[i];
		const bool isolate = type == FRIBIDI_TYPE_LRI || type == FRIBIDI_TYPE_RLI
			|| type == FRIBIDI_TYPE_FSI;
		const bool embedding = type == FRIBIDI_TYPE_LRE || type == FRIBIDI_TYPE_RLE
			|| type == FRIBIDI_TYPE_LRO || type == FRIBIDI_TYPE_RLO;
		if (isolate || embedding) {
			if (open.size() < kDeepestNesting && setAsideIsolates == 0
				&& setAsideEmbeddings == 0) {
				open.push_back(isolate);
				openIsolates += isolate;
			} else if (isolate) {
				setAsideIsolates++;
				types[i] = FRIBIDI_TYPE_ON;
			} else {
				setAsideEmbeddings += setAsideIsolates == 0;
				types[i] = FRIBIDI_TYPE_BN;
			}
		} else if (type == FRIBIDI_TYPE_PDI) {
			if (setAsideIsolates > 0) {
				setAsideIsolates--;
				types[i] = FRIBIDI_TYPE_ON;
			} else if (openIsolates > 0) {
				setAsideEmbeddings = 0;
				while (!open.back())
					open.pop_back();
				open.pop_back();
				openIsolates--;
			}
		} else if (type == FRIBIDI_TYPE_PDF) {
			if (setAsideIsolates > 0) {
				types[i] = FRIBIDI_TYPE_BN;
			} else if (setAsideEmbeddings > 0) {
				setAsideEmbeddings--;
				types[i] = FRIBIDI_TYPE_BN;
			} else if (!open.empty() && !open.back()) {
				open.pop_back();
			}
		} else if (type == FRIBIDI_TYPE_BS) {
			open.clear();
			openIsolates = setAsideEmbeddings = setAsideIsolates = 0;
		}
	}
}

void LimitBrackets(FriBidiBracketType* brackets, size_t count)
{
	size_t seen = 0;
	for (size_t i = 0; i < count; i++) {
		if (brackets[i] != FRIBIDI_NO_BRACKET && ++seen > kMostBrackets)
			brackets[i] = FRIBIDI_NO_BRACKET;
	}
}

// The text's runs of one level, in the order they are shown from the left.
std::vector<LevelRun> VisualRuns(const uint32* codePoints, size_t count)
{
	std::vector<FriBidiCharType> types(count);
	std::vector<FriBidiBracketType> brackets(count);
	std::vector<FriBidiLevel> levels(count, 0);
	const FriBidiStrIndex length = FriBidiStrIndex(count);
	fribidi_get_bidi_types(codePoints, length, types.data());
	LimitNesting(types.data(), count);
	fribidi_get_bracket_types(codePoints, length, types.data(), brackets.data());
	LimitBrackets(brackets.data(), count);
	FriBidiParType direction = FRIBIDI_PAR_ON;
	// The whole text is one line: reordering it as one sets the white space
	// at its end back to the paragraph's level. Either fails only when out of
	// memory; the text then goes left to right as written.
	if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
			levels.data()) == 0
		|| fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), NULL,
			NULL) == 0) {
		return {LevelRun{0, count, 0}};
	}

	std::vector<LevelRun> runs;
	FriBidiLevel highest = 0;
	FriBidiLevel lowestOdd = FRIBIDI_LEVEL_IS_RTL(levels[0]) ? levels[0] : levels[0] + 1;
	for (size_t i = 0; i < count; i++) {
		if (runs.empty() || runs.back().level != levels[i]) {
			runs.push_back(LevelRun{i, i + 1, levels[i]});
			highest = std::max(highest, levels[i]);
			const FriBidiLevel odd = FRIBIDI_LEVEL_IS_RTL(levels[i]) ? levels[i] : levels[i] + 1;
			lowestOdd = std::min(lowestOdd, odd);
		} else {
			runs.back().end = i + 1;
		}
	}
	// From the highest level down to the lowest odd one, each stretch of runs
	// at that level or above is reversed.
	for (FriBidiLevel level = highest; level >= lowestOdd && level > 0; level--) {
		for (size_t i = 0; i < runs.size();) {
			if (runs[i].level < level) {
				i++;
				continue;
			}
			size_t end = i + 1;
			while (end < runs.size() && runs[end].level >= level)
				end++;
			std::reverse(runs.begin() + i, runs.begin() + end);
			i = end;
		}
	}
	return runs;
}

}  // namespace

// The characters that need this path all lie at U+0590 and above, so text
// with no byte from 0xd6 up has none and is seen at once.
bool TextNeedsShaping(const char* utf8, const char* end)
{
	const uint8* p = reinterpret_cast<const uint8*>(utf8);
	const uint8* stop = reinterpret_cast<const uint8*>(end);
	while (p < stop && *p < 0xd6)
		p++;
	for (const char* cursor = reinterpret_cast<const char*>(p); cursor < end;) {
		const uint32 codePoint = NextCodePoint(&cursor, end);
		if (NeedsShaping(codePoint) || IsDirectionControl(codePoint))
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
	if (codePoints.empty())
		return 0;
	const std::vector<LevelRun> runs = VisualRuns(codePoints.data(), codePoints.size());

	std::lock_guard<std::mutex> guard(fLock);
	float pen = 0;
	for (const LevelRun& run : runs) {
		if (FRIBIDI_LEVEL_IS_RTL(run.level))
			pen = LayOutRightToLeft(codePoints, run.start, run.end, pen, placed);
		else
			pen = LayOutLeftToRight(codePoints, run.start, run.end, pen, placed);
	}
	return pen;
}

float FontFace::LayOutLeftToRight(const std::vector<uint32>& codePoints, size_t start,
	size_t end, float pen, std::vector<PlacedGlyph>* placed)
{
	for (size_t i = start; i < end;) {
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
		for (size_t j = i + 1; j < end; j++) {
			if (NeedsShaping(codePoints[j]) && ScriptOf(codePoints[j]) == script)
				runEnd = j + 1;
			else if (!JoinsRun(codePoints[j]))
				break;
		}
		while (runEnd < end && ScriptOf(codePoints[runEnd]) == HB_SCRIPT_INHERITED)
			runEnd++;
		pen = ShapeRun(codePoints, i, runEnd, HB_DIRECTION_LTR, pen, placed);
		i = runEnd;
	}
	return pen;
}

float FontFace::LayOutRightToLeft(const std::vector<uint32>& codePoints, size_t start,
	size_t end, float pen, std::vector<PlacedGlyph>* placed)
{
	// Whole runs of one script, each with the characters of no script around
	// it; shown from the last to the first.
	std::vector<std::pair<size_t, size_t>> pieces;
	hb_script_t current = HB_SCRIPT_COMMON;
	for (size_t i = start; i < end; i++) {
		const hb_script_t script = ScriptOf(codePoints[i]);
		if (pieces.empty() || (HasOwnScript(script) && HasOwnScript(current) && script != current))
			pieces.emplace_back(i, i + 1);
		else
			pieces.back().second = i + 1;
		if (HasOwnScript(script))
			current = script;
	}
	for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
		pen = ShapeRun(codePoints, piece->first, piece->second, HB_DIRECTION_RTL, pen, placed);
	return pen;
}

float FontFace::ShapeRun(const std::vector<uint32>& codePoints, size_t start, size_t end,
	hb_direction_t direction, float pen, std::vector<PlacedGlyph>* placed)
{
	// The font of the run's first letter of a script of its own.
	size_t first = start;
	while (first + 1 < end && !HasOwnScript(ScriptOf(codePoints[first])))
		first++;
	const size_t slot = SlotFor(codePoints[first]);
	if (fBuffer == NULL)
		fBuffer = hb_buffer_create();
	hb_buffer_clear_contents(fBuffer);
	// The whole text is context, so letters join across the run's ends.
	hb_buffer_add_codepoints(fBuffer, codePoints.data(), int(codePoints.size()), unsigned(start),
		int(end - start));
	hb_buffer_set_direction(fBuffer, direction);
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
