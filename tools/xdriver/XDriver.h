// SPDX-License-Identifier: MIT
// Drives programs on an X server as a person would: finds a window by its title,
// moves the pointer, clicks and types through XTest, and reads pixels back with
// XGetImage. Used by the end-to-end tests and the demonstration script.
#ifndef QB_XDRIVER_H
#define QB_XDRIVER_H

#include <X11/Xlib.h>

#include <stdint.h>
#include <string>
#include <vector>

namespace qb {

struct XImageData {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;  // 0xFFRRGGBB, row-major

	uint32_t At(int x, int y) const { return pixels[y * width + x]; }
};

class XDriver {
public:
	// Opens the display named (NULL: $DISPLAY).
	explicit XDriver(const char* displayName = nullptr);
	~XDriver();

	bool IsOpen() const { return fDisplay != nullptr; }

	// Waits for a mapped window whose title is exactly `title`, or starts with
	// it when it ends in '*'; 0 on timeout.
	Window WaitForWindow(const char* title, int timeoutMs);
	// True while a mapped window with that title exists.
	bool WindowExists(const char* title);

	// Position of the window's content on the screen and its size.
	bool Geometry(Window window, int* x, int* y, int* width, int* height);

	// Pointer and buttons; coordinates are the window's.
	void MoveTo(Window window, int x, int y);
	void Press(int button = 1);
	void Release(int button = 1);
	void Click(Window window, int x, int y, int button = 1);
	// Turns the wheel over the point by notches, positive towards the user
	// (scrolling down), as X buttons 4 and 5.
	void Wheel(Window window, int x, int y, int notches);
	// Presses and releases the key of a keysym name ("Down", "Page_Up", "a"),
	// with another held for "Control_L+c".
	bool Key(Window window, const char* keysymName);
	// Presses the key and keeps it down: the server repeats it.
	bool HoldKey(Window window, const char* keysymName);

	bool Capture(Window window, XImageData* image);
	bool SaveScreenshot(Window window, const char* path);

	// Resizes the window as a window manager would.
	void Resize(Window window, int width, int height);
	// A plain window of another client over the screen area given, and its end.
	Window Cover(int x, int y, int width, int height);
	void Uncover(Window cover);

	// What a window manager's close button sends: WM_DELETE_WINDOW.
	void RequestClose(Window window);

	void Flush();

private:
	XDriver(const XDriver&) = delete;
	XDriver& operator=(const XDriver&) = delete;

	Window FindWindow(Window root, const std::string& title);
	std::string TitleOf(Window window);
	// 0 when the name is no keysym or no key types it.
	KeyCode CodeOf(const char* keysymName);

	Display* fDisplay;
};

}  // namespace qb

#endif
