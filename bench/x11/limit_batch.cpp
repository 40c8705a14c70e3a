// SPDX-License-Identifier: MIT
// The floor under kit_batch: a raw Xlib + MIT-SHM client that does only what
// a batch must, with the kit's own canvas for the new rows. Its window (400x300
// unless asked) shows the list where kit_batch's list view sits in its scroll
// view; each batch moves the rows that stay down on the server (XCopyArea),
// draws the new rows as the test item does (captions, text, striped lines)
// straight into a shared image, puts that strip (XShmPutImage) and waits
// until the server has it (XSync).
//   limit_batch CAPACITY ROWS BATCHES [WIDTHxHEIGHT]
// (QB_XSERVER_PID: the server, for its CPU)
#include "render/Render.h"

#include <InterfaceDefs.h>
#include <ScrollBar.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <inttypes.h>

#include "BatchMeasure.h"

namespace render = qb::render;

namespace {

const int32 kRowHeight = 16;
const float kBaseline = 13;
const pattern kStripes = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};
const char* const kCaptions[] = {"Method", "Class", "File", "Line", "ThreadID", "Sequence",
	"Date", "Time"};
const float kTextOffset = 400;

// The shared image is the surface's memory: the rows are drawn where the
// server reads them.
class SharedStore : public render::PixelStore {
public:
	SharedStore(uint32* pixels, int32 width, int32 height)
		: fPixels(pixels), fWidth(width), fHeight(height)
	{
	}
	uint32* Allocate(int32 width, int32 height) override
	{
		return width == fWidth && height == fHeight ? fPixels : NULL;
	}
	void Free(uint32*) override {}

private:
	uint32* fPixels;
	int32 fWidth;
	int32 fHeight;
};

// The list's rows, drawn as the test item draws them in the list view.
class Rows {
public:
	Rows(render::Surface& surface)
		: fSurface(surface), fFace(render::FindFace("DejaVu Sans", "Book", 11.0f))
	{
		pixman_region32_init(&fClip);
	}
	~Rows() { pixman_region32_fini(&fClip); }

	// Rows of serials first, first - 1, ... from the strip's top, count of them
	// inside height pixels, on a white strip.
	void Draw(uint64 first, int32 count, int32 height)
	{
		const int32 width = fSurface.Width();
		pixman_box32_t strip = {0, 0, width, height};
		pixman_region32_reset(&fClip, &strip);
		const rgb_color white = {255, 255, 255, 255};
		render::Paint paint = {white, white, B_OP_COPY, B_SOLID_HIGH, 0, 0};
		render::FillRect(fSurface, fClip, render::IntRect{0, 0, width - 1, height - 1}, paint);
		for (int32 row = 0; row < count; row++) {
			const int32 top = row * kRowHeight;
			const float baseline = float(top) + kBaseline;
			pixman_box32_t box = {0, top, width, std::min(top + kRowHeight, height)};
			pixman_region32_reset(&fClip, &box);
			paint.high = make_color(0, 0, 0);
			char text[160];
			snprintf(text, sizeof(text), "This is some nice text for us to draw - %" PRIu64,
				first - row);
			render::DrawString(fSurface, fClip, fFace.Get(), text, (int32)strlen(text),
				kTextOffset, baseline, paint);
			for (int32 column = 7; column >= 0; column--) {
				render::DrawString(fSurface, fClip, fFace.Get(), kCaptions[column],
					(int32)strlen(kCaptions[column]), float(column * 50), baseline, paint);
			}
			paint.stipple = kStripes;
			paint.high = make_color(0, 255, 0);
			render::StrokeLine(fSurface, fClip, 0, float(top), float(width - 1), float(top),
				paint);
			paint.high = make_color(225, 0, 0);
			render::StrokeLine(fSurface, fClip, 0, float(top + kRowHeight - 1), float(width - 1),
				float(top + kRowHeight - 1), paint);
			paint.stipple = B_SOLID_HIGH;
		}
	}

private:
	render::Surface& fSurface;
	render::FaceHold fFace;
	pixman_region32_t fClip;
};

void WaitForEvent(Display* display, Window window, int type)
{
	XEvent event;
	do
		XWindowEvent(display, window, StructureNotifyMask | ExposureMask, &event);
	while (event.type != type);
}

}  // namespace

int main(int argc, char** argv)
{
	qb::bench::BatchJob job;
	if (!job.Parse(argc, argv)) {
		fprintf(stderr, "usage: limit_batch CAPACITY ROWS BATCHES [WIDTHxHEIGHT]\n");
		return 2;
	}
	Display* display = XOpenDisplay(NULL);
	if (display == NULL || !XShmQueryExtension(display)
		|| DefaultDepth(display, DefaultScreen(display)) != 24) {
		fprintf(stderr, "limit_batch: needs a 24-bit X display with MIT-SHM\n");
		return 1;
	}
	// The list view's place in kit_batch's window: inside the scroll view's
	// border, left of its scroll bar.
	const int32 left = 1;
	const int32 top = 1;
	const int32 width = job.width - (int32)B_V_SCROLL_BAR_WIDTH - 4;
	const int32 height = job.height - 2;

	XSetWindowAttributes attributes;
	attributes.background_pixmap = None;
	attributes.event_mask = StructureNotifyMask | ExposureMask;
	Window window = XCreateWindow(display, DefaultRootWindow(display), 40, 40,
		(unsigned int)job.width, (unsigned int)job.height, 0, CopyFromParent, InputOutput,
		CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
	XStoreName(display, window, "limit batch");
	XMapWindow(display, window);
	WaitForEvent(display, window, Expose);
	XGCValues values;
	values.graphics_exposures = False;
	GC gc = XCreateGC(display, window, GCGraphicsExposures, &values);

	XShmSegmentInfo segment;
	XImage* image = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24,
		ZPixmap, NULL, &segment, (unsigned int)width, (unsigned int)height);
	segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * height, IPC_CREAT | 0600);
	segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, NULL, 0));
	shmctl(segment.shmid, IPC_RMID, NULL);
	segment.readOnly = True;
	if (segment.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &segment)
		|| image->bytes_per_line != width * 4) {
		fprintf(stderr, "limit_batch: no shared image\n");
		return 1;
	}
	SharedStore store(reinterpret_cast<uint32*>(image->data), width, height);
	render::Surface surface(width, height);
	surface.UseStore(&store);
	Rows rows(surface);

	// The list full to capacity, drawn whole.
	uint64 newest = (uint64)job.capacity - 1;
	const int32 shown = std::min(job.capacity, (height + kRowHeight - 1) / kRowHeight);
	rows.Draw(newest, shown, height);
	XShmPutImage(display, window, gc, image, 0, 0, left, top, (unsigned int)width,
		(unsigned int)height, False);
	XSync(display, False);

	const int32 strip = job.rows * kRowHeight;
	qb::bench::MeasureBatches(job, [&] {
		newest += (uint64)job.rows;
		if (height - 1 > strip) {
			// The rows that stay; the oldest ones go when the list is shorter than the view.
			int32 kept = std::min(height - strip, (job.capacity - job.rows) * kRowHeight);
			if (kept > 0) {
				// Sent at once: the server moves the rows while the new ones are drawn.
				XCopyArea(display, window, window, gc, left, top, (unsigned int)width,
					(unsigned int)kept, left, top + strip);
				XFlush(display);
			}
			rows.Draw(newest, job.rows, strip);
			XShmPutImage(display, window, gc, image, 0, 0, left, top, (unsigned int)width,
				(unsigned int)strip, False);
		} else {
			rows.Draw(newest, shown, height);
			XShmPutImage(display, window, gc, image, 0, 0, left, top, (unsigned int)width,
				(unsigned int)height, False);
		}
		XSync(display, False);
	}, [] {});

	XShmDetach(display, &segment);
	image->data = NULL;
	XDestroyImage(image);
	shmdt(segment.shmaddr);
	XCloseDisplay(display);
	return 0;
}
