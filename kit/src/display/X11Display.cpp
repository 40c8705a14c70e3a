// The X11 display, straight on Xlib: a real window per BWindow on one
// connection. The window's own thread presents: it copies the changed pixels
// once into a shared-memory image in the server's format (the buffer's
// 0xAARRGGBB is a 24-bit TrueColor visual's 32-bit pixel) and has the server
// put them, and it lets the server make CopyBits' moves itself (XCopyArea),
// so a scroll sends only the pixels that were drawn. The main thread reads
// the events, inside BApplication::Run through the main-thread pump.
#include "display/Display.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>

#include "app/MainThreadPump.h"
#include "display/InputMessages.h"
#include "display/WindowLink.h"
#include "support/Utf8.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb {
namespace display {

namespace {

const long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask
	| KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// Presses of one button this close in time and place count as one more click.
const Time kMultiClickTime = 500;
const int kMultiClickDistance = 4;

std::atomic<uint64> sPresentedBytes(0);

// Set while the shared memory probe waits for the server's answer.
std::atomic<bool> sProbing(false);
std::atomic<bool> sProbeFailed(false);

// Errors of requests on windows that just went, say, are nobody's fault here;
// Xlib's default would end the program.
int IgnoreError(Display* display, XErrorEvent* error)
{
	if (sProbing)
		sProbeFailed = true;
	return 0;
}

// Every thread that talks to a lost server ends up here: the first one says
// so and ends the program at once (the others wait for that), without running
// destructors under threads that are still using what they would destroy.
int ConnectionLost(Display* display)
{
	static std::atomic_flag reported = ATOMIC_FLAG_INIT;
	if (!reported.test_and_set()) {
		fprintf(stderr, "display connection lost\n");
		fflush(stdout);
		fflush(stderr);
		_exit(1);
	}
	for (;;)
		pause();
}

uint32 Modifiers(unsigned int state)
{
	uint32 modifiers = 0;
	if (state & ShiftMask)
		modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	if (state & ControlMask)
		modifiers |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
	// On a PC keyboard the platform's command key is Alt, its option key the logo key.
	if (state & Mod1Mask)
		modifiers |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
	if (state & Mod4Mask)
		modifiers |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
	if (state & LockMask)
		modifiers |= B_CAPS_LOCK;
	if (state & Mod2Mask)
		modifiers |= B_NUM_LOCK;
	return modifiers;
}

uint32 ButtonOf(unsigned int button)
{
	switch (button) {
		case Button1:
			return B_PRIMARY_MOUSE_BUTTON;
		case Button2:
			return B_TERTIARY_MOUSE_BUTTON;
		case Button3:
			return B_SECONDARY_MOUSE_BUTTON;
	}
	return 0;
}

uint32 Buttons(unsigned int state)
{
	uint32 buttons = 0;
	if (state & Button1Mask)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if (state & Button2Mask)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	if (state & Button3Mask)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	return buttons;
}

// The byte of a key that types no text, 0 for the others.
char ControlByte(KeySym key)
{
	switch (key) {
		case XK_Up:
		case XK_KP_Up:
			return B_UP_ARROW;
		case XK_Down:
		case XK_KP_Down:
			return B_DOWN_ARROW;
		case XK_Left:
		case XK_KP_Left:
			return B_LEFT_ARROW;
		case XK_Right:
		case XK_KP_Right:
			return B_RIGHT_ARROW;
		case XK_Page_Up:
		case XK_KP_Page_Up:
			return B_PAGE_UP;
		case XK_Page_Down:
		case XK_KP_Page_Down:
			return B_PAGE_DOWN;
		case XK_Home:
		case XK_KP_Home:
			return B_HOME;
		case XK_End:
		case XK_KP_End:
			return B_END;
		case XK_Tab:
		case XK_ISO_Left_Tab:
			return B_TAB;
		case XK_Return:
		case XK_KP_Enter:
			return B_ENTER;
		case XK_Escape:
			return B_ESCAPE;
		case XK_BackSpace:
			return B_BACKSPACE;
		case XK_Delete:
		case XK_KP_Delete:
			return B_DELETE;
		case XK_Insert:
		case XK_KP_Insert:
			return B_INSERT;
	}
	if (key >= XK_F1 && key <= XK_F12)
		return B_FUNCTION_KEY;
	return 0;
}

// The character a key types, as UTF-8; false for none.
bool TypedText(KeySym key, char* text)
{
	uint32 code = 0;
	if ((key >= 0x20 && key <= 0x7e) || (key >= 0xa0 && key <= 0xff))
		code = (uint32)key;
	else if ((key & 0xff000000) == 0x01000000)
		code = (uint32)(key & 0x00ffffff);
	if (code == 0)
		return false;
	size_t length = support::EncodeUtf8(code, text);
	text[length] = '\0';
	return length > 0;
}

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

// What the main thread knows of a window to turn its events into messages;
// in the display's map, under its lock.
struct Peer {
	std::shared_ptr<WindowLink> link;
	int32 width;
	int32 height;
	BPoint position;
	Time lastPress;
	unsigned int lastButton;
	int lastX;
	int lastY;
	int32 clicks;
};

class X11Display : public Backend, public MainThreadPump {
public:
	X11Display() : fTried(false), fConnection(NULL), fWakeFd(-1), fShm(false) {}

	bool Start() override;
	NativeWindow* CreateWindow(const std::shared_ptr<WindowLink>& link, const char* title,
		BRect frame, bool resizable) override;

	void PumpEvents(bigtime_t timeout) override;
	void Wake() override;

	Display* Connection() const { return fConnection; }
	bool SharedMemory() const { return fShm; }
	Visual* TheVisual() const { return fVisual; }
	Atom NameAtom() const { return fNetName; }
	Atom Utf8Atom() const { return fUtf8; }
	void Forget(Window window);
	// After a wait on another thread, events may sit in Xlib's queue with
	// nothing left on the socket to wake the pump.
	void WakeIfQueued();

private:
	bool FormatFits();
	bool ProbeSharedMemory();
	void HandleEvent(XEvent& event);
	void HandleButton(Peer& peer, const XButtonEvent& event, bool down);
	void HandleKey(Peer& peer, XKeyEvent& event, bool down);
	void HandleConfigure(Peer& peer, const XConfigureEvent& event);

	std::mutex fLock;  // the peers
	std::unordered_map<Window, Peer> fPeers;
	bool fTried;
	Display* fConnection;
	int fWakeFd;
	bool fShm;
	Visual* fVisual;
	int fDepth;
	Atom fProtocols;
	Atom fDeleteWindow;
	Atom fNetName;
	Atom fUtf8;
	std::bitset<256> fKeysDown;  // main thread
};

// #pragma mark - X11Window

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

// #pragma mark - X11Display

bool X11Display::Start()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fTried)
		return fConnection != NULL;
	fTried = true;
	// Windows present from their own threads while the main thread reads events.
	XInitThreads();
	XSetIOErrorHandler(ConnectionLost);
	XSetErrorHandler(IgnoreError);
	fConnection = XOpenDisplay(NULL);
	if (fConnection == NULL)
		return false;
	fWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (!FormatFits() || fWakeFd < 0) {
		// Another backend may convert the pixels.
		XCloseDisplay(fConnection);
		fConnection = NULL;
		return false;
	}
	fShm = ProbeSharedMemory();
	// Held keys repeat as presses alone, so a repeat is a press of a key down.
	XkbSetDetectableAutoRepeat(fConnection, True, NULL);
	fProtocols = XInternAtom(fConnection, "WM_PROTOCOLS", False);
	fDeleteWindow = XInternAtom(fConnection, "WM_DELETE_WINDOW", False);
	fNetName = XInternAtom(fConnection, "_NET_WM_NAME", False);
	fUtf8 = XInternAtom(fConnection, "UTF8_STRING", False);
	return true;
}

// The buffer's pixels are the server's as they are: 24-bit TrueColor in
// 32-bit little-endian pixels, red highest.
bool X11Display::FormatFits()
{
	int screen = DefaultScreen(fConnection);
	fVisual = DefaultVisual(fConnection, screen);
	fDepth = DefaultDepth(fConnection, screen);
	if (fDepth != 24 || fVisual->c_class != TrueColor || fVisual->red_mask != 0xff0000
		|| fVisual->green_mask != 0x00ff00 || fVisual->blue_mask != 0x0000ff
		|| ImageByteOrder(fConnection) != LSBFirst) {
		return false;
	}
	int count;
	XPixmapFormatValues* formats = XListPixmapFormats(fConnection, &count);
	bool fits = false;
	for (int i = 0; i < count; i++) {
		if (formats[i].depth == 24)
			fits = formats[i].bits_per_pixel == 32;
	}
	XFree(formats);
	return fits;
}

// A server on another machine, or in another IPC namespace, cannot see our memory.
bool X11Display::ProbeSharedMemory()
{
	if (!XShmQueryExtension(fConnection))
		return false;
	XShmSegmentInfo probe;
	memset(&probe, 0, sizeof(probe));
	probe.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
	if (probe.shmid < 0)
		return false;
	probe.shmaddr = static_cast<char*>(shmat(probe.shmid, NULL, 0));
	shmctl(probe.shmid, IPC_RMID, NULL);
	if (probe.shmaddr == reinterpret_cast<char*>(-1))
		return false;
	probe.readOnly = True;
	sProbeFailed = false;
	sProbing = true;
	bool attached = XShmAttach(fConnection, &probe);
	XSync(fConnection, False);
	sProbing = false;
	attached = attached && !sProbeFailed;
	if (attached) {
		XShmDetach(fConnection, &probe);
		XSync(fConnection, False);
	}
	shmdt(probe.shmaddr);
	return attached;
}

NativeWindow* X11Display::CreateWindow(const std::shared_ptr<WindowLink>& link,
	const char* title, BRect frame, bool resizable)
{
	const int32 width = (int32)frame.Width() + 1;
	const int32 height = (int32)frame.Height() + 1;
	XSetWindowAttributes attributes;
	// No background: an exposed area keeps what it had until it is repainted,
	// and contents stay in place through a resize.
	attributes.background_pixmap = None;
	attributes.bit_gravity = NorthWestGravity;
	attributes.event_mask = kEventMask;
	Window window = XCreateWindow(fConnection, DefaultRootWindow(fConnection),
		(int)frame.left, (int)frame.top, (unsigned int)width, (unsigned int)height, 0, fDepth,
		InputOutput, fVisual, CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
	XSetWMProtocols(fConnection, window, &fDeleteWindow, 1);

	XSizeHints* hints = XAllocSizeHints();
	hints->flags = USPosition | USSize;
	hints->x = (int)frame.left;
	hints->y = (int)frame.top;
	hints->width = width;
	hints->height = height;
	if (!resizable) {
		hints->flags |= PMinSize | PMaxSize;
		hints->min_width = hints->max_width = width;
		hints->min_height = hints->max_height = height;
	}
	XSetWMNormalHints(fConnection, window, hints);
	XFree(hints);

	{
		std::lock_guard<std::mutex> guard(fLock);
		Peer& peer = fPeers[window];
		peer.link = link;
		peer.width = width;
		peer.height = height;
		peer.position = frame.LeftTop();
		peer.lastPress = 0;
		peer.lastButton = 0;
		peer.lastX = peer.lastY = 0;
		peer.clicks = 0;
	}
	X11Window* native = new X11Window(this, window);
	native->SetTitle(title);
	SetMainThreadPump(this);
	Wake();
	return native;
}

void X11Display::Forget(Window window)
{
	std::lock_guard<std::mutex> guard(fLock);
	fPeers.erase(window);
}

void X11Display::Wake()
{
	uint64_t one = 1;
	if (fWakeFd >= 0 && write(fWakeFd, &one, sizeof(one)) < 0) {
		// Full: a wake-up is pending anyway.
	}
}

void X11Display::WakeIfQueued()
{
	if (XEventsQueued(fConnection, QueuedAlready) > 0)
		Wake();
}

void X11Display::PumpEvents(bigtime_t timeout)
{
	XEvent event;
	while (XPending(fConnection) > 0) {
		XNextEvent(fConnection, &event);
		HandleEvent(event);
	}
	struct pollfd watched[2] = {{ConnectionNumber(fConnection), POLLIN, 0},
		{fWakeFd, POLLIN, 0}};
	int milliseconds = timeout >= (bigtime_t)INT32_MAX * 1000 ? INT32_MAX
		: (int)((timeout + 999) / 1000);
	if (poll(watched, 2, milliseconds) > 0 && (watched[1].revents & POLLIN) != 0) {
		uint64_t count;
		if (read(fWakeFd, &count, sizeof(count)) < 0) {
			// Another pump took it.
		}
	}
	while (XPending(fConnection) > 0) {
		XNextEvent(fConnection, &event);
		HandleEvent(event);
	}
}

void X11Display::HandleEvent(XEvent& event)
{
	// The peer stays while its events are handled; a window closing waits.
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fPeers.find(event.xany.window);
	if (found == fPeers.end())
		return;
	Peer& peer = found->second;
	WindowLink& link = *peer.link;
	switch (event.type) {
		case Expose:
		case GraphicsExpose:
		{
			BMessage exposure(kExposureMessage);
			int x = event.type == Expose ? event.xexpose.x : event.xgraphicsexpose.x;
			int y = event.type == Expose ? event.xexpose.y : event.xgraphicsexpose.y;
			int w = event.type == Expose ? event.xexpose.width : event.xgraphicsexpose.width;
			int h = event.type == Expose ? event.xexpose.height : event.xgraphicsexpose.height;
			exposure.AddInt32("left", x);
			exposure.AddInt32("top", y);
			exposure.AddInt32("right", x + w - 1);
			exposure.AddInt32("bottom", y + h - 1);
			exposure.AddInt64("order", (int64)event.xany.serial);
			link.PostEvent(&exposure);
			break;
		}
		case ConfigureNotify:
			HandleConfigure(peer, event.xconfigure);
			break;
		case FocusIn:
		case FocusOut:
		{
			// Focus moving inside the window, or following the pointer, is no activation.
			if (event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer
				|| event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) {
				break;
			}
			BMessage activation(B_WINDOW_ACTIVATED);
			activation.AddInt64("when", system_time());
			activation.AddBool("active", event.type == FocusIn);
			link.PostEvent(&activation);
			break;
		}
		case ClientMessage:
			if (event.xclient.message_type == fProtocols
				&& (Atom)event.xclient.data.l[0] == fDeleteWindow) {
				BMessage close(B_QUIT_REQUESTED);
				link.PostEvent(&close);
			}
			break;
		case MotionNotify:
		{
			BMessage moved = MakeMouseMessage(B_MOUSE_MOVED,
				BPoint(event.xmotion.x, event.xmotion.y), Buttons(event.xmotion.state), 0,
				Modifiers(event.xmotion.state));
			link.PostEvent(&moved);
			break;
		}
		case ButtonPress:
		case ButtonRelease:
			HandleButton(peer, event.xbutton, event.type == ButtonPress);
			break;
		case KeyPress:
		case KeyRelease:
			HandleKey(peer, event.xkey, event.type == KeyPress);
			break;
	}
}

void X11Display::HandleConfigure(Peer& peer, const XConfigureEvent& event)
{
	if (event.width != peer.width || event.height != peer.height) {
		peer.width = event.width;
		peer.height = event.height;
		BMessage resized(B_WINDOW_RESIZED);
		resized.AddInt64("when", system_time());
		resized.AddFloat("width", (float)event.width - 1);
		resized.AddFloat("height", (float)event.height - 1);
		peer.link->PostEvent(&resized);
	}
	// A window manager's frame puts the window inside it: ask the server where
	// it is on the screen, unless the event says so itself.
	int x = event.x;
	int y = event.y;
	if (!event.send_event) {
		Window child;
		XTranslateCoordinates(fConnection, event.window, DefaultRootWindow(fConnection), 0, 0, &x,
			&y, &child);
	}
	BPoint where(x, y);
	if (where != peer.position) {
		peer.position = where;
		BMessage moved(B_WINDOW_MOVED);
		moved.AddInt64("when", system_time());
		moved.AddPoint("where", where);
		peer.link->PostEvent(&moved);
	}
}

void X11Display::HandleButton(Peer& peer, const XButtonEvent& event, bool down)
{
	BPoint where(event.x, event.y);
	if (event.button >= 4 && event.button <= 7) {
		if (!down)
			return;
		// Buttons 4 and 5 turn the wheel up and down, 6 and 7 left and right.
		float step = (event.button == 4 || event.button == 6) ? -1.0f : 1.0f;
		bool vertical = event.button <= 5;
		BMessage wheel(B_MOUSE_WHEEL_CHANGED);
		wheel.AddInt64("when", system_time());
		wheel.AddPoint("where", where);
		wheel.AddFloat("be:wheel_delta_x", vertical ? 0.0f : step);
		wheel.AddFloat("be:wheel_delta_y", vertical ? step : 0.0f);
		peer.link->PostEvent(&wheel);
		return;
	}
	uint32 held = Buttons(event.state);
	// The state is the one before the event.
	if (down)
		held |= ButtonOf(event.button);
	else
		held &= ~ButtonOf(event.button);
	if (down) {
		bool again = event.button == peer.lastButton && event.time - peer.lastPress <= kMultiClickTime
			&& abs(event.x - peer.lastX) <= kMultiClickDistance
			&& abs(event.y - peer.lastY) <= kMultiClickDistance;
		peer.clicks = again ? peer.clicks + 1 : 1;
		peer.lastButton = event.button;
		peer.lastPress = event.time;
		peer.lastX = event.x;
		peer.lastY = event.y;
	}
	BMessage message = MakeMouseMessage(down ? B_MOUSE_DOWN : B_MOUSE_UP, where, held,
		peer.clicks, Modifiers(event.state));
	peer.link->PostEvent(&message);
}

void X11Display::HandleKey(Peer& peer, XKeyEvent& event, bool down)
{
	KeySym key = NoSymbol;
	char typed[8];
	int typedLength = XLookupString(&event, typed, sizeof(typed), &key, NULL);
	bool repeat = false;
	if (event.keycode < fKeysDown.size()) {
		repeat = down && fKeysDown[event.keycode];
		fKeysDown[event.keycode] = down;
	}
	char bytes[8] = {ControlByte(key), '\0'};
	if (bytes[0] == 0) {
		// The keypad's digits have keysyms of their own; their text is plain.
		if (typedLength == 1 && typed[0] >= 0x20 && typed[0] < 0x7f)
			key = (KeySym)typed[0];
		if (!TypedText(key, bytes))
			return;
		// Control with a letter types the letter's control character.
		if ((event.state & ControlMask) != 0 && bytes[0] >= 'a' && bytes[0] <= 'z' && bytes[1] == 0)
			bytes[0] = (char)(bytes[0] - 'a' + 1);
	}
	BMessage message = MakeKeyMessage(down ? B_KEY_DOWN : B_KEY_UP, bytes, (int32)event.keycode,
		Modifiers(event.state));
	if (repeat)
		message.AddInt32("be:key_repeat", 1);
	peer.link->PostEvent(&message);
}

}  // namespace

uint64 PresentedBytes()
{
	return sPresentedBytes;
}

Backend* X11Backend()
{
	static X11Display* display = new X11Display;
	return display;
}

}  // namespace display
}  // namespace qb
