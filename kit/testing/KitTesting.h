// SPDX-License-Identifier: MIT
// Drives windows of the headless display from tests: injects input through the
// same path as a real display's events (so the hooks run on the window's
// thread), waits until a window is idle and reads back its pixels.
// Coordinates are window coordinates.
#ifndef QB_KIT_TESTING_H
#define QB_KIT_TESTING_H

#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

#include <vector>

class BWindow;

namespace qb {
namespace testing {

// Windows shown from now on use the headless display (as QB_DISPLAY=headless).
QB_EXPORT void UseHeadlessDisplay();

// Blocks until the window has dispatched every message queued before the call
// and drawn every pending update; false on timeout or when the window is gone.
QB_EXPORT bool WaitForIdle(BWindow* window, bigtime_t timeout = 5000000);

QB_EXPORT void MouseDown(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
	int32 clicks = 1, uint32 modifiers = 0);
// The buttons stay as currently held.
QB_EXPORT void MouseMove(BWindow* window, BPoint where);
QB_EXPORT void MouseUp(BWindow* window, BPoint where);
QB_EXPORT void Wheel(BWindow* window, BPoint where, float deltaY, float deltaX = 0);
// The key-down of bytes, then its key-up.
QB_EXPORT void KeyDown(BWindow* window, const char* bytes, uint32 modifiers = 0);
// The new Bounds() width and height.
QB_EXPORT void ResizeWindow(BWindow* window, float width, float height);
QB_EXPORT void SetWindowActive(BWindow* window, bool active);
// As the close button: QuitRequested, and the window closes if it agrees.
QB_EXPORT void RequestClose(BWindow* window);

// The window's pixel buffer; call after WaitForIdle.
QB_EXPORT rgb_color PixelAt(BWindow* window, int32 x, int32 y);

struct Snapshot {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;  // 0xAARRGGBB, row-major
	uint32 At(int32 x, int32 y) const { return pixels[y * width + x]; }
};

// An invalid area captures the whole window.
QB_EXPORT Snapshot Capture(BWindow* window, BRect area = BRect());
// Has the window draw all of itself again, as a new window would, trusting
// nothing of what its buffer holds already, and waits until it has. The
// reference for what a window shows after it drew only what changed.
QB_EXPORT void RepaintFromScratch(BWindow* window);
QB_EXPORT status_t SaveWindowPNG(BWindow* window, const char* path);

}  // namespace testing
}  // namespace qb

#endif
