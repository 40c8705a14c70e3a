// SPDX-License-Identifier: MIT
// The X11 display, straight on Xlib: a real window per BWindow on one
// connection. The windows' own threads present (X11Window); the main thread
// reads the events, inside BApplication::Run through the main-thread pump.
#include "display/X11Display.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>

#include "display/InputMapping.h"
#include "display/InputMessages.h"
#include "display/WindowLink.h"
#include "display/X11Errors.h"
#include "display/X11InputMapping.h"
#include "display/X11Window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace qb {
namespace display {

namespace {

// "application/x-vnd.Vendor-Program" names the class Vendor-Program; a
// signature of another form, its subtype.
std::string ClassFromSignature(const char* signature)
{
	if (signature == NULL)
		return std::string();
	const char* subtype = strchr(signature, '/');
	if (subtype == NULL || subtype[1] == '\0')
		return std::string();
	subtype++;
	const char* vendor = "x-vnd.";
	if (strncasecmp(subtype, vendor, strlen(vendor)) == 0 && subtype[strlen(vendor)] != '\0')
		subtype += strlen(vendor);
	return subtype;
}

const long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask
	| KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// Presses of one button this close in time and place count as one more click.
const Time kMultiClickTime = 500;
const int kMultiClickDistance = 4;

}  // namespace

bool X11Display::Start(std::string* error)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fTried) {
		*error = fFailure;
		return fConnection != NULL;
	}
	fTried = true;
	// Windows present from their own threads while the main thread reads events.
	XInitThreads();
	InstallX11ErrorHandlers();
	const char* name = XDisplayName(NULL);
	errno = 0;
	fConnection = XOpenDisplay(NULL);
	if (fConnection == NULL) {
		fFailure = std::string("cannot open display '") + name + "': "
			+ X11OpenFailure(name, errno);
		*error = fFailure;
		return false;
	}
	fWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (fWakeFd < 0 || !ChooseVisual(&fFailure)) {
		if (fWakeFd < 0)
			fFailure = std::string("cannot wait for events: ") + strerror(errno);
		fFailure = std::string("cannot draw on display '") + name + "': " + fFailure;
		*error = fFailure;
		XCloseDisplay(fConnection);
		fConnection = NULL;
		return false;
	}
	int major, event, firstError;
	if (XQueryExtension(fConnection, "MIT-SHM", &major, &event, &firstError))
		NameX11Extension(major, "MIT-SHM");
	fShm = ProbeSharedMemory();
	sockaddr_storage address;
	socklen_t length = sizeof(address);
	fNear = getsockname(ConnectionNumber(fConnection), reinterpret_cast<sockaddr*>(&address),
		&length) == 0 && address.ss_family == AF_UNIX;
	// Held keys repeat as presses alone, so a repeat is a press of a key down.
	XkbSetDetectableAutoRepeat(fConnection, True, NULL);
	fProtocols = XInternAtom(fConnection, "WM_PROTOCOLS", False);
	fDeleteWindow = XInternAtom(fConnection, "WM_DELETE_WINDOW", False);
	fNetName = XInternAtom(fConnection, "_NET_WM_NAME", False);
	fUtf8 = XInternAtom(fConnection, "UTF8_STRING", False);
	fPid = XInternAtom(fConnection, "_NET_WM_PID", False);
	return true;
}

// A TrueColor visual whose pixels can be written: the screen's own, or else
// the deepest other one it offers (which needs a colormap of its own).
bool X11Display::ChooseVisual(std::string* error)
{
	const int screen = DefaultScreen(fConnection);
	int count;
	XPixmapFormatValues* formats = XListPixmapFormats(fConnection, &count);
	auto usable = [&](Visual* visual, int depth) {
		if (visual->c_class != TrueColor)
			return false;
		for (int i = 0; i < count; i++) {
			if (formats[i].depth == depth) {
				return fFormat.Set(depth, formats[i].bits_per_pixel, visual->red_mask,
					visual->green_mask, visual->blue_mask,
					ImageByteOrder(fConnection) == MSBFirst);
			}
		}
		return false;
	};
	Visual* visual = NULL;
	if (usable(DefaultVisual(fConnection, screen), DefaultDepth(fConnection, screen))) {
		visual = DefaultVisual(fConnection, screen);
		fColormap = DefaultColormap(fConnection, screen);
	} else {
		for (int depth : {24, 30, 16}) {
			XVisualInfo info;
			if (XMatchVisualInfo(fConnection, screen, depth, TrueColor, &info)
				&& usable(info.visual, depth)) {
				visual = info.visual;
				fColormap = XCreateColormap(fConnection, RootWindow(fConnection, screen), visual,
					AllocNone);
				break;
			}
		}
	}
	if (formats != NULL)
		XFree(formats);
	if (visual == NULL) {
		static const char* const kClasses[] = {"StaticGray", "GrayScale", "StaticColor",
			"PseudoColor", "TrueColor", "DirectColor"};
		int shown = DefaultVisual(fConnection, screen)->c_class;
		*error = "its screen " + std::to_string(screen) + " is "
			+ std::to_string(DefaultDepth(fConnection, screen)) + "-bit "
			+ (shown >= 0 && shown < 6 ? kClasses[shown] : "of an unknown class")
			+ " and offers no TrueColor visual of 16, 24 or 30 bits to draw with";
		return false;
	}
	fVisual = visual;
	return true;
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
	bool attached = X11RequestAccepted(fConnection, [&] { XShmAttach(fConnection, &probe); });
	if (attached) {
		XShmDetach(fConnection, &probe);
		XSync(fConnection, False);
	}
	shmdt(probe.shmaddr);
	return attached;
}

bool X11Display::AttachSharedMemory(XShmSegmentInfo* segment)
{
	if (X11RequestAccepted(fConnection, [&] { XShmAttach(fConnection, segment); }))
		return true;
	// The probe's segment was found, this one not (an id that exists in the
	// server's namespace too, say): the pixels go through the connection.
	fShm = false;
	return false;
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
	// Needed where the visual is not the screen's own.
	attributes.colormap = fColormap;
	attributes.border_pixel = 0;
	Window window = XCreateWindow(fConnection, DefaultRootWindow(fConnection),
		(int)frame.left, (int)frame.top, (unsigned int)width, (unsigned int)height, 0,
		fFormat.Depth(), InputOutput, fVisual,
		CWBackPixmap | CWBitGravity | CWEventMask | CWColormap | CWBorderPixel, &attributes);
	XSetWMProtocols(fConnection, window, &fDeleteWindow, 1);
	SetWindowManagerHints(window, resizable, frame);

	{
		std::lock_guard<std::mutex> guard(fLock);
		Peer& peer = fPeers[window];
		peer.link = link;
		peer.width = width;
		peer.height = height;
		peer.position = frame.LeftTop();
		peer.parent = DefaultRootWindow(fConnection);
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

// What window managers and task bars read: where and how large the window
// may be, that it takes the keyboard, which program it belongs to (by the
// class, its name and the process on a machine) so that they can name and
// group its windows.
void X11Display::SetWindowManagerHints(Window window, bool resizable, BRect frame)
{
	const int32 width = (int32)frame.Width() + 1;
	const int32 height = (int32)frame.Height() + 1;
	XSizeHints* size = XAllocSizeHints();
	size->flags = USPosition | USSize | PMaxSize;
	size->x = (int)frame.left;
	size->y = (int)frame.top;
	size->width = width;
	size->height = height;
	// The buffer's size is as large as a window shows its pixels.
	size->max_width = size->max_height = render::kMaxSurfaceSide;
	if (!resizable) {
		size->flags |= PMinSize;
		size->min_width = size->max_width = width;
		size->min_height = size->max_height = height;
	}

	XWMHints* hints = XAllocWMHints();
	hints->flags = InputHint | StateHint;
	hints->input = True;
	hints->initial_state = NormalState;

	std::string program = program_invocation_short_name;
	std::string className = ClassFromSignature(be_app != NULL ? be_app->Name() : NULL);
	if (className.empty()) {
		className = program;
		if (!className.empty())
			className[0] = (char)toupper((unsigned char)className[0]);
	}
	XClassHint* classes = XAllocClassHint();
	classes->res_name = &program[0];
	classes->res_class = &className[0];

	// Also the machine's name, which gives the process number its meaning.
	XSetWMProperties(fConnection, window, NULL, NULL, NULL, 0, size, hints, classes);
	long pid = (long)getpid();
	XChangeProperty(fConnection, window, fPid, XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&pid), 1);
	XFree(size);
	XFree(hints);
	XFree(classes);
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
			int x = event.type == Expose ? event.xexpose.x : event.xgraphicsexpose.x;
			int y = event.type == Expose ? event.xexpose.y : event.xgraphicsexpose.y;
			int w = event.type == Expose ? event.xexpose.width : event.xgraphicsexpose.width;
			int h = event.type == Expose ? event.xexpose.height : event.xgraphicsexpose.height;
			BMessage exposure = MakeExposureMessage(render::IntRect{x, y, x + w - 1, y + h - 1},
				(int64)event.xany.serial);
			link.PostEvent(&exposure);
			break;
		}
		case ConfigureNotify:
			HandleConfigure(peer, event.xconfigure);
			break;
		case ReparentNotify:
			peer.parent = event.xreparent.parent;
			// Back on the root, as when the window manager ends: the event says where.
			if (peer.parent == DefaultRootWindow(fConnection))
				MovedTo(peer, BPoint(event.xreparent.x, event.xreparent.y));
			break;
		case FocusIn:
		case FocusOut:
		{
			// Focus moving inside the window, or following the pointer, is no activation.
			if (event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer
				|| event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) {
				break;
			}
			BMessage activation = MakeActivationMessage(event.type == FocusIn);
			link.PostEvent(&activation);
			break;
		}
		case ClientMessage:
			if (event.xclient.message_type == fProtocols
				&& (Atom)event.xclient.data.l[0] == fDeleteWindow) {
				BMessage close = MakeCloseRequestMessage();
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
		BMessage resized = MakeResizeMessage((float)event.width - 1, (float)event.height - 1);
		peer.link->PostEvent(&resized);
	}
	// The event places the window in its parent. Inside a window manager's
	// frame that says nothing of the screen, and asking the server would cost
	// a round trip per event (seconds for a resize over a slow link): the
	// manager's own events, sent to us, say where the frame moved it.
	if (event.send_event || peer.parent == DefaultRootWindow(fConnection))
		MovedTo(peer, BPoint(event.x, event.y));
}

void X11Display::MovedTo(Peer& peer, BPoint where)
{
	if (where != peer.position) {
		peer.position = where;
		BMessage moved = MakeMoveMessage(where);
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
		BMessage wheel = MakeWheelMessage(where, vertical ? 0.0f : step, vertical ? step : 0.0f);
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
	BMessage message = MakeKeyMessage(down ? B_KEY_DOWN : B_KEY_UP, bytes, (int32)event.keycode,
		X11Modifiers(event.state), repeat);
	peer.link->PostEvent(&message);
}

Backend* X11Backend()
{
	static X11Display* display = new X11Display;
	return display;
}

}  // namespace display
}  // namespace qb
