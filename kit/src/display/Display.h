// What a window needs of a display: a native window to show its pixel buffer
// in, and input coming back as the kit's messages posted through the window's
// link. Two backends: SDL2 (a real window) and headless.
#ifndef QB_DISPLAY_DISPLAY_H
#define QB_DISPLAY_DISPLAY_H

#include <Rect.h>

#include "render/Render.h"

#include <memory>

namespace qb {

class WindowLink;

namespace display {

class NativeWindow {
public:
	virtual ~NativeWindow() {}

	virtual void SetTitle(const char* title) = 0;
	// The content area in screen coordinates, as the kit moved or resized it.
	virtual void SetFrame(BRect frame) = 0;
	virtual void SetVisible(bool visible) = 0;
	virtual void Activate() = 0;
	// Hands over the rectangles of surface that changed; does not wait.
	virtual void Present(const render::Surface& surface, const render::IntRect* rects,
		int32 count) = 0;
	// Returns once everything handed over is on the display.
	virtual void WaitPresented() = 0;
	// The window has closed: no more events, and the native window goes.
	// The object is not used after this call.
	virtual void Close() = 0;
};

class Backend {
public:
	virtual ~Backend() {}
	virtual NativeWindow* CreateWindow(const std::shared_ptr<WindowLink>& link,
		const char* title, BRect frame, bool resizable) = 0;
};

// The backend for a window shown now: headless when asked for (QB_DISPLAY=headless
// or ForceHeadless), SDL2 otherwise.
Backend* BackendForNewWindow();
void ForceHeadless();

Backend* HeadlessBackend();
Backend* SdlBackend();

}  // namespace display
}  // namespace qb

#endif
