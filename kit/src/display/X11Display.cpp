// SPDX-License-Identifier: MIT
// The X11 display, straight on Xlib: a real window per BWindow on one
// connection. The windows' own threads present (X11Window); the main thread
// reads the events, inside BApplication::Run through the main-thread pump.
#include "display/X11Display.h"

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "display/InputMapping.h"
#include "display/InputMessages.h"
#include "display/WindowLink.h"
#include "display/X11Errors.h"
#include "display/X11InputMapping.h"
#include "display/X11Window.h"
#include "support/Utf8.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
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
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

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
	if (XkbDescPtr keyboard = XkbAllocKeyboard()) {
		if (XkbGetNames(fConnection, XkbKeycodesNameMask, keyboard) == Success
			&& keyboard->names != NULL && keyboard->names->keycodes != None) {
			char* keycodes = XGetAtomName(fConnection, keyboard->names->keycodes);
			fEvdevKeys = keycodes != NULL && strncmp(keycodes, "evdev", 5) == 0;
			XFree(keycodes);
		}
		XkbFreeKeyboard(keyboard, 0, True);
	}
	OpenInputMethod();
	fProtocols = XInternAtom(fConnection, "WM_PROTOCOLS", False);
	fDeleteWindow = XInternAtom(fConnection, "WM_DELETE_WINDOW", False);
	fNetName = XInternAtom(fConnection, "_NET_WM_NAME", False);
	fUtf8 = XInternAtom(fConnection, "UTF8_STRING", False);
	fPid = XInternAtom(fConnection, "_NET_WM_PID", False);
	return true;
}

// Keys become text through an input method: the user's (XMODIFIERS, an input
// method server), else Xlib's own, which composes and takes dead keys by the
// rules of the user's locale. Without either, XLookupString's Latin-1 is all.
// The locale is the user's only while the method opens: the program's own
// stays as it was.
void X11Display::OpenInputMethod()
{
	std::string previous = setlocale(LC_CTYPE, NULL);
	setlocale(LC_CTYPE, "");
	for (const char* modifiers : {"", "@im=none"}) {
		if (XSetLocaleModifiers(modifiers) == NULL)
			continue;
		fInputMethod = XOpenIM(fConnection, NULL, NULL, NULL);
		if (fInputMethod != NULL)
			break;
	}
	setlocale(LC_CTYPE, previous.c_str());
	if (fInputMethod == NULL)
		return;
	// The kit shows no text being composed, so the method must not need it to.
	XIMStyles* styles = NULL;
	bool fits = false;
	if (XGetIMValues(fInputMethod, XNQueryInputStyle, &styles, NULL) == NULL && styles != NULL) {
		for (int i = 0; i < styles->count_styles; i++)
			fits = fits || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
		XFree(styles);
	}
	if (!fits) {
		XCloseIM(fInputMethod);
		fInputMethod = NULL;
	}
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

bool X11Display::AttachSharedMemory(Display* connection, XShmSegmentInfo* segment)
{
	if (X11RequestAccepted(connection, [&] { XShmAttach(connection, segment); }))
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
	// Near the server a window draws on a connection of its own, which has
	// its own copy of the exposures and of whether it is wholly shown; this
	// one's tell it to look there.
	const long eventMask = fNear ? kEventMask | VisibilityChangeMask : kEventMask;
	attributes.event_mask = eventMask;
	// Needed where the visual is not the screen's own.
	attributes.colormap = fColormap;
	attributes.border_pixel = 0;
	Window window = XCreateWindow(fConnection, DefaultRootWindow(fConnection),
		(int)frame.left, (int)frame.top, (unsigned int)width, (unsigned int)height, 0,
		fFormat.Depth(), InputOutput, fVisual,
		CWBackPixmap | CWBitGravity | CWEventMask | CWColormap | CWBorderPixel, &attributes);
	XSetWMProtocols(fConnection, window, &fDeleteWindow, 1);
	SetWindowManagerHints(window, resizable, frame);
	XIC inputContext = NULL;
	if (fInputMethod != NULL) {
		inputContext = XCreateIC(fInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
			XNClientWindow, window, XNFocusWindow, window, NULL);
		// The method may want events of its own.
		long wanted = 0;
		if (inputContext != NULL && XGetICValues(inputContext, XNFilterEvents, &wanted, NULL) == NULL
			&& (wanted & ~eventMask) != 0) {
			XSelectInput(fConnection, window, eventMask | wanted);
		}
	}

	{
		std::lock_guard<std::mutex> guard(fLock);
		Peer& peer = fPeers[window];
		peer.link = link;
		peer.width = width;
		peer.height = height;
		peer.position = frame.LeftTop();
		peer.parent = DefaultRootWindow(fConnection);
		peer.inputContext = inputContext;
		peer.lastPress = 0;
		peer.lastButton = 0;
		peer.lastX = peer.lastY = 0;
		peer.clicks = 0;
	}
	X11Window* native = new X11Window(this, window, link);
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
	auto found = fPeers.find(window);
	if (found == fPeers.end())
		return;
	if (found->second.inputContext != NULL)
		XDestroyIC(found->second.inputContext);
	fPeers.erase(found);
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
	// So does its input context, which the input method may use as it filters.
	std::lock_guard<std::mutex> guard(fLock);
	// The input method takes what it needs: a dead key, say.
	if (XFilterEvent(&event, None))
		return;
	// A new layout, or keys mapped anew: for XLookupString and the input method.
	if (event.type == MappingNotify) {
		XRefreshKeyboardMapping(&event.xmapping);
		return;
	}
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
		case VisibilityNotify:
		{
			// An exposure of no area: the window's own connection has the news.
			BMessage look = MakeExposureMessage(render::IntRect{0, 0, -1, -1},
				(int64)event.xany.serial);
			link.PostEvent(&look);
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
			if (peer.inputContext != NULL) {
				if (event.type == FocusIn)
					XSetICFocus(peer.inputContext);
				else
					XUnsetICFocus(peer.inputContext);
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

KeySym X11Display::LatinKeysym(const XKeyEvent& event, KeySym active)
{
	if (IsLatinKeysym(active))
		return active;
	const int level = (event.state & ShiftMask) != 0 ? 1 : 0;
	for (int group = 0; group < XkbNumKbdGroups; group++) {
		KeySym key = XkbKeycodeToKeysym(fConnection, (KeyCode)event.keycode, group, level);
		if (IsLatinKeysym(key))
			return key;
	}
	// No Latin layout at all (the A key types no Latin letter in any): the key
	// as a US keyboard has it.
	if (!fEvdevKeys)
		return NoSymbol;
	const KeyCode keyA = 38;
	for (int group = 0; group < XkbNumKbdGroups; group++) {
		if (IsLatinKeysym(XkbKeycodeToKeysym(fConnection, keyA, group, 0)))
			return NoSymbol;
	}
	return (KeySym)UsCharacterOfEvdevKey(event.keycode, level == 1);
}

// A key types the text the input method makes of it, one message a
// character; with Control or the command key held it types its shortcut's
// Latin character, whatever layout is active, as other toolkits let
// shortcuts work. "raw_char" names the key by that character in any case.
void X11Display::HandleKey(Peer& peer, XKeyEvent& event, bool down)
{
	const uint32 modifiers = X11Modifiers(event.state);
	// The input method makes a composed character a press of key 0.
	const bool physical = event.keycode != 0 && event.keycode < fKeysDown.size();
	if (!down) {
		if (!physical || !fKeysDown[event.keycode])
			return;
		fKeysDown[event.keycode] = false;
		PostedKey& posted = fPostedKeys[event.keycode];
		if (!posted.bytes.empty()) {
			BMessage message = MakeKeyMessage(B_KEY_UP, posted.bytes.c_str(), posted.code,
				modifiers, false, posted.rawChar);
			peer.link->PostEvent(&message);
		}
		posted.bytes.clear();
		return;
	}

	KeySym key = NoSymbol;
	char text[256];
	int length = 0;
	if (peer.inputContext != NULL) {
		Status status;
		length = Xutf8LookupString(peer.inputContext, &event, text, sizeof(text) - 1, &key,
			&status);
		// Text longer than the buffer (an overflow) is no key's, and goes.
		if (status != XLookupChars && status != XLookupBoth)
			length = 0;
		if (status != XLookupKeySym && status != XLookupBoth)
			key = NoSymbol;
		text[length] = '\0';
	} else {
		char latin1[64];
		length = XLookupString(&event, latin1, sizeof(latin1) - 1, &key, NULL);
		Latin1ToUtf8(latin1, length, text);
		length = (int)strlen(text);
	}

	bool repeat = false;
	if (physical) {
		repeat = fKeysDown[event.keycode];
		fKeysDown[event.keycode] = true;
	}
	const KeySym latin = physical ? LatinKeysym(event, key) : NoSymbol;
	char shortcut[2] = {X11ControlByte(key), '\0'};
	if (shortcut[0] == 0 && latin != NoSymbol && (event.state & (ControlMask | Mod1Mask)) != 0) {
		// Control with a letter types the letter's control character.
		shortcut[0] = (event.state & ControlMask) != 0 ? ControlCharacter((char)latin)
			: (char)latin;
	}
	if (shortcut[0] != 0) {
		length = 1;
		memcpy(text, shortcut, sizeof(shortcut));
	}
	// A function key says which one in its key code, as on the platform.
	const int32 code = shortcut[0] == B_FUNCTION_KEY ? FunctionKeyCode(int(key - XK_F1) + 1)
		: (int32)event.keycode;
	const char* end = text + length;
	for (const char* cursor = text; cursor < end;) {
		const char* character = cursor;
		support::NextCodePoint(&cursor, end);
		char bytes[8] = {0};
		memcpy(bytes, character, std::min(sizeof(bytes) - 1, size_t(cursor - character)));
		const int32 rawChar = latin != NoSymbol ? (int32)latin : (int32)(uint8)bytes[0];
		BMessage message = MakeKeyMessage(B_KEY_DOWN, bytes, code, modifiers, repeat, rawChar);
		peer.link->PostEvent(&message);
		if (physical)
			fPostedKeys[event.keycode] = PostedKey{bytes, code, rawChar};
	}
}

Backend* X11Backend()
{
	static X11Display* display = new X11Display;
	return display;
}

}  // namespace display
}  // namespace qb
