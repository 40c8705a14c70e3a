// SPDX-License-Identifier: MIT
// What a window needs of a display, and what a display may rely on.
//
// A window draws into its own pixel buffer (render::Surface) on its own
// thread and tells its native window what changed, in order:
//
//   Present(rects)    the rectangles of the buffer drawn since the last call;
//                     the backend takes their pixels now (the buffer may be
//                     drawn again as soon as the call returns) and shows them
//                     without waiting.
//   CopyRegion(...)   the same move of pixels that the window has just made in
//                     its buffer, for the backend to make in what it shows.
//                     Everything presented before is shown first. A backend
//                     that keeps no pixels of its own answers false, and the
//                     window presents the moved pixels instead.
//   WaitPresented()   returns once everything handed over before is on the
//                     display; cheap when nothing was handed over since.
//
// What a backend shows mirrors the window's buffer as of the last Present,
// with the copies applied in order; where the window is larger than the
// buffer (render::kMaxSurfaceSide), the rest shows nothing in particular.
//
// Exposures: when the display loses pixels (a window covered and uncovered, a
// copy from a hidden part), the backend posts kExposureMessage to the window's
// link with the area as "left", "top", "right", "bottom" (window pixels) and
// an "order" stamp; the window repaints ExposedArea(order, area) through its
// update pass, so the display ends up equal to a full repaint.
//
// Threads: CreateWindow and the calls of a NativeWindow come from the thread
// that shows the window, its own thread, or a thread holding its lock, one at
// a time. Input comes back as the kit's messages posted through the link.
#ifndef QB_DISPLAY_DISPLAY_H
#define QB_DISPLAY_DISPLAY_H

#include <Rect.h>

#include "render/Render.h"

#include <memory>
#include <string>

namespace qb {
namespace display {

class WindowLink;

enum {
	kExposureMessage = '_EXP'
};

class NativeWindow {
public:
	virtual ~NativeWindow() {}

	virtual void SetTitle(const char* title) = 0;
	// The content area in screen coordinates, as the kit moved or resized it.
	virtual void SetFrame(BRect frame) = 0;
	virtual void SetVisible(bool visible) = 0;
	virtual void Activate() = 0;
	virtual void Present(const render::Surface& surface, const render::IntRect* rects,
		int32 count) = 0;
	// landed is where the pixels went, already moved by (dx, dy), inside the surface.
	virtual bool CopyRegion(const pixman_region32_t& landed, int32 dx, int32 dy) { return false; }
	virtual void WaitPresented() = 0;
	// What to repaint for an exposure: the area itself, unless a copy made
	// since it was lost may have moved the lost pixels elsewhere.
	virtual render::IntRect ExposedArea(int64 order, render::IntRect area) { return area; }
	// The window has closed: no more events, and the native window goes.
	// The object is not used after this call.
	virtual void Close() = 0;
};

class Backend {
public:
	virtual ~Backend() {}
	// Connects to the display the first time; false when it cannot.
	virtual bool Start() { return true; }
	virtual NativeWindow* CreateWindow(const std::shared_ptr<WindowLink>& link,
		const char* title, BRect frame, bool resizable) = 0;
};

// The backend for a window shown now, started: headless when asked for
// (QB_DISPLAY=headless or ForceHeadless); where DISPLAY is set, the X11 one
// (SDL2 when QB_DISPLAY=sdl, or when the X server's format does not fit);
// SDL2 for other displays. NULL, with the reason, when none can start.
Backend* BackendForNewWindow(std::string* error);
void ForceHeadless();

// The bytes of pixels sent to display servers so far, for the benchmarks.
uint64 PresentedBytes();

Backend* HeadlessBackend();
Backend* SdlBackend();
Backend* X11Backend();

}  // namespace display
}  // namespace qb

#endif
