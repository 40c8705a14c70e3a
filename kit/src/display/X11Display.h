// SPDX-License-Identifier: MIT
// The X11 display's connection: the windows it made and the main thread's
// pump, which reads the server's events and posts them to the windows as the
// kit's messages.
#ifndef QB_DISPLAY_X11_DISPLAY_H
#define QB_DISPLAY_X11_DISPLAY_H

#include "app/MainThreadPump.h"
#include "display/Display.h"

#include <Point.h>

#include <X11/Xlib.h>

#include <bitset>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qb {
namespace display {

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

}  // namespace display
}  // namespace qb

#endif
