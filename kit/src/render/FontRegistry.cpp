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

// The file of the best installed match for family and style.
bool MatchFile(const char* family, const char* style, FontFile* file)
{
	FcPattern* match = MatchPattern(family, style);
	if (match == NULL)
		return false;
	FcChar8* path = NULL;
	const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
	if (found) {
		file->path = reinterpret_cast<const char*>(path);
		file->index = 0;
		FcPatternGetInteger(match, FC_INDEX, 0, &file->index);
	}
	FcPatternDestroy(match);
	return found;
}

FT_Face OpenFile(FT_Library library, const FontFile& file)
{
	FT_Face face = NULL;
	if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0)
		return NULL;
	return face;
}

// Opens the font for family and style: the file a kept face of that name
// came from (sizes differ, files do not), else fontconfig's best match, else
// any font at all.
FT_Face OpenFace(Registry& registry, const std::string& name, const char* family,
	const char* style, FontFile* file)
{
	for (const KeptFace& kept : registry.recent) {
		if (kept.face != NULL && kept.request.compare(0, name.size(), name) == 0) {
			*file = kept.file;
			if (FT_Face face = OpenFile(registry.library, *file))
				return face;
			break;
		}
	}
	if (MatchFile(family, style, file)) {
		if (FT_Face face = OpenFile(registry.library, *file))
			return face;
	}
	if (MatchFile(NULL, NULL, file))
		return OpenFile(registry.library, *file);
	return NULL;
}

}  // namespace

Registry& TheRegistry()
{
	static Registry* registry = new Registry;
	return *registry;
}

void HoldFace(FontFace* face)
{
	if (face != NULL)
		face->fHolds.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseFace(FontFace* face)
{
	if (face == NULL || face->fHolds.fetch_sub(1, std::memory_order_acq_rel) != 1)
		return;
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	delete face;
	registry.liveFaces--;
}

FaceHold FindFace(const char* family, const char* style, float size)
{
	if (isnan(size))
		size = kDefaultSize;
	size = std::min(std::max(size, kMinimumSize), kMaximumSize);
	// The font's name, then its size: kept faces of one name share a file.
	const std::string name = std::string(family != NULL ? family : "") + '\n'
		+ (style != NULL ? style : "") + '\n';
	char sizeText[32];
	snprintf(sizeText, sizeof(sizeText), "%a", double(size));
	const std::string request = name + sizeText;

	Registry& registry = TheRegistry();
	FontFace* forgotten = NULL;
	FaceHold found;
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		auto known = registry.recentByRequest.find(request);
		if (known != registry.recentByRequest.end()) {
			registry.recent.splice(registry.recent.begin(), registry.recent, known->second);
			return FaceHold(known->second->face);
		}

		if (registry.library == NULL && !registry.libraryFailed) {
			registry.libraryFailed = FT_Init_FreeType(&registry.library) != 0;
			// HarfBuzz makes its default language and Unicode functions on
			// first use, published with atomics of its own. Made here, under
			// the lock every face comes through, they are made before any
			// face shapes, in a way the thread sanitizer can see too.
			hb_language_get_default();
			hb_unicode_funcs_get_default();
		}
		FontFile file;
		FT_Face face = NULL;
		if (registry.library != NULL)
			face = OpenFace(registry, name, family, style, &file);
		// Without it the labels would just be blank, with no word of why.
		if (face == NULL && !registry.toldNoFont) {
			fprintf(stderr, "%s: no font found (fontconfig offers none that FreeType can "
				"open); text will not be drawn\n", program_invocation_short_name);
			registry.toldNoFont = true;
		}
		FontFace* made = NULL;
		if (face != NULL) {
			made = new FontFace(face, size);
			registry.liveFaces++;
			HoldFace(made);
		}
		registry.recent.push_front(KeptFace{request, made, file});
		registry.recentByRequest[request] = registry.recent.begin();
		if (registry.recent.size() > kRecentFaces) {
			forgotten = registry.recent.back().face;
			registry.recentByRequest.erase(registry.recent.back().request);
			registry.recent.pop_back();
		}
		found = FaceHold(made);
	}
	// Outside the lock, which a face's last release takes.
	ReleaseFace(forgotten);
	return found;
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
	TheRegistry().fallbackLookups++;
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
