// SPDX-License-Identifier: MIT
#include "display/X11Window.h"

#include "display/InputMessages.h"
#include "display/WindowLink.h"
#include "display/X11Display.h"
#include "display/X11Errors.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <string.h>

namespace qb {
namespace display {

namespace {

const render::IntRect kNoArea = {0, 0, -1, -1};
const render::IntRect kWholeWindow
	= {0, 0, render::kMaxSurfaceSide - 1, render::kMaxSurfaceSide - 1};

}  // namespace

X11Window::X11Window(X11Display* display, Window window, const std::shared_ptr<WindowLink>& link)
	: fDisplay(display),
	  fConnection(display->Connection()),
	  fDraw(display->Connection()),
	  fOwnConnection(false),
	  fLink(link),
	  fFormat(display->PixelFormat()),
	  fWindow(window),
	  fCopyClipped{false, false},
	  fBufferInFlight(false),
	  fPutsInFlight(false),
	  fUnsynced(false),
	  fUnsent(false),
	  fUnobscured(false),
	  fExposed(kNoArea),
	  fPrompted(false),
	  fCopiesSent(0)
{
	memset(&fCopyImage, 0, sizeof(fCopyImage));
	if (display->NearServer()) {
		// The drawing connection may name the window once the server has it.
		XSync(fConnection, False);
		fDisplay->WakeIfQueued();
		if (Display* own = XOpenDisplay(DisplayString(fConnection))) {
			fDraw = own;
			fOwnConnection = true;
			// The extension's first use asks the server of it: done here, an
			// attach that is checked later is the request it seems to be.
			if (fDisplay->SharedMemory())
				XShmQueryExtension(fDraw);
			// Its own copy of these events comes in its own order, which is
			// the order of its copies.
			XSelectInput(fDraw, fWindow, ExposureMask | VisibilityChangeMask);
		}
	}
	XGCValues values;
	values.graphics_exposures = False;
	fPutGC = XCreateGC(fDraw, fWindow, GCGraphicsExposures, &values);
	fQuietCopyGC = XCreateGC(fDraw, fWindow, GCGraphicsExposures, &values);
	values.graphics_exposures = True;
	fCopyGC = XCreateGC(fDraw, fWindow, GCGraphicsExposures, &values);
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

// #pragma mark - shared images

bool X11Window::MakeSharedImage(int32 width, int32 height, SharedImage* made)
{
	if (!fDisplay->SharedMemory())
		return false;
	XImage* image = XShmCreateImage(fDraw, fDisplay->TheVisual(), fFormat.Depth(), ZPixmap, NULL,
		&made->segment, (unsigned int)width, (unsigned int)height);
	if (image == NULL)
		return false;
	XShmSegmentInfo& segment = made->segment;
	segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * height, IPC_CREAT | 0600);
	if (segment.shmid >= 0) {
		segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, NULL, 0));
		// Gone as soon as both sides let go of it, even if we are killed before
		// the server has it.
		shmctl(segment.shmid, IPC_RMID, NULL);
		if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
			segment.readOnly = True;
			bool attached = fDisplay->AttachSharedMemory(fDraw, &segment);
			fDisplay->WakeIfQueued();
			if (attached) {
				made->image = image;
				return true;
			}
			shmdt(segment.shmaddr);
		}
	}
	image->data = NULL;
	XDestroyImage(image);
	return false;
}

void X11Window::FreeSharedImage(SharedImage* shared)
{
	if (shared->image == NULL)
		return;
	// The server keeps its own mapping until it has done the puts before the
	// detach; the segment goes once both sides have let go.
	XShmDetach(fDraw, &shared->segment);
	shmdt(shared->segment.shmaddr);
	shared->image->data = NULL;
	XDestroyImage(shared->image);
	shared->image = NULL;
}

render::PixelStore* X11Window::Store()
{
	return fDisplay->SharedMemory() && fFormat.Native() ? this : NULL;
}

uint32* X11Window::Allocate(int32 width, int32 height)
{
	std::unique_ptr<SharedImage> made(new SharedImage);
	if (!MakeSharedImage(width, height, made.get()))
		return NULL;
	if (made->image->bytes_per_line != width * (int32)sizeof(uint32)) {
		FreeSharedImage(made.get());
		return NULL;
	}
	uint32* pixels = reinterpret_cast<uint32*>(made->image->data);
	fBuffers.push_back(std::move(made));
	// The copy image is no longer needed while the buffer is shared.
	FreeSharedImage(&fCopyImage);
	fPutsInFlight = false;
	return pixels;
}

void X11Window::Free(uint32* pixels)
{
	for (size_t i = 0; i < fBuffers.size(); i++) {
		if (fBuffers[i]->image->data == reinterpret_cast<char*>(pixels)) {
			FreeSharedImage(fBuffers[i].get());
			fBuffers.erase(fBuffers.begin() + (long)i);
			return;
		}
	}
}

XImage* X11Window::BufferImage(const render::Surface& surface) const
{
	if (!surface.InStore())
		return NULL;
	for (const std::unique_ptr<SharedImage>& buffer : fBuffers) {
		if (buffer->image->data == reinterpret_cast<const char*>(surface.Pixels()))
			return buffer->image;
	}
	return NULL;
}

bool X11Window::FitCopyImage(int32 width, int32 height)
{
	XImage* image = fCopyImage.image;
	if (image != NULL && image->width == width && image->height == height)
		return true;
	FreeSharedImage(&fCopyImage);
	fPutsInFlight = false;
	return MakeSharedImage(width, height, &fCopyImage);
}

void X11Window::DescribeImage(XImage* image, char* data, int32 width, int32 height,
	int32 bytesPerLine) const
{
	memset(image, 0, sizeof(*image));
	image->width = width;
	image->height = height;
	image->format = ZPixmap;
	image->data = data;
	image->byte_order = ImageByteOrder(fDraw);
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

// #pragma mark - presenting

void X11Window::Present(const render::Surface& surface, const render::IntRect* rects,
	int32 count)
{
	const int32 width = surface.Width();
	const int32 height = surface.Height();
	if (width <= 0 || height <= 0)
		return;
	XImage* buffer = BufferImage(surface);
	bool copied = buffer == NULL && FitCopyImage(width, height);
	if (copied && fPutsInFlight) {
		// The image is about to be written again: the server must be done reading it.
		SyncDrawing();
	}
	const size_t pixelBytes = (size_t)fFormat.BytesPerPixel();
	XImage direct;
	if (buffer == NULL && !copied && fFormat.Native()) {
		// The buffer, as an image the connection copies from as it sends.
		DescribeImage(&direct, reinterpret_cast<char*>(const_cast<uint32*>(surface.Pixels())),
			width, height, surface.Stride() * (int32)sizeof(uint32));
	}
	for (int32 i = 0; i < count; i++) {
		render::IntRect rect = render::Intersect(rects[i], surface.Bounds());
		if (!rect.IsValid())
			continue;
		const uint32* source = surface.Pixels() + (size_t)rect.top * surface.Stride() + rect.left;
		if (buffer != NULL) {
			XShmPutImage(fDraw, fWindow, fPutGC, buffer, rect.left, rect.top, rect.left,
				rect.top, (unsigned int)rect.Width(), (unsigned int)rect.Height(), False);
			fBufferInFlight = true;
		} else if (copied) {
			XImage* image = fCopyImage.image;
			uint8* target = reinterpret_cast<uint8*>(image->data)
				+ (size_t)rect.top * image->bytes_per_line + (size_t)rect.left * pixelBytes;
			for (int32 y = 0; y < rect.Height(); y++) {
				CopyRow(source + (size_t)y * surface.Stride(), rect.Width(),
					target + (size_t)y * image->bytes_per_line);
			}
			XShmPutImage(fDraw, fWindow, fPutGC, image, rect.left, rect.top, rect.left,
				rect.top, (unsigned int)rect.Width(), (unsigned int)rect.Height(), False);
			fPutsInFlight = true;
		} else if (fFormat.Native()) {
			XPutImage(fDraw, fWindow, fPutGC, &direct, rect.left, rect.top, rect.left,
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
			XPutImage(fDraw, fWindow, fPutGC, &converted, 0, 0, rect.left, rect.top,
				(unsigned int)rect.Width(), (unsigned int)rect.Height());
		}
		fUnsynced = true;
		fUnsent = true;
		fDisplay->CountPresented((uint64)rect.Width() * rect.Height() * pixelBytes);
	}
	// Sent when the window lets its lock go, with a copy or with the wait for
	// them: a batch that waits costs the server one wake-up, not two.
}

void X11Window::SendPresented()
{
	if (!fUnsent)
		return;
	XFlush(fDraw);
	fUnsent = false;
}

void X11Window::CopyRow(const uint32* source, int32 count, uint8* target) const
{
	if (fFormat.Native())
		memcpy(target, source, (size_t)count * sizeof(uint32));
	else
		fFormat.Convert(source, count, target);
}

void X11Window::BeforeDrawing()
{
	if (fBufferInFlight)
		SyncDrawing();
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
	// A window wholly shown has every source pixel: no exposures to wait for.
	const bool quiet = fUnobscured;
	GC gc = quiet ? fQuietCopyGC : fCopyGC;
	bool& clipped = fCopyClipped[quiet ? 1 : 0];
	// One copy of the whole extent reads every source pixel before it writes;
	// a clip keeps it to the region.
	if (count > 1) {
		fClipRects.resize((size_t)count);
		for (int i = 0; i < count; i++) {
			fClipRects[i] = XRectangle{(short)boxes[i].x1, (short)boxes[i].y1,
				(unsigned short)(boxes[i].x2 - boxes[i].x1),
				(unsigned short)(boxes[i].y2 - boxes[i].y1)};
		}
		XSetClipRectangles(fDraw, gc, 0, 0, fClipRects.data(), count, YXBanded);
		clipped = true;
	} else if (clipped) {
		XSetClipMask(fDraw, gc, None);
		clipped = false;
	}
	// The number is the copy's own only while no other thread can send between.
	XLockDisplay(fDraw);
	fCopies[fCopiesSent % kCopiesKept] = SentCopy{NextRequest(fDraw),
		render::RectOfBox(*extents), dx, dy, quiet};
	fCopiesSent++;
	XCopyArea(fDraw, fWindow, fWindow, gc, extents->x1 - dx, extents->y1 - dy,
		(unsigned int)(extents->x2 - extents->x1), (unsigned int)(extents->y2 - extents->y1),
		extents->x1, extents->y1);
	XUnlockDisplay(fDraw);
	// At once, with the puts before it: the server moves the rows while the
	// window draws the new ones.
	XFlush(fDraw);
	fUnsent = false;
	fUnsynced = true;
	// Only this window reads its own connection: the exposures of a copy
	// from a hidden part are read at once, or nobody would.
	if (fOwnConnection && !quiet)
		SyncDrawing();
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
		SendPresented();
		fUnsynced = false;
		return;
	}
	SyncDrawing();
}

void X11Window::SyncDrawing()
{
	XSync(fDraw, False);
	fUnsent = false;
	fUnsynced = false;
	fPutsInFlight = false;
	fBufferInFlight = false;
	if (fOwnConnection)
		TakeDrawingEvents();
	else
		fDisplay->WakeIfQueued();
}

// #pragma mark - exposures

void X11Window::TakeDrawingEvents()
{
	while (XEventsQueued(fDraw, QueuedAlready) > 0) {
		XEvent event;
		XNextEvent(fDraw, &event);
		switch (event.type) {
			case Expose:
			case GraphicsExpose:
			{
				render::IntRect area;
				if (event.type == Expose) {
					area = render::IntRect{event.xexpose.x, event.xexpose.y,
						event.xexpose.x + event.xexpose.width - 1,
						event.xexpose.y + event.xexpose.height - 1};
				} else {
					area = render::IntRect{event.xgraphicsexpose.x, event.xgraphicsexpose.y,
						event.xgraphicsexpose.x + event.xgraphicsexpose.width - 1,
						event.xgraphicsexpose.y + event.xgraphicsexpose.height - 1};
				}
				bool whole;
				render::IntRect affected = Follow(event.xany.serial, area, &whole);
				fDisplay->CountExposure(whole);
				FoundExposed(affected);
				break;
			}
			case VisibilityNotify:
				if (event.xvisibility.state != VisibilityUnobscured)
					RepairQuietCopiesAfter(event.xany.serial);
				fUnobscured = event.xvisibility.state == VisibilityUnobscured;
				break;
		}
	}
}

render::IntRect X11Window::Follow(uint64 order, render::IntRect area, bool* whole) const
{
	// Follow the lost pixels through every copy sent after the server lost
	// them; the copies are in request order.
	uint64 first = fCopiesSent > (uint64)kCopiesKept ? fCopiesSent - kCopiesKept : 0;
	uint64 later = fCopiesSent;
	while (later > first && fCopies[(later - 1) % kCopiesKept].request > (unsigned long)order)
		later--;
	*whole = later == first && first > 0;
	if (*whole) {
		// Copies no longer kept may have moved them too.
		return kWholeWindow;
	}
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

void X11Window::RepairQuietCopiesAfter(uint64 order)
{
	uint64 first = fCopiesSent > (uint64)kCopiesKept ? fCopiesSent - kCopiesKept : 0;
	if (first > 0 && fCopies[first % kCopiesKept].request > (unsigned long)order) {
		// Some of them are no longer kept.
		FoundExposed(kWholeWindow);
		return;
	}
	for (uint64 i = first; i < fCopiesSent; i++) {
		const SentCopy& copy = fCopies[i % kCopiesKept];
		if (copy.quiet && copy.request > (unsigned long)order) {
			bool whole;
			FoundExposed(Follow(copy.request, copy.landed, &whole));
		}
	}
}

void X11Window::FoundExposed(render::IntRect area)
{
	if (!area.IsValid())
		return;
	fExposed = fExposed.IsValid() ? render::Union(fExposed, area) : area;
	if (!fPrompted) {
		fPrompted = true;
		BMessage prompt = MakeExposureMessage(kNoArea, 0);
		fLink->PostEvent(&prompt);
	}
}

render::IntRect X11Window::ExposedArea(int64 order, render::IntRect area)
{
	if (!fOwnConnection) {
		bool whole;
		render::IntRect affected = Follow((uint64)order, area, &whole);
		fDisplay->CountExposure(whole);
		return affected;
	}
	// The display's connection only tells that something happened; this
	// window's own tells what, in the order of its copies, once the round
	// trip has brought everything the server made before.
	fPrompted = true;
	SyncDrawing();
	render::IntRect exposed = fExposed;
	fExposed = kNoArea;
	fPrompted = false;
	return exposed;
}

// #pragma mark - reading back

bool X11Window::CanReadBack() const
{
	// A round trip and the pixels through the connection, cheap only near the server.
	return fOwnConnection && fFormat.Native();
}

void X11Window::ReadBack(render::Surface& surface, pixman_region32_t& area)
{
	if (!CanReadBack())
		return;
	// The server gives only what is on the screen, of a window that is shown;
	// the rest it has not kept.
	XWindowAttributes attributes;
	Window child;
	int left, top;
	if (!XGetWindowAttributes(fDraw, fWindow, &attributes) || attributes.map_state != IsViewable
		|| !XTranslateCoordinates(fDraw, fWindow, attributes.root, 0, 0, &left, &top, &child)) {
		return;
	}
	pixman_region32_t readable;
	pixman_region32_init_rect(&readable, -left, -top, (unsigned int)WidthOfScreen(attributes.screen),
		(unsigned int)HeightOfScreen(attributes.screen));
	pixman_region32_intersect(&readable, &readable, &area);
	int count;
	const pixman_box32_t* boxes = pixman_region32_rectangles(&readable, &count);
	for (int i = 0; i < count; i++) {
		const render::IntRect rect = render::RectOfBox(boxes[i]);
		XImage* image = NULL;
		// The window may have moved since: then the box is refused.
		bool read = X11RequestAccepted(fDraw, [&] {
			image = XGetImage(fDraw, fWindow, rect.left, rect.top, (unsigned int)rect.Width(),
				(unsigned int)rect.Height(), AllPlanes, ZPixmap);
		}) && image != NULL && image->bits_per_pixel == 32;
		if (read) {
			for (int32 y = 0; y < rect.Height(); y++) {
				const uint32* row = reinterpret_cast<const uint32*>(image->data
					+ (size_t)y * image->bytes_per_line);
				uint32* target = surface.Pixels() + (size_t)(rect.top + y) * surface.Stride()
					+ rect.left;
				for (int32 x = 0; x < rect.Width(); x++)
					target[x] = row[x] | 0xff000000u;
			}
			pixman_region32_t done;
			pixman_region32_init_rect(&done, rect.left, rect.top, (unsigned int)rect.Width(),
				(unsigned int)rect.Height());
			pixman_region32_subtract(&area, &area, &done);
			pixman_region32_fini(&done);
		}
		if (image != NULL)
			XDestroyImage(image);
	}
	pixman_region32_fini(&readable);
	TakeDrawingEvents();
}

void X11Window::Close()
{
	// The window's own connection goes first, so that nothing it still sends
	// names a window that has gone.
	FreeSharedImage(&fCopyImage);
	for (std::unique_ptr<SharedImage>& buffer : fBuffers)
		FreeSharedImage(buffer.get());
	fBuffers.clear();
	XFreeGC(fDraw, fPutGC);
	XFreeGC(fDraw, fCopyGC);
	XFreeGC(fDraw, fQuietCopyGC);
	if (fOwnConnection)
		XCloseDisplay(fDraw);
	fDisplay->Forget(fWindow);
	XDestroyWindow(fConnection, fWindow);
	XFlush(fConnection);
	delete this;
}

}  // namespace display
}  // namespace qb
