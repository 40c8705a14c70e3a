// SPDX-License-Identifier: MIT
// What the display and the testing interface hold of a window: a way to post
// events to it that stays safe after the window is gone, the pointer state as
// posted, and the handshake of WaitForIdle. Shared by the window and every
// poster; any thread.
#ifndef QB_DISPLAY_WINDOW_LINK_H
#define QB_DISPLAY_WINDOW_LINK_H

#include <Messenger.h>
#include <Point.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class BMessage;
class BWindow;

namespace qb {
namespace display {

class WindowLink {
public:
	explicit WindowLink(const BMessenger& window);

	// The link of a window that has not closed, or NULL.
	static std::shared_ptr<WindowLink> Find(BWindow* window);
	static void Register(BWindow* window, const std::shared_ptr<WindowLink>& link);
	// The window has closed: events are dropped from now on and waits end.
	void Close(BWindow* window);

	// Queues an input event as a display delivers it (window coordinates).
	// False when the window has closed.
	bool PostEvent(BMessage* message);

	void GetPointer(BPoint* where, uint32* buttons);

	// Called by the window for each pointer move it takes from its queue; true
	// when a newer move is already queued behind it.
	bool NewerMoveQueued();

	// The idle handshake: Request returns the serial the window must reach.
	int64 RequestIdleProbe();
	void IdleProbeServed(int64 serial);
	bool WaitIdleProbe(int64 serial, bigtime_t timeout);

	const BMessenger& Messenger() const { return fMessenger; }

private:
	BMessenger fMessenger;

	std::mutex fLock;
	std::condition_variable fIdleCondition;
	bool fClosed;
	BPoint fPointer;
	uint32 fButtons;
	int64 fIdleRequested;
	int64 fIdleServed;
	std::atomic<int32> fQueuedMoves;
};

}  // namespace display
}  // namespace qb

#endif
