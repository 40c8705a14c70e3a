// SPDX-License-Identifier: MIT
// The X11 display, straight on Xlib: a real window per BWindow on one
// connection. The windows' own threads present (X11Window); the main thread
// reads the events, inside BApplication::Run through the main-thread pump.
#include "display/X11Display.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>

#include "display/InputMapping.h"
#include "display/InputMessages.h"
#include "display/WindowLink.h"
#include "display/X11InputMapping.h"
#include "display/X11Window.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace qb {
namespace display {

namespace {

const long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask
	| KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// Presses of one button this close in time and place count as one more click.
const Time kMultiClickTime = 500;
const int kMultiClickDistance = 4;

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

}  // namespace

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
				BPoint(event.xmotion.x, event.xmotion.y), X11Buttons(event.xmotion.state), 0,
				X11Modifiers(event.xmotion.state));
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
	uint32 held = X11Buttons(event.state);
	// The state is the one before the event.
	if (down)
		held |= PlatformButton(event.button);
	else
		held &= ~PlatformButton(event.button);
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
		peer.clicks, X11Modifiers(event.state));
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
	char bytes[8] = {X11ControlByte(key), '\0'};
	if (bytes[0] == 0) {
		// The keypad's digits have keysyms of their own; their text is plain.
		if (typedLength == 1 && typed[0] >= 0x20 && typed[0] < 0x7f)
			key = (KeySym)typed[0];
		if (!X11TypedText(key, bytes))
			return;
		// Control with a letter types the letter's control character.
		if ((event.state & ControlMask) != 0 && bytes[1] == 0)
			bytes[0] = ControlCharacter(bytes[0]);
	}
	// A function key says which one in its key code, as on the platform.
	const int32 code = bytes[0] == B_FUNCTION_KEY ? FunctionKeyCode(int(key - XK_F1) + 1)
		: (int32)event.keycode;
	BMessage message = MakeKeyMessage(down ? B_KEY_DOWN : B_KEY_UP, bytes, code,
		X11Modifiers(event.state));
	if (repeat)
		message.AddInt32("be:key_repeat", 1);
	peer.link->PostEvent(&message);
}

Backend* X11Backend()
{
	static X11Display* display = new X11Display;
	return display;
}

}  // namespace display
}  // namespace qb
