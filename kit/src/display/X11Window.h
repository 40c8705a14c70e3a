// SPDX-License-Identifier: MIT
// An X11 window's presentation. On a server of this machine the window draws
// on a connection of its own, so the round trips of its Sync and the events
// its copies bring wake no other thread; its buffer is a shared-memory image
// where the visual's pixels are the buffer's (0xAARRGGBB on a 24-bit
// TrueColor visual), so the server puts the pixels from where they were
// drawn. Otherwise the changed pixels are copied once into a shared image in
// the server's format (converted in that pass), or sent through the
// connection. CopyBits' moves are the server's own (XCopyArea), so a scroll
// sends only the pixels that were drawn; on its own connection the window
// leaves its buffer as it was and reads the moved pixels back from the
// server when it needs them.
#ifndef QB_DISPLAY_X11_WINDOW_H
#define QB_DISPLAY_X11_WINDOW_H

#include "display/Display.h"
#include "display/X11PixelFormat.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <vector>

namespace qb {
namespace display {

class X11Display;

// Used on the thread that shows the window, its own thread, or one holding its lock.
class X11Window : public NativeWindow, private render::PixelStore {
public:
	X11Window(X11Display* display, Window window, const std::shared_ptr<WindowLink>& link);

	void SetTitle(const char* title) override;
	void SetFrame(BRect frame) override;
	void SetVisible(bool visible) override;
	void Activate() override;
	void Present(const render::Surface& surface, const render::IntRect* rects,
		int32 count) override;
	bool CopyRegion(const pixman_region32_t& landed, int32 dx, int32 dy) override;
	void SendPresented() override;
	void WaitPresented() override;
	// The server takes whole rows of a shared image as they are, and parts of
	// them through a copy of its own.
	bool PresentsWholeRowsFaster() const override { return !fBuffers.empty(); }
	// The server keeps a window's pixels and sends an exposure for those it loses.
	bool KeepsPresentedPixels() const override { return true; }
	render::IntRect ExposedArea(int64 order, render::IntRect area) override;
	void Close() override;

	render::PixelStore* Store() override;
	void BeforeDrawing() override;
	bool CanReadBack() const override;
	void ReadBack(render::Surface& surface, pixman_region32_t& area) override;

private:
	// A shared-memory image on the drawing connection. The image names its
	// segment by address: the two stay where they were made.
	struct SharedImage {
		XShmSegmentInfo segment;
		XImage* image;
	};

	uint32* Allocate(int32 width, int32 height) override;
	void Free(uint32* pixels) override;
	bool MakeSharedImage(int32 width, int32 height, SharedImage* made);
	void FreeSharedImage(SharedImage* shared);
	// The shared image that is the surface's buffer, or NULL.
	XImage* BufferImage(const render::Surface& surface) const;
	// The image of the buffer's size that changed pixels are copied into,
	// where the buffer is not shared itself; false without shared memory.
	bool FitCopyImage(int32 width, int32 height);
	// An image of the server's format over data.
	void DescribeImage(XImage* image, char* data, int32 width, int32 height,
		int32 bytesPerLine) const;
	// count of the buffer's pixels into the server's format at target.
	void CopyRow(const uint32* source, int32 count, uint8* target) const;

	// A round trip on the drawing connection, then the events it brought.
	void SyncDrawing();
	void TakeDrawingEvents();
	// What to repaint for pixels of area lost before request order: the area
	// and wherever the copies sent after it moved them; everything when
	// those copies are no longer all kept.
	render::IntRect Follow(uint64 order, render::IntRect area, bool* whole) const;
	// Copies sent without exposures after the window stopped being wholly
	// shown (at request order) may have moved pixels it no longer had.
	void RepairQuietCopiesAfter(uint64 order);
	// An area the window must repaint, found on the drawing connection; the
	// window is told to ask for it.
	void FoundExposed(render::IntRect area);

	X11Display* fDisplay;
	Display* fConnection;
	// The connection the window draws on: its own, or the display's one.
	Display* fDraw;
	bool fOwnConnection;
	std::shared_ptr<WindowLink> fLink;
	const X11PixelFormat& fFormat;
	Window fWindow;
	GC fPutGC;
	GC fCopyGC;       // its exposures tell of copies from hidden parts
	GC fQuietCopyGC;  // no exposures: for while the window is wholly shown
	bool fCopyClipped[2];
	std::vector<XRectangle> fClipRects;

	// The buffers of the surface in shared memory (two while it changes size).
	std::vector<std::unique_ptr<SharedImage>> fBuffers;
	bool fBufferInFlight;  // the server may not have read the buffer yet
	// Where the buffer is not shared: the image changed pixels are copied
	// into, the buffer's size; without shared memory the pixels go through
	// the connection, converted into the server's format where that is not
	// the buffer's.
	SharedImage fCopyImage;
	std::vector<uint8> fConverted;
	bool fPutsInFlight;  // the server may not have read the copy image yet
	bool fUnsynced;      // requests sent since the last wait
	bool fUnsent;        // puts still in the connection's buffer

	// Known from the drawing connection's events: no part of the window is
	// hidden, so copies read only pixels it shows.
	bool fUnobscured;
	render::IntRect fExposed;  // to repaint, found there; invalid for none
	bool fPrompted;            // the window has been told to ask for it

	// The copies sent lately, oldest first in a ring: an exposure that the
	// server made before one of them may have lost pixels that the copy then
	// moved elsewhere.
	struct SentCopy {
		unsigned long request;
		render::IntRect landed;  // the extent of where the pixels went
		int32 dx;
		int32 dy;
		bool quiet;  // sent without exposures
	};
	static const int32 kCopiesKept = 64;
	SentCopy fCopies[kCopiesKept];
	uint64 fCopiesSent;
};

}  // namespace display
}  // namespace qb

#endif
