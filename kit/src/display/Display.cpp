// SPDX-License-Identifier: MIT
#include "display/Display.h"

#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace qb {
namespace display {

static std::atomic<bool> sForceHeadless(false);

static bool IsSet(const char* variable)
{
	const char* value = getenv(variable);
	return value != NULL && value[0] != '\0';
}

void ForceHeadless()
{
	sForceHeadless = true;
}

void EndWithoutDisplay(const char* reason)
{
	static std::atomic_flag reported = ATOMIC_FLAG_INIT;
	if (!reported.test_and_set()) {
		fprintf(stderr, "%s\n", reason);
		fflush(stdout);
		fflush(stderr);
		_exit(1);
	}
	for (;;)
		pause();
}

namespace {

Backend* ChooseBackend(std::string* error)
{
	const char* choice = getenv("QB_DISPLAY");
	if (sForceHeadless || (choice != NULL && strcmp(choice, "headless") == 0))
		return HeadlessBackend();
	if (choice != NULL && strcmp(choice, "sdl") == 0)
		return SdlBackend()->Start(error) ? SdlBackend() : NULL;
	// SDL2 shows windows on X11 and Wayland; X11 is ours, so SDL2 is tried
	// only where a Wayland display (or a driver of the user's choice) is there,
	// and says nothing otherwise.
	bool sdlMayShow = IsSet("WAYLAND_DISPLAY") || IsSet("WAYLAND_SOCKET")
		|| IsSet("SDL_VIDEODRIVER");
	if (IsSet("DISPLAY")) {
		if (X11Backend()->Start(error))
			return X11Backend();
		std::string unused;
		return sdlMayShow && SdlBackend()->Start(&unused) ? SdlBackend() : NULL;
	}
	if (sdlMayShow && SdlBackend()->Start(error))
		return SdlBackend();
	if (!sdlMayShow)
		*error = "no display available: set DISPLAY, or QB_DISPLAY=headless for a headless run";
	return NULL;
}

}  // namespace

Backend* BackendForNewWindow(std::string* error)
{
	Backend* backend = ChooseBackend(error);
	// The system clipboard is the one of the display the windows are on.
	if (backend != NULL)
		SetDisplayClipboard(backend->Clipboard());
	return backend;
}

}  // namespace display
}  // namespace qb
