// SPDX-License-Identifier: MIT
// What a window needs of a display, and what a display may rely on.
//
// A window draws into its own pixel buffer (render::Surface) on its own
// thread and tells its native window what changed, in order:
//
//   Present(rects)    the rectangles of the buffer drawn since the last call;
//                     the backend takes their pixels and shows them without
//                     waiting. Pixels in the backend's store (below) it may
//                     read later, until BeforeDrawing; others it takes now.
//                     A backend that queues requests for its display may hold
//                     them until SendPresented, WaitPresented or a copy.
//   SendPresented()   sends what was presented on its way; the window calls
//                     it when it lets its lock go, as the platform sends a
//                     window's drawing when the window is unlocked.
//   CopyRegion(...)   a move of pixels for the backend to make in what it
//                     shows. Everything presented before is shown first. A
//                     backend that keeps no pixels of its own answers false,
//                     and the window moves its buffer and presents the moved
//                     pixels instead. Otherwise the window moves its buffer
//                     alike, unless the backend CanReadBack: then the window
//                     may leave the pixels where they were, and asks for the
//                     moved ones with ReadBack before it reads them.
//   WaitPresented()   returns once everything handed over before is on the
//                     display; cheap when nothing was handed over since. A
//                     display reached over a network has it on its way, in
//                     the order of everything asked of it afterwards: a round
//                     trip per call would cost the link's delay twice.
//
// The buffer's memory: a backend that reads pixels straight from where they
// are drawn offers a Store for the window's surface. The window then calls
// BeforeDrawing before it writes into the buffer, and the backend returns
// once it has read what was presented from there.
//
// What a backend shows mirrors the window's buffer as of the last Present,
// with the copies applied in order (pixels the window left where a copy
// moved them on the display only are the display's); where the window is
// larger than the buffer (render::kMaxSurfaceSide), the rest shows nothing in
// particular. A backend that KeepsPresentedPixels keeps them until it posts
// an exposure for them: a large repaint then presents only the pixels it
// changed, besides those the display never had or lost.
//
// Exposures: when the display loses pixels (a window covered and uncovered, a
// copy from a hidden part), the backend posts an exposure
// (MakeExposureMessage) with the area in window pixels and an "order" stamp;
// the window repaints ExposedArea(order, area) through its update pass, so
// the display ends up equal to a full repaint. A backend may also post one
// of no area, to have the window ask ExposedArea what it has found since.
//
// Input: the backend turns what its display reports into the kit's messages,
// built by display/InputMessages (the only place that names their fields),
// and posts them through the window's link, in the order they happened, from
// any thread. Coordinates are the window's, buttons and modifiers the
// platform's (display/InputMapping), "when" the system_time() of the posting.
//
//   pointer           B_MOUSE_DOWN (with "clicks", counted by the backend),
//                     B_MOUSE_MOVED, B_MOUSE_UP: "buttons" held after the event.
//   wheel             B_MOUSE_WHEEL_CHANGED, one step a notch, down and right
//                     positive, at the pointer.
//   keys              B_KEY_DOWN and B_KEY_UP with the UTF-8 the key types,
//                     as the input method makes it, one press a character
//                     (a control character for Control with a letter, the
//                     platform's byte for a key that types none; keys that
//                     type nothing the platform knows are not posted); with
//                     Control or the command key held, a key whose layout
//                     types no Latin text types its shortcut's Latin letter;
//                     "raw_char" is that letter for every key that has one,
//                     whatever the layout; "be:key_repeat" on a press of a
//                     key already down.
//   activation        B_WINDOW_ACTIVATED when the window gains or loses the
//                     keyboard focus of the display (not when the focus moves
//                     inside it); the headless display activates a window as
//                     it is shown and deactivates the one before.
//   size, place       B_WINDOW_RESIZED when the content area's size changed,
//                     B_WINDOW_MOVED when its left top on the screen did; also
//                     after the kit's own SetFrame (the window takes a size or
//                     place it already has as no change).
//   close             B_QUIT_REQUESTED when the user asks to close the window.
//
// The main-thread pump: a backend whose display must be read, or whose
// library must be called, on one thread installs itself as the
// MainThreadPump (app/MainThreadPump.h) when it makes its first window;
// BApplication::Run then calls PumpEvents on the main thread between the
// application's messages, and Wake() from any thread makes a blocked pump
// return soon. A window's own thread never waits for the pump, except in
// WaitPresented, which may (bounded, so a program that has not called Run yet
// does not hang).
//
// The clipboard: each backend has one (Clipboard()), which becomes the
// system clipboard (app/DisplayClipboard.h) once the backend is chosen for a
// window. Its CLIPBOARD and PRIMARY selections hold text: SetText returns at
// once, GetText hands back this program's text at once and another program's
// once it has answered, with a bounded wait. The X11 backend serves and reads
// the X selections on a connection and thread of its own, whether or not the
// main thread pumps; SDL2's asks SDL on the pump's thread; the headless
// display's is the process's own.
//
// Threads: CreateWindow and the calls of a NativeWindow come from the thread
// that shows the window, its own thread, or a thread holding its lock, one at
// a time.
#ifndef QB_DISPLAY_DISPLAY_H
#define QB_DISPLAY_DISPLAY_H

#include <Rect.h>

#include "app/DisplayClipboard.h"
#include "render/Render.h"
#include "support/TestingExport.h"

#include <memory>
#include <string>

namespace qb {
namespace display {

class WindowLink;

class NativeWindow {
public:
	virtual ~NativeWindow() {}

	virtual void SetTitle(const char* title) = 0;
	// The content area in screen coordinates, as the kit moved or resized it.
	virtual void SetFrame(BRect frame) = 0;
	virtual void SetVisible(bool visible) = 0;
	virtual void Activate() = 0;
	virtual void Present(const render::Surface& surface, const render::IntRect* rects,
		int32 count) = 0;
	// landed is where the pixels go, moved by (dx, dy), inside the surface.
	virtual bool CopyRegion(const pixman_region32_t& landed, int32 dx, int32 dy) { return false; }
	virtual void SendPresented() {}
	virtual void WaitPresented() = 0;
	// Whether presenting whole rows of the surface costs the display less
	// than presenting most of them.
	virtual bool PresentsWholeRowsFaster() const { return false; }
	// Whether the display keeps every pixel presented until it tells of
	// losing it with an exposure: an update then presents only the pixels it
	// changed, and those lost or never shown.
	virtual bool KeepsPresentedPixels() const { return false; }
	// What to repaint for an exposure: the area itself, unless a copy made
	// since it was lost may have moved the lost pixels elsewhere.
	virtual render::IntRect ExposedArea(int64 order, render::IntRect area) { return area; }

	// Where the window's surface keeps its pixels; NULL for ordinary memory.
	virtual render::PixelStore* Store() { return NULL; }
	virtual void BeforeDrawing() {}
	// Whether the shown pixels of an area can be read back into the surface.
	virtual bool CanReadBack() const { return false; }
	// Puts what the display shows of area into the surface and leaves in area
	// what it could not, which the display has not kept either: the window
	// repaints that.
	virtual void ReadBack(render::Surface& surface, pixman_region32_t& area) {}
	// The window has closed: no more events, and the native window goes.
	// The object is not used after this call.
	virtual void Close() = 0;
};

class Backend {
public:
	virtual ~Backend() {}
	// Connects to the display the first time; false, with the reason, when it cannot.
	virtual bool Start(std::string* error) { return true; }
	virtual NativeWindow* CreateWindow(const std::shared_ptr<WindowLink>& link,
		const char* title, BRect frame, bool resizable) = 0;
	// The display's clipboard; it lives as long as the backend.
	virtual DisplayClipboard* Clipboard() = 0;
	// The bytes of pixels sent to a display server so far, for the benchmarks;
	// 0 for a backend that hands its pixels over another way.
	virtual uint64 PresentedBytes() const { return 0; }
	// The exposures windows were told of so far, and how many of them grew
	// into a repaint of the whole window; for the benchmarks.
	struct ExposureCounts {
		uint64 exposures;
		uint64 wholeWindow;
	};
	virtual ExposureCounts Exposures() const { return ExposureCounts{0, 0}; }
};

// The backend for a window shown now, started: headless when asked for
// (QB_DISPLAY=headless or ForceHeadless), SDL2 when QB_DISPLAY=sdl; where
// DISPLAY is set, the X11 one (SDL2 only for a Wayland display beside it);
// SDL2 for other displays (WAYLAND_DISPLAY or SDL_VIDEODRIVER set). NULL,
// with the reason, when none can start.
Backend* BackendForNewWindow(std::string* error);
QB_EXPORT_FOR_TESTING void ForceHeadless();

// Nothing can be shown any more: the first caller says why on standard error
// and ends the program with status 1 at once, without running destructors
// under threads still drawing; other callers wait for that.
[[noreturn]] void EndWithoutDisplay(const char* reason);

Backend* HeadlessBackend();
Backend* SdlBackend();
Backend* X11Backend();

}  // namespace display
}  // namespace qb

#endif
