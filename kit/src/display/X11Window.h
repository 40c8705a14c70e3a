// SPDX-License-Identifier: MIT
// An X11 window's presentation: the window's own thread copies the changed
// pixels once into a shared-memory image in the server's format (the buffer's
// 0xAARRGGBB is a 24-bit TrueColor visual's 32-bit pixel) and has the server
// put them, and it lets the server make CopyBits' moves itself (XCopyArea),
// so a scroll sends only the pixels that were drawn.
#ifndef QB_DISPLAY_X11_WINDOW_H
#define QB_DISPLAY_X11_WINDOW_H

#include "display/Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <vector>

namespace qb {
namespace display {

class X11Display;

// Used on the thread that shows the window, its own thread, or one holding its lock.
class X11Window : public NativeWindow {
public:
	X11Window(X11Display* display, Window window);

	void SetTitle(const char* title) override;
	void SetFrame(BRect frame) override;
	void SetVisible(bool visible) override;
	void Activate() override;
	void Present(const render::Surface& surface, const render::IntRect* rects,
		int32 count) override;
	bool CopyRegion(const pixman_region32_t& landed, int32 dx, int32 dy) override;
	void WaitPresented() override;
	render::IntRect ExposedArea(int64 order, render::IntRect area) override;
	void Close() override;

private:
	bool FitImage(int32 width, int32 height);
	void FreeImage();

	X11Display* fDisplay;
	Display* fConnection;
	Window fWindow;
	GC fPutGC;
	GC fCopyGC;  // its exposures tell of copies from hidden parts
	bool fCopyClipped;
	std::vector<XRectangle> fClipRects;

	// The shared image the server reads from, the buffer's size; without
	// shared memory, the buffer itself goes through the connection.
	XShmSegmentInfo fShm;
	XImage* fImage;
	bool fPutsInFlight;  // the server may not have read the image yet
	bool fUnsynced;      // requests sent since the last wait
	// The request number of the last copy: an exposure that the server made
	// before it may have lost pixels that the copy then moved elsewhere.
	unsigned long fLastCopy;
};

}  // namespace display
}  // namespace qb

#endif
