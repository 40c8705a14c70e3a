// SPDX-License-Identifier: MIT
// The X11 display's connection: the windows it made and the main thread's
// pump, which reads the server's events and posts them to the windows as the
// kit's messages (keys through the X input method); and its clipboard, on a
// connection of its own.
#ifndef QB_DISPLAY_X11_DISPLAY_H
#define QB_DISPLAY_X11_DISPLAY_H

#include "app/MainThreadPump.h"
#include "display/Display.h"
#include "display/X11Clipboard.h"
#include "display/X11PixelFormat.h"

#include <Point.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <bitset>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qb {
namespace display {

class X11Display : public Backend, public MainThreadPump {
public:
	X11Display()
		: fTried(false),
		  fConnection(NULL),
		  fWakeFd(-1),
		  fShm(false),
		  fNear(false),
		  fVisual(NULL),
		  fInputMethod(NULL),
		  fEvdevKeys(false)
	{
	}

	bool Start(std::string* error) override;
	NativeWindow* CreateWindow(const std::shared_ptr<WindowLink>& link, const char* title,
		BRect frame, bool resizable) override;
	DisplayClipboard* Clipboard() override { return &fClipboard; }

	uint64 PresentedBytes() const override { return fPresentedBytes; }
	ExposureCounts Exposures() const override
	{
		return ExposureCounts{fExposures, fWholeWindowExposures};
	}
	// Any window's thread, for each rectangle it puts and each exposure it repaints.
	void CountPresented(uint64 bytes) { fPresentedBytes += bytes; }
	void CountExposure(bool wholeWindow)
	{
		fExposures++;
		if (wholeWindow)
			fWholeWindowExposures++;
	}

	void PumpEvents(bigtime_t timeout) override;
	void Wake() override;

	Display* Connection() const { return fConnection; }
	// Windows may hand their pixels over in shared memory.
	bool SharedMemory() const { return fShm; }
	// Attaches a window's segment to the server on that connection; false
	// when the server cannot, and from then on no window tries.
	bool AttachSharedMemory(Display* connection, XShmSegmentInfo* segment);
	// The server is on this machine, reached through a local socket: a round
	// trip costs microseconds, not a network's delay twice.
	bool NearServer() const { return fNear; }
	// What the windows are made of: the visual, and its pixels.
	Visual* TheVisual() const { return fVisual; }
	const X11PixelFormat& PixelFormat() const { return fFormat; }
	Atom NameAtom() const { return fNetName; }
	Atom Utf8Atom() const { return fUtf8; }
	void Forget(Window window);
	// After a wait on another thread, events may sit in Xlib's queue with
	// nothing left on the socket to wake the pump.
	void WakeIfQueued();

private:
	// What the main thread knows of a window to turn its events into messages;
	// in the display's map, under its lock.
	struct Peer {
		std::shared_ptr<WindowLink> link;
		int32 width;
		int32 height;
		BPoint position;
		// The root window, or a window manager's frame around it.
		Window parent;
		// Where the input method makes its text; NULL without one.
		XIC inputContext;
		Time lastPress;
		unsigned int lastButton;
		int lastX;
		int lastY;
		int32 clicks;
	};

	bool ChooseVisual(std::string* error);
	void OpenInputMethod();
	// The key's keysym named by a Latin character, from the first layout that
	// has one there; NoSymbol where none has.
	KeySym LatinKeysym(const XKeyEvent& event, KeySym active);
	bool ProbeSharedMemory();
	void SetWindowManagerHints(Window window, bool resizable, BRect frame);
	void HandleEvent(XEvent& event);
	void HandleButton(Peer& peer, const XButtonEvent& event, bool down);
	void HandleKey(Peer& peer, XKeyEvent& event, bool down);
	void HandleConfigure(Peer& peer, const XConfigureEvent& event);
	// The window's content is at where on the screen: B_WINDOW_MOVED if that is news.
	void MovedTo(Peer& peer, BPoint where);

	std::mutex fLock;  // the peers
	std::unordered_map<Window, Peer> fPeers;
	bool fTried;
	std::string fFailure;  // why Start failed
	Display* fConnection;
	int fWakeFd;
	std::atomic<bool> fShm;
	bool fNear;
	Visual* fVisual;
	Colormap fColormap;
	X11PixelFormat fFormat;
	Atom fProtocols;
	Atom fDeleteWindow;
	Atom fNetName;
	Atom fUtf8;
	Atom fPid;
	XIM fInputMethod;
	bool fEvdevKeys;  // keycodes are the Linux keys' plus 8
	// Main thread: the keys held, and what each key's press posted, for its release.
	std::bitset<256> fKeysDown;
	struct PostedKey {
		std::string bytes;
		int32 code;
		int32 rawChar;
	};
	PostedKey fPostedKeys[256];
	std::atomic<uint64> fPresentedBytes{0};
	std::atomic<uint64> fExposures{0};
	std::atomic<uint64> fWholeWindowExposures{0};
	X11Clipboard fClipboard;
};

}  // namespace display
}  // namespace qb

#endif
