// SPDX-License-Identifier: MIT
#include "display/X11Window.h"

#include "display/X11Display.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <string.h>

#include <atomic>

namespace qb {
namespace display {

namespace {

// What PresentedBytes reports: every window's puts, from their own threads.
std::atomic<uint64> sPresentedBytes(0);

}  // namespace

X11Window::X11Window(X11Display* display, Window window)
	: fDisplay(display),
	  fConnection(display->Connection()),
	  fWindow(window),
	  fCopyClipped(false),
	  fImage(NULL),
	  fPutsInFlight(false),
	  fUnsynced(false),
	  fLastCopy(0)
{
	memset(&fShm, 0, sizeof(fShm));
	fShm.shmid = -1;
	XGCValues values;
	values.graphics_exposures = False;
	fPutGC = XCreateGC(fConnection, fWindow, GCGraphicsExposures, &values);
	values.graphics_exposures = True;
	fCopyGC = XCreateGC(fConnection, fWindow, GCGraphicsExposures, &values);
}

void X11Window::SetTitle(const char* title)
{
	XStoreName(fConnection, fWindow, title);
	XChangeProperty(fConnection, fWindow, fDisplay->NameAtom(), fDisplay->Utf8Atom(), 8,
		PropModeReplace, reinterpret_cast<const unsigned char*>(title), (int)strlen(title));
	XFlush(fConnection);
}

void X11Window::SetFrame(BRect frame)
{
	XMoveResizeWindow(fConnection, fWindow, (int)frame.left, (int)frame.top,
		(unsigned int)frame.Width() + 1, (unsigned int)frame.Height() + 1);
	XFlush(fConnection);
}

void X11Window::SetVisible(bool visible)
{
	if (visible)
		XMapWindow(fConnection, fWindow);
	else
		XUnmapWindow(fConnection, fWindow);
	XFlush(fConnection);
}

void X11Window::Activate()
{
	XWindowAttributes attributes;
	XRaiseWindow(fConnection, fWindow);
	if (XGetWindowAttributes(fConnection, fWindow, &attributes)
		&& attributes.map_state == IsViewable) {
		XSetInputFocus(fConnection, fWindow, RevertToParent, CurrentTime);
	}
	XFlush(fConnection);
	fDisplay->WakeIfQueued();
}

bool X11Window::FitImage(int32 width, int32 height)
{
	if (fImage != NULL && fImage->width == width && fImage->height == height)
		return true;
	FreeImage();
	if (!fDisplay->SharedMemory())
		return false;
	fImage = XShmCreateImage(fConnection, fDisplay->TheVisual(), 24, ZPixmap, NULL, &fShm,
		(unsigned int)width, (unsigned int)height);
	if (fImage == NULL)
		return false;
	fShm.shmid = shmget(IPC_PRIVATE, (size_t)fImage->bytes_per_line * height, IPC_CREAT | 0600);
	if (fShm.shmid >= 0) {
		fShm.shmaddr = fImage->data = static_cast<char*>(shmat(fShm.shmid, NULL, 0));
		if (fShm.shmaddr != reinterpret_cast<char*>(-1)) {
			fShm.readOnly = True;
			XShmAttach(fConnection, &fShm);
			XSync(fConnection, False);
			// Gone as soon as both sides let go of it, even if we are killed.
			shmctl(fShm.shmid, IPC_RMID, NULL);
			fDisplay->WakeIfQueued();
			return true;
		}
		shmctl(fShm.shmid, IPC_RMID, NULL);
		fShm.shmaddr = NULL;
	}
	fImage->data = NULL;
	XDestroyImage(fImage);
	fImage = NULL;
	fShm.shmid = -1;
	return false;
}

void X11Window::FreeImage()
{
	if (fImage == NULL)
		return;
	XShmDetach(fConnection, &fShm);
	XSync(fConnection, False);
	fDisplay->WakeIfQueued();
	shmdt(fShm.shmaddr);
	fImage->data = NULL;
	XDestroyImage(fImage);
	fImage = NULL;
	fShm.shmaddr = NULL;
	fShm.shmid = -1;
	fPutsInFlight = false;
}

void X11Window::Present(const render::Surface& surface, const render::IntRect* rects,
	int32 count)
{
	const int32 width = surface.Width();
	const int32 height = surface.Height();
	if (width <= 0 || height <= 0)
		return;
	bool shared = FitImage(width, height);
	if (shared && fPutsInFlight) {
		// The image is about to be written again: the server must be done reading it.
		XSync(fConnection, False);
		fDisplay->WakeIfQueued();
		fPutsInFlight = false;
	}
	XImage direct;
	if (!shared) {
		// The buffer, as an image the connection copies from as it sends.
		memset(&direct, 0, sizeof(direct));
		direct.width = width;
		direct.height = height;
		direct.format = ZPixmap;
		direct.data = reinterpret_cast<char*>(const_cast<uint32*>(surface.Pixels()));
		direct.byte_order = LSBFirst;
		direct.bitmap_unit = 32;
		direct.bitmap_bit_order = LSBFirst;
		direct.bitmap_pad = 32;
		direct.depth = 24;
		direct.bytes_per_line = surface.Stride() * (int)sizeof(uint32);
		direct.bits_per_pixel = 32;
		direct.red_mask = 0xff0000;
		direct.green_mask = 0x00ff00;
		direct.blue_mask = 0x0000ff;
		XInitImage(&direct);
	}
	for (int32 i = 0; i < count; i++) {
		render::IntRect rect = render::Intersect(rects[i], surface.Bounds());
		if (!rect.IsValid())
			continue;
		if (shared) {
			for (int32 y = rect.top; y <= rect.bottom; y++) {
				memcpy(fImage->data + (size_t)y * fImage->bytes_per_line
						+ (size_t)rect.left * sizeof(uint32),
					surface.Pixels() + (size_t)y * surface.Stride() + rect.left,
					(size_t)rect.Width() * sizeof(uint32));
			}
			XShmPutImage(fConnection, fWindow, fPutGC, fImage, rect.left, rect.top, rect.left,
				rect.top, (unsigned int)rect.Width(), (unsigned int)rect.Height(), False);
			fPutsInFlight = true;
		} else {
			XPutImage(fConnection, fWindow, fPutGC, &direct, rect.left, rect.top, rect.left,
				rect.top, (unsigned int)rect.Width(), (unsigned int)rect.Height());
		}
		fUnsynced = true;
		sPresentedBytes += (uint64)rect.Width() * rect.Height() * sizeof(uint32);
	}
	XFlush(fConnection);
}

bool X11Window::CopyRegion(const pixman_region32_t& landed, int32 dx, int32 dy)
{
	int count;
	const pixman_box32_t* boxes
		= pixman_region32_rectangles(const_cast<pixman_region32_t*>(&landed), &count);
	if (count == 0)
		return true;
	const pixman_box32_t* extents
		= pixman_region32_extents(const_cast<pixman_region32_t*>(&landed));
	// One copy of the whole extent reads every source pixel before it writes;
	// a clip keeps it to the region.
	if (count > 1) {
		fClipRects.resize((size_t)count);
		for (int i = 0; i < count; i++) {
			fClipRects[i] = XRectangle{(short)boxes[i].x1, (short)boxes[i].y1,
				(unsigned short)(boxes[i].x2 - boxes[i].x1),
				(unsigned short)(boxes[i].y2 - boxes[i].y1)};
		}
		XSetClipRectangles(fConnection, fCopyGC, 0, 0, fClipRects.data(), count, YXBanded);
		fCopyClipped = true;
	} else if (fCopyClipped) {
		XSetClipMask(fConnection, fCopyGC, None);
		fCopyClipped = false;
	}
	// The number is the copy's own only while no other thread can send between.
	XLockDisplay(fConnection);
	fLastCopy = NextRequest(fConnection);
	XCopyArea(fConnection, fWindow, fWindow, fCopyGC, extents->x1 - dx, extents->y1 - dy,
		(unsigned int)(extents->x2 - extents->x1), (unsigned int)(extents->y2 - extents->y1),
		extents->x1, extents->y1);
	XUnlockDisplay(fConnection);
	XFlush(fConnection);
	fUnsynced = true;
	return true;
}

void X11Window::WaitPresented()
{
	if (!fUnsynced)
		return;
	XSync(fConnection, False);
	fUnsynced = false;
	fPutsInFlight = false;
	fDisplay->WakeIfQueued();
}

render::IntRect X11Window::ExposedArea(int64 order, render::IntRect area)
{
	if ((unsigned long)order < fLastCopy)
		return render::IntRect{0, 0, render::kMaxSurfaceSide - 1, render::kMaxSurfaceSide - 1};
	return area;
}

void X11Window::Close()
{
	fDisplay->Forget(fWindow);
	FreeImage();
	XFreeGC(fConnection, fPutGC);
	XFreeGC(fConnection, fCopyGC);
	XDestroyWindow(fConnection, fWindow);
	XFlush(fConnection);
	delete this;
}

uint64 PresentedBytes()
{
	return sPresentedBytes;
}

}  // namespace display
}  // namespace qb
