// SPDX-License-Identifier: MIT
// The font registry: every face asked for, found through fontconfig and
// opened with FreeType once, and the fallback fonts fontconfig finds for a
// character.
#include "render/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <strings.h>

#include <algorithm>

namespace qb {
namespace render {

namespace {

const float kMinimumSize = 1.0f;
const float kMaximumSize = 1000.0f;
const float kDefaultSize = 11.0f;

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

Registry& TheRegistry()
{
	static Registry* registry = new Registry;
	return *registry;
}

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

}  // namespace render
}  // namespace qb
