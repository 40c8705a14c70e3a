// SPDX-License-Identifier: MIT
#include "display/X11Window.h"

#include "display/X11Display.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <string.h>

namespace qb {
namespace display {

X11Window::X11Window(X11Display* display, Window window)
	: fDisplay(display),
	  fConnection(display->Connection()),
	  fFormat(display->PixelFormat()),
	  fWindow(window),
	  fCopyClipped(false),
	  fImage(NULL),
	  fPutsInFlight(false),
	  fUnsynced(false),
	  fCopiesSent(0)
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
	fImage = XShmCreateImage(fConnection, fDisplay->TheVisual(), fFormat.Depth(), ZPixmap, NULL,
		&fShm, (unsigned int)width, (unsigned int)height);
	if (fImage == NULL)
		return false;
	fShm.shmid = shmget(IPC_PRIVATE, (size_t)fImage->bytes_per_line * height, IPC_CREAT | 0600);
	if (fShm.shmid >= 0) {
		fShm.shmaddr = fImage->data = static_cast<char*>(shmat(fShm.shmid, NULL, 0));
		// Gone as soon as both sides let go of it, even if we are killed before
		// the server has it.
		shmctl(fShm.shmid, IPC_RMID, NULL);
		if (fShm.shmaddr != reinterpret_cast<char*>(-1)) {
			fShm.readOnly = True;
			bool attached = fDisplay->AttachSharedMemory(&fShm);
			fDisplay->WakeIfQueued();
			if (attached)
				return true;
			shmdt(fShm.shmaddr);
		}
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
	// The server keeps its own mapping until it has done the puts before the
	// detach; the segment goes once both sides have let go.
	XShmDetach(fConnection, &fShm);
	shmdt(fShm.shmaddr);
	fImage->data = NULL;
	XDestroyImage(fImage);
	fImage = NULL;
	fShm.shmaddr = NULL;
	fShm.shmid = -1;
	fPutsInFlight = false;
}

void X11Window::DescribeImage(XImage* image, char* data, int32 width, int32 height,
	int32 bytesPerLine) const
{
	memset(image, 0, sizeof(*image));
	image->width = width;
	image->height = height;
	image->format = ZPixmap;
	image->data = data;
	image->byte_order = ImageByteOrder(fConnection);
	image->bitmap_unit = 32;
	image->bitmap_bit_order = image->byte_order;
	image->bitmap_pad = 32;
	image->depth = fFormat.Depth();
	image->bytes_per_line = bytesPerLine;
	image->bits_per_pixel = fFormat.BitsPerPixel();
	image->red_mask = fDisplay->TheVisual()->red_mask;
	image->green_mask = fDisplay->TheVisual()->green_mask;
	image->blue_mask = fDisplay->TheVisual()->blue_mask;
	XInitImage(image);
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
	const size_t pixelBytes = (size_t)fFormat.BytesPerPixel();
	XImage direct;
	if (!shared && fFormat.Native()) {
		// The buffer, as an image the connection copies from as it sends.
		DescribeImage(&direct, reinterpret_cast<char*>(const_cast<uint32*>(surface.Pixels())),
			width, height, surface.Stride() * (int32)sizeof(uint32));
	}
	for (int32 i = 0; i < count; i++) {
		render::IntRect rect = render::Intersect(rects[i], surface.Bounds());
		if (!rect.IsValid())
			continue;
		const uint32* source = surface.Pixels() + (size_t)rect.top * surface.Stride() + rect.left;
		if (shared) {
			uint8* target = reinterpret_cast<uint8*>(fImage->data)
				+ (size_t)rect.top * fImage->bytes_per_line + (size_t)rect.left * pixelBytes;
			for (int32 y = 0; y < rect.Height(); y++) {
				CopyRow(source + (size_t)y * surface.Stride(), rect.Width(),
					target + (size_t)y * fImage->bytes_per_line);
			}
			XShmPutImage(fConnection, fWindow, fPutGC, fImage, rect.left, rect.top, rect.left,
				rect.top, (unsigned int)rect.Width(), (unsigned int)rect.Height(), False);
			fPutsInFlight = true;
		} else if (fFormat.Native()) {
			XPutImage(fConnection, fWindow, fPutGC, &direct, rect.left, rect.top, rect.left,
				rect.top, (unsigned int)rect.Width(), (unsigned int)rect.Height());
		} else {
			// The rectangle in the server's format, as the connection takes it.
			const int32 lineBytes = (int32)((rect.Width() * pixelBytes + 3) & ~(size_t)3);
			fConverted.resize((size_t)lineBytes * rect.Height());
			for (int32 y = 0; y < rect.Height(); y++) {
				fFormat.Convert(source + (size_t)y * surface.Stride(), rect.Width(),
					fConverted.data() + (size_t)y * lineBytes);
			}
			XImage converted;
			DescribeImage(&converted, reinterpret_cast<char*>(fConverted.data()), rect.Width(),
				rect.Height(), lineBytes);
			XPutImage(fConnection, fWindow, fPutGC, &converted, 0, 0, rect.left, rect.top,
				(unsigned int)rect.Width(), (unsigned int)rect.Height());
		}
		fUnsynced = true;
		fDisplay->CountPresented((uint64)rect.Width() * rect.Height() * pixelBytes);
	}
	XFlush(fConnection);
}

void X11Window::CopyRow(const uint32* source, int32 count, uint8* target) const
{
	if (fFormat.Native())
		memcpy(target, source, (size_t)count * sizeof(uint32));
	else
		fFormat.Convert(source, count, target);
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
	fCopies[fCopiesSent % kCopiesKept] = SentCopy{NextRequest(fConnection),
		render::RectOfBox(*extents), dx, dy};
	fCopiesSent++;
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
	// Over a network the wait would cost the link's delay twice on every
	// batch and keypress, and input would pile up behind it. What was sent is
	// on its way in the connection's order: whatever this program asks of the
	// server afterwards finds it there, and so does a client told of it
	// through the server.
	if (!fDisplay->NearServer()) {
		fUnsynced = false;
		return;
	}
	XSync(fConnection, False);
	fUnsynced = false;
	fPutsInFlight = false;
	fDisplay->WakeIfQueued();
}

render::IntRect X11Window::ExposedArea(int64 order, render::IntRect area)
{
	// Follow the lost pixels through every copy sent after the server lost
	// them; the copies are in request order.
	uint64 first = fCopiesSent > (uint64)kCopiesKept ? fCopiesSent - kCopiesKept : 0;
	uint64 later = fCopiesSent;
	while (later > first && fCopies[(later - 1) % kCopiesKept].request > (unsigned long)order)
		later--;
	if (later == first && first > 0) {
		// Copies no longer kept may have moved them too.
		fDisplay->CountExposure(true);
		return render::IntRect{0, 0, render::kMaxSurfaceSide - 1, render::kMaxSurfaceSide - 1};
	}
	fDisplay->CountExposure(false);
	render::IntRect affected = area;
	for (uint64 i = later; i < fCopiesSent; i++) {
		const SentCopy& copy = fCopies[i % kCopiesKept];
		render::IntRect source = {copy.landed.left - copy.dx, copy.landed.top - copy.dy,
			copy.landed.right - copy.dx, copy.landed.bottom - copy.dy};
		render::IntRect lost = render::Intersect(affected, source);
		if (!lost.IsValid())
			continue;
		affected = render::Union(affected, render::IntRect{lost.left + copy.dx,
			lost.top + copy.dy, lost.right + copy.dx, lost.bottom + copy.dy});
	}
	return affected;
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

}  // namespace display
}  // namespace qb
