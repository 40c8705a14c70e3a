// SPDX-License-Identifier: MIT
#include "XDriver.h"

#include <render/Render.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <string.h>
#include <unistd.h>

namespace qb {

namespace {

// Windows come and go while the tree is walked; a request on one already
// gone fails and the caller sees the failure, instead of Xlib's default
// handler ending the process.
int IgnoreErrors(Display*, XErrorEvent*)
{
	return 0;
}

}  // namespace

XDriver::XDriver(const char* displayName)
	: fDisplay(XOpenDisplay(displayName))
{
	// The handler is process-wide, not per display, so it replaces the one for every other Xlib
	// connection in the process too.
	XSetErrorHandler(IgnoreErrors);
}

XDriver::~XDriver()
{
	if (fDisplay != nullptr)
		XCloseDisplay(fDisplay);
}

std::string XDriver::TitleOf(Window window)
{
	std::string title;
	Atom utf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
	Atom netName = XInternAtom(fDisplay, "_NET_WM_NAME", False);
	Atom type;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	// The length counts 32-bit units, so at most 4096 bytes of title are read. A missing property
	// still returns Success but leaves data null, which leads to the older WM_NAME below.
	if (XGetWindowProperty(fDisplay, window, netName, 0, 1024, False, utf8, &type, &format,
			&count, &after, &data) == Success && data != nullptr) {
		title.assign(reinterpret_cast<char*>(data), count);
		XFree(data);
		return title;
	}
	char* name = nullptr;
	if (XFetchName(fDisplay, window, &name) && name != nullptr) {
		title = name;
		XFree(name);
	}
	return title;
}

// A pattern ending in '*' matches every title that starts with the rest:
// for programs whose titles change as they run.
static bool TitleMatches(const std::string& title, const std::string& pattern)
{
	// "Log*" compares the first three characters: "Log 2" matches, "Lo" does not. A lone "*"
	// compares none and so matches every title, even an empty one.
	if (!pattern.empty() && pattern.back() == '*')
		return title.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
	return title == pattern;
}

// Searches depth first, testing each child before its descendants but never the parent itself. A
// failed query counts as no match, so a window that vanishes during the walk does not stop the
// search elsewhere.
Window XDriver::FindWindow(Window parent, const std::string& title)
{
	Window root, parentOut;
	Window* children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(fDisplay, parent, &root, &parentOut, &children, &count))
		return 0;
	Window found = 0;
	for (unsigned int i = 0; i < count && found == 0; i++) {
		XWindowAttributes attributes;
		// A window is viewable only if all its ancestors are mapped, so skipping one that is not
		// can safely skip its whole subtree.
		if (!XGetWindowAttributes(fDisplay, children[i], &attributes)
			|| attributes.map_state != IsViewable)
			continue;
		if (TitleMatches(TitleOf(children[i]), title))
			found = children[i];
		else
			found = FindWindow(children[i], title);
	}
	if (children != nullptr)
		XFree(children);
	return found;
}

Window XDriver::WaitForWindow(const char* title, int timeoutMs)
{
	// Only the sleeps are counted, so slow searches stretch the real wait. A timeout of 100
	// searches at 0, 50 and 100; 0 searches once, and a negative one not at all.
	for (int waited = 0; waited <= timeoutMs; waited += 50) {
		Window window = FindWindow(DefaultRootWindow(fDisplay), title);
		if (window != 0)
			return window;
		usleep(50 * 1000);
	}
	return 0;
}

bool XDriver::WindowExists(const char* title)
{
	return FindWindow(DefaultRootWindow(fDisplay), title) != 0;
}

bool XDriver::Geometry(Window window, int* x, int* y, int* width, int* height)
{
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(fDisplay, window, &attributes))
		return false;
	Window child;
	// The attributes give a position relative to the parent, which may be a window manager's
	// frame, so the window's origin is translated to root coordinates instead.
	if (!XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay), 0, 0, x, y, &child))
		return false;
	*width = attributes.width;
	*height = attributes.height;
	return true;
}

void XDriver::MoveTo(Window window, int x, int y)
{
	int left, top, width, height;
	if (!Geometry(window, &left, &top, &width, &height))
		return;
	// The origin is looked up on every call, so a window that has moved is followed: with its
	// corner at 300,200, the point 10,5 becomes 310,205.
	XTestFakeMotionEvent(fDisplay, DefaultScreen(fDisplay), left + x, top + y, CurrentTime);
	Flush();
}

void XDriver::Press(int button)
{
	// The event goes to wherever the pointer is, and the button stays down until Release is called
	// with the same number.
	XTestFakeButtonEvent(fDisplay, button, True, CurrentTime);
	Flush();
}

void XDriver::Release(int button)
{
	XTestFakeButtonEvent(fDisplay, button, False, CurrentTime);
	Flush();
}

void XDriver::Click(Window window, int x, int y, int button)
{
	MoveTo(window, x, y);
	usleep(20 * 1000);
	Press(button);
	usleep(20 * 1000);
	Release(button);
}

void XDriver::Wheel(Window window, int x, int y, int notches)
{
	MoveTo(window, x, y);
	// For -3 notches button 4 is clicked three times; for 0 only the pointer moves.
	const int button = notches > 0 ? 5 : 4;
	for (int i = 0; i < (notches > 0 ? notches : -notches); i++) {
		usleep(20 * 1000);
		Press(button);
		Release(button);
	}
}

bool XDriver::Key(Window window, const char* keysymName)
{
	// "Control_L+c": the first key is held while the second is pressed.
	std::string name = keysymName;
	std::string modifier;
	// Searching from index 1 keeps a leading '+' in the name. In "Control_L+c" the plus is at 9,
	// giving "Control_L" and "c".
	size_t plus = name.find('+', 1);
	if (plus != std::string::npos) {
		modifier = name.substr(0, plus);
		name = name.substr(plus + 1);
	}
	// The main key is resolved before the modifier goes down; otherwise an unknown name would
	// return with the modifier still held.
	KeyCode code = CodeOf(name.c_str());
	if (code == 0 || (!modifier.empty() && !HoldKey(window, modifier.c_str())))
		return false;
	if (!HoldKey(window, name.c_str()))
		return false;
	usleep(10 * 1000);
	// Keys come up in reverse order, so the modifier still applies until the main key is released.
	XTestFakeKeyEvent(fDisplay, code, False, CurrentTime);
	if (!modifier.empty())
		XTestFakeKeyEvent(fDisplay, CodeOf(modifier.c_str()), False, CurrentTime);
	Flush();
	return true;
}

bool XDriver::HoldKey(Window window, const char* keysymName)
{
	KeyCode code = CodeOf(keysymName);
	if (code == 0)
		return false;
	// Without a window manager nobody gives the window the keyboard focus.
	XSetInputFocus(fDisplay, window, RevertToPointerRoot, CurrentTime);
	XTestFakeKeyEvent(fDisplay, code, True, CurrentTime);
	Flush();
	return true;
}

KeyCode XDriver::CodeOf(const char* keysymName)
{
	KeySym keysym = XStringToKeysym(keysymName);
	// Zero is never a valid keycode, so it can mark failure. A keycode carries no shift state; a
	// capital needs its modifier held.
	return keysym == NoSymbol ? 0 : XKeysymToKeycode(fDisplay, keysym);
}

void XDriver::Resize(Window window, int width, int height)
{
	XResizeWindow(fDisplay, window, (unsigned int)width, (unsigned int)height);
	XSync(fDisplay, False);
}

Window XDriver::Cover(int x, int y, int width, int height)
{
	XSetWindowAttributes attributes;
	// Override-redirect keeps a window manager from framing or moving the window, so it covers
	// exactly the area asked for.
	attributes.override_redirect = True;
	attributes.background_pixel = BlackPixel(fDisplay, DefaultScreen(fDisplay));
	// The mask names the only two attributes the server is given; the other fields are left unset
	// and ignored.
	Window cover = XCreateWindow(fDisplay, DefaultRootWindow(fDisplay), x, y,
		(unsigned int)width, (unsigned int)height, 0, CopyFromParent, InputOutput, CopyFromParent,
		CWOverrideRedirect | CWBackPixel, &attributes);
	XMapRaised(fDisplay, cover);
	XSync(fDisplay, False);
	return cover;
}

void XDriver::Uncover(Window cover)
{
	XDestroyWindow(fDisplay, cover);
	XSync(fDisplay, False);
}

bool XDriver::Capture(Window window, XImageData* image)
{
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(fDisplay, window, &attributes))
		return false;
	// This fails when the window is unmapped or reaches off the screen. Parts hidden by other
	// windows have undefined contents.
	XImage* ximage = XGetImage(fDisplay, window, 0, 0, attributes.width, attributes.height,
		AllPlanes, ZPixmap);
	if (ximage == nullptr)
		return false;
	image->width = attributes.width;
	image->height = attributes.height;
	image->pixels.resize(size_t(image->width) * image->height);
	// XGetPixel hides the image's byte order and row padding. The top byte is forced to opaque, so
	// 0x00336699 is stored as 0xff336699.
	for (int y = 0; y < image->height; y++) {
		for (int x = 0; x < image->width; x++)
			image->pixels[y * image->width + x] = 0xff000000 | (XGetPixel(ximage, x, y) & 0xffffff);
	}
	XDestroyImage(ximage);
	return true;
}

bool XDriver::SaveScreenshot(Window window, const char* path)
{
	XImageData image;
	if (!Capture(window, &image) || image.width == 0 || image.height == 0)
		return false;
	render::Surface surface(image.width, image.height);
	// One block copy relies on the surface holding 32-bit pixels with no padding between rows.
	memcpy(surface.Pixels(), image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
	return render::WritePNG(surface, surface.Bounds(), path);
}

void XDriver::RequestClose(Window window)
{
	XEvent event;
	memset(&event, 0, sizeof(event));
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = XInternAtom(fDisplay, "WM_DELETE_WINDOW", False);
	event.xclient.data.l[1] = CurrentTime;
	// With an empty event mask the server sends the event to the client that created the window.
	// That program decides whether to close, so the window may outlive this call.
	XSendEvent(fDisplay, window, False, NoEventMask, &event);
	Flush();
}

void XDriver::Flush()
{
	// XSync waits until the server has processed every earlier request, where XFlush would only
	// send them; False keeps queued events.
	XSync(fDisplay, False);
}

}  // namespace qb
