// SPDX-License-Identifier: MIT
// The faces made so far and the FreeType library they share, and the lookups
// through fontconfig that find the fonts.
#ifndef QB_RENDER_FONT_REGISTRY_H
#define QB_RENDER_FONT_REGISTRY_H

#include "render/FontFace.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qb {
namespace render {

// Every face ever made, by request; faces live as long as the process, so the
// registry is never destroyed (window threads may draw while the process exits).
// The lock guards the library and fontconfig too, which every face shares.
struct Registry {
	std::mutex lock;
	FT_Library library = NULL;
	bool libraryFailed = false;
	bool toldNoFont = false;
	std::map<std::string, std::unique_ptr<FontFace>> faces;
};

Registry& TheRegistry();

// The installed font fontconfig prefers for showing codePoint, if any has it.
// The caller holds the registry's lock.
bool FindFontWith(uint32 codePoint, std::string* file, int* index);

}  // namespace render
}  // namespace qb

#endif
