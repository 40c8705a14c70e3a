// SPDX-License-Identifier: MIT
// The faces made so far and the FreeType library they share, and the lookups
// through fontconfig that find the fonts.
#ifndef QB_RENDER_FONT_REGISTRY_H
#define QB_RENDER_FONT_REGISTRY_H

#include "render/FontFace.h"

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb {
namespace render {

// How many faces the registry keeps once nothing else holds them: a program
// that zooms through every size stays in fixed memory.
const size_t kRecentFaces = 32;

struct FontFile {
	std::string path;
	int index = 0;
};

// A face the registry keeps, by the request that made it.
struct KeptFace {
	std::string request;
	// The registry's hold; NULL where no font was found, so that a later
	// measure does not ask fontconfig again.
	FontFace* face;
	FontFile file;
};

// The faces asked for most recently, and the FreeType library they share. The
// registry is never destroyed (window threads may draw while the process
// exits). The lock guards the library and fontconfig too, which every face
// shares.
struct Registry {
	std::mutex lock;
	FT_Library library = NULL;
	bool libraryFailed = false;
	bool toldNoFont = false;
	// The most recent first.
	std::list<KeptFace> recent;
	std::unordered_map<std::string, std::list<KeptFace>::iterator> recentByRequest;
	// Faces that exist, kept or held.
	size_t liveFaces = 0;
	// Code points that no installed font draws, found so, one bit each:
	// asking fontconfig again would find nothing again.
	std::vector<bool> uncovered;
	// Fallback searches put to fontconfig, for the tests.
	uint64 fallbackLookups = 0;
};

Registry& TheRegistry();

// The installed font fontconfig prefers for showing codePoint, if any has it.
// The caller holds the registry's lock.
bool FindFontWith(uint32 codePoint, std::string* file, int* index);

}  // namespace render
}  // namespace qb

#endif
