// SPDX-License-Identifier: MIT
// The SDL2 display: a real window per BWindow. SDL is touched only on the main
// thread, inside BApplication::Run through the main-thread pump; windows hand
// their changed rectangles over from their own threads through a front buffer.
// Its clipboard is SDL's (SdlClipboard), served by the same pump.
#include "display/Display.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "app/MainThreadPump.h"
#include "display/InputMapping.h"
#include "display/InputMessages.h"
#include "display/SdlClipboard.h"
#include "display/WindowLink.h"
#include "render/DamageList.h"
#include "support/Utf8.h"

#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qb {
namespace display {

namespace {

// Sync gives up waiting after this long, so a main thread that is not
// pumping (no Run yet) cannot hang the drawing thread for good.
const bigtime_t kPresentWaitLimit = 1000000;

class SdlDisplay;

class SdlWindow : public NativeWindow {
public:
	SdlWindow(SdlDisplay* display, const std::shared_ptr<WindowLink>& link, const char* title,
		BRect frame, bool resizable);

	void SetTitle(const char* title) override;
	void SetFrame(BRect frame) override;
	void SetVisible(bool visible) override;
	void Activate() override;
	void Present(const render::Surface& surface, const render::IntRect* rects,
		int32 count) override;
	void WaitPresented() override;
	void Close() override;

private:
	friend class SdlDisplay;

	// Main thread, with the display's lock held.
	void Service();
	void Upload();
	void DestroyNative();

	SdlDisplay* fDisplay;
	std::shared_ptr<WindowLink> fLink;  // NULL once closed

	// Shared with the window's thread under the display's lock.
	std::string fTitle;
	BRect fFrame;
	bool fResizable;
	bool fVisible;
	bool fTitleChanged;
	bool fFrameChanged;
	bool fVisibilityChanged;
	bool fActivateRequested;
	bool fClosed;
	bool fFailed;  // no native window could be made
	std::vector<uint32> fFront;
	int32 fFrontWidth;
	int32 fFrontHeight;
	render::DamageList fPending;
	bool fRepaint;
	int64 fHandedSerial;
	int64 fPresentedSerial;
	std::condition_variable fPresented;

	// Main thread only.
	SDL_Window* fWindow;
	// The size of the window surface last drawn into; a new surface (after a
	// resize) holds nothing yet.
	int32 fShownWidth;
	int32 fShownHeight;
	std::vector<SDL_Rect> fShownRects;
	BPoint fPointer;
};

class SdlDisplay : public Backend, public MainThreadPump {
public:
	SdlDisplay()
		: fStarted(false),
		  fPumpActive(false),
		  fWakePending(false),
		  fWakeEvent(0),
		  fClipboard(*this),
		  fTextRawChar(-1)
	{
	}

	bool Start(std::string* error) override;

	NativeWindow* CreateWindow(const std::shared_ptr<WindowLink>& link, const char* title,
		BRect frame, bool resizable) override;
	DisplayClipboard* Clipboard() override { return &fClipboard; }

	void PumpEvents(bigtime_t timeout) override;
	void Wake() override;

	std::mutex& Lock() { return fLock; }
	bool PumpActive() const { return fPumpActive; }

private:
	void ServiceWindows();
	void HandleEvent(const SDL_Event& event);
	SdlWindow* WindowFor(uint32 windowID);
	void Post(SdlWindow* window, BMessage* message);
	void PostKey(SdlWindow* window, uint32 what, const char* bytes, int32 key, uint32 modifiers,
		bool repeat, int32 rawChar);

	std::mutex fLock;
	std::vector<SdlWindow*> fWindows;
	bool fStarted;
	std::atomic<bool> fPumpActive;
	std::atomic<bool> fWakePending;
	std::atomic<uint32> fWakeEvent;
	SdlClipboard fClipboard;
	// Main thread: the Latin character of the key whose text SDL_TEXTINPUT
	// brings next, for its raw_char; -1 for none.
	int32 fTextRawChar;
};

// #pragma mark - input mapping

uint32 Modifiers(uint16 mod)
{
	struct KeyOfMod {
		uint16 mod;
		uint32 key;
	};
	static const KeyOfMod kKeys[] = {
		{KMOD_LSHIFT, kLeftShiftKey}, {KMOD_RSHIFT, kRightShiftKey},
		{KMOD_LCTRL, kLeftControlKey}, {KMOD_RCTRL, kRightControlKey},
		{KMOD_LALT, kLeftAltKey}, {KMOD_RALT, kRightAltKey},
		{KMOD_LGUI, kLeftLogoKey}, {KMOD_RGUI, kRightLogoKey},
		{KMOD_CAPS, kCapsLockOn}, {KMOD_NUM, kNumLockOn},
	};
	uint32 held = 0;
	for (const KeyOfMod& key : kKeys) {
		if ((mod & key.mod) != 0)
			held |= key.key;
	}
	return PlatformModifiers(held);
}

// The letter or digit a US keyboard has at the scancode; 0 for other keys.
int32 UsLetterOrDigit(SDL_Scancode scancode)
{
	if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
		return 'a' + (scancode - SDL_SCANCODE_A);
	if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
		return '1' + (scancode - SDL_SCANCODE_1);
	return scancode == SDL_SCANCODE_0 ? '0' : 0;
}

// The byte of a key that types no text, 0 for the others.
char ControlByte(SDL_Keycode key)
{
	switch (key) {
		case SDLK_UP:
			return B_UP_ARROW;
		case SDLK_DOWN:
			return B_DOWN_ARROW;
		case SDLK_LEFT:
			return B_LEFT_ARROW;
		case SDLK_RIGHT:
			return B_RIGHT_ARROW;
		case SDLK_PAGEUP:
			return B_PAGE_UP;
		case SDLK_PAGEDOWN:
			return B_PAGE_DOWN;
		case SDLK_HOME:
			return B_HOME;
		case SDLK_END:
			return B_END;
		case SDLK_TAB:
			return B_TAB;
		case SDLK_RETURN:
		case SDLK_KP_ENTER:
			return B_ENTER;
		case SDLK_ESCAPE:
			return B_ESCAPE;
		case SDLK_BACKSPACE:
			return B_BACKSPACE;
		case SDLK_DELETE:
			return B_DELETE;
		case SDLK_INSERT:
			return B_INSERT;
	}
	if (key >= SDLK_F1 && key <= SDLK_F12)
		return B_FUNCTION_KEY;
	return 0;
}

// #pragma mark - SdlWindow

SdlWindow::SdlWindow(SdlDisplay* display, const std::shared_ptr<WindowLink>& link,
	const char* title, BRect frame, bool resizable)
	: fDisplay(display),
	  fLink(link),
	  fTitle(title),
	  fFrame(frame),
	  fResizable(resizable),
	  fVisible(false),
	  fTitleChanged(false),
	  fFrameChanged(false),
	  fVisibilityChanged(false),
	  fActivateRequested(false),
	  fClosed(false),
	  fFailed(false),
	  fFrontWidth(0),
	  fFrontHeight(0),
	  fRepaint(false),
	  fHandedSerial(0),
	  fPresentedSerial(0),
	  fWindow(NULL),
	  fShownWidth(0),
	  fShownHeight(0)
{
}

void SdlWindow::SetTitle(const char* title)
{
	{
		std::lock_guard<std::mutex> guard(fDisplay->Lock());
		fTitle = title;
		fTitleChanged = true;
	}
	fDisplay->Wake();
}

void SdlWindow::SetFrame(BRect frame)
{
	{
		std::lock_guard<std::mutex> guard(fDisplay->Lock());
		fFrame = frame;
		fFrameChanged = true;
	}
	fDisplay->Wake();
}

void SdlWindow::SetVisible(bool visible)
{
	{
		std::lock_guard<std::mutex> guard(fDisplay->Lock());
		fVisible = visible;
		fVisibilityChanged = true;
	}
	fDisplay->Wake();
}

void SdlWindow::Activate()
{
	{
		std::lock_guard<std::mutex> guard(fDisplay->Lock());
		fActivateRequested = true;
	}
	fDisplay->Wake();
}

void SdlWindow::Present(const render::Surface& surface, const render::IntRect* rects,
	int32 count)
{
	{
		std::lock_guard<std::mutex> guard(fDisplay->Lock());
		int32 width = surface.Width();
		int32 height = surface.Height();
		if (width != fFrontWidth || height != fFrontHeight) {
			// A new size: the whole buffer goes over.
			fFront.assign(surface.Pixels(), surface.Pixels() + (size_t)width * height);
			fFrontWidth = width;
			fFrontHeight = height;
			fPending.Clear();
			fPending.Add(surface.Bounds());
		} else {
			for (int32 i = 0; i < count; i++) {
				const render::IntRect& rect = rects[i];
				int32 left = max_c(rect.left, 0);
				int32 top = max_c(rect.top, 0);
				int32 right = min_c(rect.right, width - 1);
				int32 bottom = min_c(rect.bottom, height - 1);
				if (left > right || top > bottom)
					continue;
				for (int32 y = top; y <= bottom; y++) {
					memcpy(&fFront[(size_t)y * width + left],
						surface.Pixels() + (size_t)y * surface.Stride() + left,
						(size_t)(right - left + 1) * sizeof(uint32));
				}
				fPending.Add(render::IntRect{left, top, right, bottom});
			}
		}
		fHandedSerial++;
	}
	fDisplay->Wake();
}

void SdlWindow::WaitPresented()
{
	std::unique_lock<std::mutex> guard(fDisplay->Lock());
	if (!fDisplay->PumpActive())
		return;
	int64 target = fHandedSerial;
	fPresented.wait_for(guard, std::chrono::microseconds(kPresentWaitLimit),
		[&] { return fPresentedSerial >= target || fClosed; });
}

void SdlWindow::Close()
{
	{
		std::lock_guard<std::mutex> guard(fDisplay->Lock());
		fClosed = true;
		fLink = nullptr;
	}
	fDisplay->Wake();
}

void SdlWindow::Service()
{
	if (fFailed) {
		// Nothing will be shown; Sync must not wait for it.
		fPending.Clear();
		fPresentedSerial = fHandedSerial;
		fPresented.notify_all();
		return;
	}
	if (fWindow == NULL) {
		uint32 flags = SDL_WINDOW_HIDDEN | (fResizable ? SDL_WINDOW_RESIZABLE : 0);
		fWindow = SDL_CreateWindow(fTitle.c_str(), (int)fFrame.left, (int)fFrame.top,
			(int)fFrame.Width() + 1, (int)fFrame.Height() + 1, flags);
		if (fWindow == NULL) {
			fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
			fFailed = true;
			return;
		}
		// The buffer's size is as large as a window shows its pixels.
		SDL_SetWindowMaximumSize(fWindow, render::kMaxSurfaceSide, render::kMaxSurfaceSide);
		fVisibilityChanged = true;
		fTitleChanged = false;
		fFrameChanged = false;
	}
	if (fTitleChanged) {
		SDL_SetWindowTitle(fWindow, fTitle.c_str());
		fTitleChanged = false;
	}
	if (fFrameChanged) {
		SDL_SetWindowPosition(fWindow, (int)fFrame.left, (int)fFrame.top);
		SDL_SetWindowSize(fWindow, (int)fFrame.Width() + 1, (int)fFrame.Height() + 1);
		fFrameChanged = false;
	}
	if (fVisibilityChanged) {
		if (fVisible) {
			SDL_ShowWindow(fWindow);
			fRepaint = true;
		} else {
			SDL_HideWindow(fWindow);
		}
		fVisibilityChanged = false;
	}
	if (fActivateRequested) {
		SDL_RaiseWindow(fWindow);
		fActivateRequested = false;
	}
	if (!fPending.IsEmpty() || fRepaint)
		Upload();
}

// Presents through the window surface: only the changed rectangles are
// copied and put on the screen, with no GPU context or renderer threads.
void SdlWindow::Upload()
{
	// SDL's window surface has the window's size; past what the kit draws it
	// would only waste memory, or overflow.
	int shownWidth;
	int shownHeight;
	SDL_GetWindowSize(fWindow, &shownWidth, &shownHeight);
	if (shownWidth > render::kMaxSurfaceSide || shownHeight > render::kMaxSurfaceSide) {
		SDL_SetWindowSize(fWindow, std::min(shownWidth, (int)render::kMaxSurfaceSide),
			std::min(shownHeight, (int)render::kMaxSurfaceSide));
	}
	SDL_Surface* shown = SDL_GetWindowSurface(fWindow);
	if (shown == NULL) {
		// Left alone, the window would stay one colour for good.
		std::string reason = std::string("cannot draw in the window: ") + SDL_GetError();
		EndWithoutDisplay(reason.c_str());
	}
	if (fFrontWidth <= 0 || fFrontHeight <= 0) {
		// Nothing can be shown; Sync must not wait for it.
		fPending.Clear();
		fPresentedSerial = fHandedSerial;
		fPresented.notify_all();
		return;
	}
	if (fRepaint || shown->w != fShownWidth || shown->h != fShownHeight) {
		fShownWidth = shown->w;
		fShownHeight = shown->h;
		fPending.Clear();
		fPending.Add(render::IntRect{0, 0, fFrontWidth - 1, fFrontHeight - 1});
	}

	const int32 width = std::min(fFrontWidth, fShownWidth);
	const int32 height = std::min(fFrontHeight, fShownHeight);
	// The buffer's 0xAARRGGBB is the surface's pixel as it is, alpha aside.
	const bool sameLayout = shown->format->format == SDL_PIXELFORMAT_RGB888
		|| shown->format->format == SDL_PIXELFORMAT_ARGB8888;
	fShownRects.clear();
	for (int32 i = 0; i < fPending.Count(); i++) {
		render::IntRect rect = fPending.Rects()[i];
		rect.right = std::min(rect.right, width - 1);
		rect.bottom = std::min(rect.bottom, height - 1);
		if (!rect.IsValid())
			continue;
		uint8* target = static_cast<uint8*>(shown->pixels) + (size_t)rect.top * shown->pitch
			+ (size_t)rect.left * shown->format->BytesPerPixel;
		const uint32* source = &fFront[(size_t)rect.top * fFrontWidth + rect.left];
		if (sameLayout) {
			// SDL would convert pixel by pixel what only needs copying.
			for (int32 y = 0; y < rect.Height(); y++) {
				memcpy(target + (size_t)y * shown->pitch, source + (size_t)y * fFrontWidth,
					(size_t)rect.Width() * sizeof(uint32));
			}
		} else {
			SDL_ConvertPixels(rect.Width(), rect.Height(), SDL_PIXELFORMAT_ARGB8888, source,
				fFrontWidth * (int)sizeof(uint32), shown->format->format, target, shown->pitch);
		}
		fShownRects.push_back(SDL_Rect{rect.left, rect.top, rect.Width(), rect.Height()});
	}
	fPending.Clear();
	fRepaint = false;
	if (!fShownRects.empty())
		SDL_UpdateWindowSurfaceRects(fWindow, fShownRects.data(), (int)fShownRects.size());
	fPresentedSerial = fHandedSerial;
	fPresented.notify_all();
}

void SdlWindow::DestroyNative()
{
	if (fWindow != NULL)
		SDL_DestroyWindow(fWindow);
	fWindow = NULL;
}

// #pragma mark - SdlDisplay

NativeWindow* SdlDisplay::CreateWindow(const std::shared_ptr<WindowLink>& link,
	const char* title, BRect frame, bool resizable)
{
	SdlWindow* window = new SdlWindow(this, link, title, frame, resizable);
	{
		std::lock_guard<std::mutex> guard(fLock);
		fWindows.push_back(window);
	}
	// The native window is made by the main thread as soon as it pumps.
	SetMainThreadPump(this);
	Wake();
	return window;
}

void SdlDisplay::Wake()
{
	fWakePending = true;
	uint32 type = fWakeEvent;
	if (type != 0) {
		SDL_Event event;
		SDL_zero(event);
		event.type = type;
		SDL_PushEvent(&event);
	}
}

// The drivers that have a display to reach from this environment. Asked for
// Wayland with no socket to find, libwayland prints a complaint of its own
// ahead of the kit's message that there is no display.
static std::string ReachableVideoDrivers()
{
	std::string drivers;
	const char* x11 = getenv("DISPLAY");
	if (x11 != NULL && x11[0] != '\0')
		drivers = "x11";
	const char* socket = getenv("WAYLAND_DISPLAY");
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (getenv("WAYLAND_SOCKET") != NULL || (socket != NULL && socket[0] == '/')
		|| (runtime != NULL && runtime[0] != '\0'))
		drivers += drivers.empty() ? "wayland" : ",wayland";
	return drivers;
}

bool SdlDisplay::Start(std::string* error)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fStarted)
		return true;
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	// A click that activates a window is a click too.
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	// A list of items is no film: the screen saver may run.
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	// The window surface is the X server's own image (shared memory where it
	// can be), not a texture drawn by a GL renderer.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// Only drivers that show something: without them SDL would fall back to
	// an offscreen one, and the program would run on with no window. The
	// SDL_VIDEODRIVER variable still wins.
	if (getenv("SDL_VIDEODRIVER") == NULL) {
		std::string drivers = ReachableVideoDrivers();
		if (drivers.empty()) {
			*error = "no display for SDL2 to show windows on: set DISPLAY or WAYLAND_DISPLAY";
			return false;
		}
		SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
	}
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		*error = std::string("cannot show windows through SDL2: ") + SDL_GetError();
		return false;
	}
	fStarted = true;
	fWakeEvent = SDL_RegisterEvents(1);
	SDL_StartTextInput();
	return true;
}

void SdlDisplay::PumpEvents(bigtime_t timeout)
{
	fPumpActive = true;
	fClipboard.Service();
	ServiceWindows();

	if (fWakePending.exchange(false))
		timeout = 0;
	int milliseconds = timeout >= (bigtime_t)INT32_MAX * 1000 ? INT32_MAX
		: (int)((timeout + 999) / 1000);
	SDL_Event event;
	if (SDL_WaitEventTimeout(&event, milliseconds)) {
		HandleEvent(event);
		while (SDL_PollEvent(&event))
			HandleEvent(event);
	}
	fWakePending = false;
	fClipboard.Service();
	ServiceWindows();
}

void SdlDisplay::ServiceWindows()
{
	std::lock_guard<std::mutex> guard(fLock);
	for (size_t i = 0; i < fWindows.size();) {
		SdlWindow* window = fWindows[i];
		if (window->fClosed) {
			window->DestroyNative();
			window->fPresented.notify_all();
			delete window;
			fWindows.erase(fWindows.begin() + i);
			continue;
		}
		window->Service();
		i++;
	}
}

SdlWindow* SdlDisplay::WindowFor(uint32 windowID)
{
	for (SdlWindow* window : fWindows) {
		if (window->fWindow != NULL && SDL_GetWindowID(window->fWindow) == windowID)
			return window;
	}
	return NULL;
}

void SdlDisplay::Post(SdlWindow* window, BMessage* message)
{
	std::shared_ptr<WindowLink> link;
	{
		std::lock_guard<std::mutex> guard(fLock);
		link = window->fLink;
	}
	if (link != nullptr)
		link->PostEvent(message);
}

void SdlDisplay::PostKey(SdlWindow* window, uint32 what, const char* bytes, int32 key,
	uint32 modifiers, bool repeat, int32 rawChar)
{
	BMessage message = MakeKeyMessage(what, bytes, key, modifiers, repeat, rawChar);
	Post(window, &message);
}

void SdlDisplay::HandleEvent(const SDL_Event& event)
{
	if (event.type == fWakeEvent)
		return;

	SdlWindow* window = NULL;
	{
		std::lock_guard<std::mutex> guard(fLock);
		switch (event.type) {
			case SDL_WINDOWEVENT:
				window = WindowFor(event.window.windowID);
				break;
			case SDL_MOUSEMOTION:
				window = WindowFor(event.motion.windowID);
				break;
			case SDL_MOUSEBUTTONDOWN:
			case SDL_MOUSEBUTTONUP:
				window = WindowFor(event.button.windowID);
				break;
			case SDL_MOUSEWHEEL:
				window = WindowFor(event.wheel.windowID);
				break;
			case SDL_KEYDOWN:
			case SDL_KEYUP:
				window = WindowFor(event.key.windowID);
				break;
			case SDL_TEXTINPUT:
				window = WindowFor(event.text.windowID);
				break;
		}
		// Windows are deleted only by this thread, so the pointer stays good.
	}
	if (window == NULL)
		return;

	uint32 modifiers = Modifiers(SDL_GetModState());
	switch (event.type) {
		case SDL_WINDOWEVENT:
			switch (event.window.event) {
				case SDL_WINDOWEVENT_CLOSE:
				{
					BMessage close = MakeCloseRequestMessage();
					Post(window, &close);
					break;
				}
				case SDL_WINDOWEVENT_FOCUS_GAINED:
				case SDL_WINDOWEVENT_FOCUS_LOST:
				{
					BMessage activation
						= MakeActivationMessage(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
					Post(window, &activation);
					break;
				}
				case SDL_WINDOWEVENT_SIZE_CHANGED:
				{
					BMessage resized = MakeResizeMessage((float)event.window.data1 - 1,
						(float)event.window.data2 - 1);
					Post(window, &resized);
					std::lock_guard<std::mutex> guard(fLock);
					window->fRepaint = true;
					break;
				}
				case SDL_WINDOWEVENT_MOVED:
				{
					BMessage moved
						= MakeMoveMessage(BPoint(event.window.data1, event.window.data2));
					Post(window, &moved);
					break;
				}
				case SDL_WINDOWEVENT_EXPOSED:
				{
					std::lock_guard<std::mutex> guard(fLock);
					window->fRepaint = true;
					break;
				}
			}
			break;

		case SDL_MOUSEMOTION:
		{
			window->fPointer = BPoint(event.motion.x, event.motion.y);
			// SDL_BUTTON(n) is bit n - 1, as the shared mapping reads buttons.
			BMessage moved = MakeMouseMessage(B_MOUSE_MOVED, window->fPointer,
				PlatformButtons(event.motion.state), 0, modifiers);
			Post(window, &moved);
			break;
		}

		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			window->fPointer = BPoint(event.button.x, event.button.y);
			bool down = event.type == SDL_MOUSEBUTTONDOWN;
			uint32 held = PlatformButtons(SDL_GetMouseState(NULL, NULL));
			// The state may already be past this event; the event's own button decides.
			if (down)
				held |= PlatformButton(event.button.button);
			else
				held &= ~PlatformButton(event.button.button);
			BMessage message = MakeMouseMessage(down ? B_MOUSE_DOWN : B_MOUSE_UP,
				window->fPointer, held, event.button.clicks, modifiers);
			Post(window, &message);
			break;
		}

		case SDL_MOUSEWHEEL:
		{
			float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
			// SDL counts away from the user as positive; the platform counts down.
			BMessage wheel = MakeWheelMessage(window->fPointer, flip * (float)event.wheel.x,
				-flip * (float)event.wheel.y);
			Post(window, &wheel);
			break;
		}

		case SDL_KEYDOWN:
		case SDL_KEYUP:
		{
			bool down = event.type == SDL_KEYDOWN;
			SDL_Keycode key = event.key.keysym.sym;
			char bytes[2] = {ControlByte(key), '\0'};
			bool commandHeld = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
			// A layout that types no Latin text there: the key's letter on a US keyboard.
			const bool keyIsLatin = key >= 0x20 && key < 0x7f;
			int32 latin = keyIsLatin ? key : UsLetterOrDigit(event.key.keysym.scancode);
			if (bytes[0] == 0 && latin != 0) {
				// Typed text comes as SDL_TEXTINPUT, named by this key's letter;
				// only what types none goes here, and a Latin key's release.
				if (down && !commandHeld) {
					fTextRawChar = latin;
					break;
				}
				if (!down && !commandHeld && !keyIsLatin)
					break;
				char typed = (char)latin;
				if ((event.key.keysym.mod & KMOD_CTRL) != 0)
					typed = ControlCharacter(typed);
				bytes[0] = typed;
			}
			if (bytes[0] == 0)
				break;
			// A function key says which one in its key code, as on the platform.
			const int32 code = bytes[0] == B_FUNCTION_KEY ? FunctionKeyCode(int(key - SDLK_F1) + 1)
				: (int32)event.key.keysym.scancode;
			PostKey(window, down ? B_KEY_DOWN : B_KEY_UP, bytes, code, modifiers,
				event.key.repeat != 0, latin != 0 ? latin : (uint8)bytes[0]);
			break;
		}

		case SDL_TEXTINPUT:
		{
			// One key-down per character, as each would come from its key.
			const char* end = event.text.text + strlen(event.text.text);
			for (const char* cursor = event.text.text; cursor < end;) {
				const char* character = cursor;
				support::NextCodePoint(&cursor, end);
				char bytes[8] = {0};
				memcpy(bytes, character, size_t(cursor - character));
				PostKey(window, B_KEY_DOWN, bytes, 0, modifiers, false, fTextRawChar);
				fTextRawChar = -1;
			}
			break;
		}
	}
}

}  // namespace

Backend* SdlBackend()
{
	static SdlDisplay* display = new SdlDisplay;
	return display;
}

}  // namespace display
}  // namespace qb
