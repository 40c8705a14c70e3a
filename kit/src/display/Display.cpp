// SPDX-License-Identifier: MIT
#include "display/Display.h"

#include <atomic>
#include <stdlib.h>
#include <string.h>

namespace qb {
namespace display {

static std::atomic<bool> sForceHeadless(false);

void ForceHeadless()
{
	sForceHeadless = true;
}

Backend* BackendForNewWindow(std::string* error)
{
	const char* choice = getenv("QB_DISPLAY");
	if (sForceHeadless || (choice != NULL && strcmp(choice, "headless") == 0))
		return HeadlessBackend();
	bool sdlAsked = choice != NULL && strcmp(choice, "sdl") == 0;
	const char* x11Display = getenv("DISPLAY");
	// Where the X server cannot be used as it is, SDL2 may still show the window.
	if (!sdlAsked && x11Display != NULL && x11Display[0] != '\0' && X11Backend()->Start())
		return X11Backend();
	if (SdlBackend()->Start())
		return SdlBackend();
	*error = "no display available: set DISPLAY, or QB_DISPLAY=headless for a headless run";
	return NULL;
}

}  // namespace display
}  // namespace qb
