// SPDX-License-Identifier: MIT
#include "display/WindowLink.h"

#include <AppDefs.h>
#include <Message.h>

#include <chrono>
#include <unordered_map>

namespace qb {
namespace display {

namespace {

// Guards the registry map alone. Close releases it before taking a link's fLock, so the two are
// never held together and cannot deadlock.
std::mutex sRegistryLock;

std::unordered_map<BWindow*, std::shared_ptr<WindowLink>>& Registry()
{
	static std::unordered_map<BWindow*, std::shared_ptr<WindowLink>> registry;
	return registry;
}

}  // namespace

WindowLink::WindowLink(const BMessenger& window)
	: fMessenger(window),
	  fClosed(false),
	  fButtons(0),
	  fIdleRequested(0),
	  fIdleServed(0),
	  fQueuedMoves(0)
{
}

std::shared_ptr<WindowLink> WindowLink::Find(BWindow* window)
{
	// The returned pointer is a counted reference, so a poster can go on using the link after
	// Close has removed it from the registry.
	std::lock_guard<std::mutex> guard(sRegistryLock);
	auto found = Registry().find(window);
	return found == Registry().end() ? nullptr : found->second;
}

void WindowLink::Register(BWindow* window, const std::shared_ptr<WindowLink>& link)
{
	std::lock_guard<std::mutex> guard(sRegistryLock);
	Registry()[window] = link;
}

void WindowLink::Close(BWindow* window)
{
	{
		std::lock_guard<std::mutex> guard(sRegistryLock);
		auto found = Registry().find(window);
		// A new window may reuse a closed one's address, so the entry goes only if it still names
		// this link.
		if (found != Registry().end() && found->second.get() == this)
			Registry().erase(found);
	}
	std::lock_guard<std::mutex> guard(fLock);
	fClosed = true;
	fIdleCondition.notify_all();
}

bool WindowLink::PostEvent(BMessage* message)
{
	bool isMove = message->what == B_MOUSE_MOVED;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fClosed)
			return false;
		BPoint where;
		int32 buttons;
		if (message->FindPoint("where", &where) == B_OK)
			fPointer = where;
		if (message->FindInt32("buttons", &buttons) == B_OK)
			fButtons = (uint32)buttons;
		// Counted before the send: the window may take the move from its queue before SendMessage
		// returns. A failed send takes the count back.
		if (isMove)
			fQueuedMoves++;
	}
	if (fMessenger.SendMessage(message) == B_OK)
		return true;
	if (isMove)
		fQueuedMoves--;
	return false;
}

void WindowLink::GetPointer(BPoint* where, uint32* buttons)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (where != NULL)
		*where = fPointer;
	if (buttons != NULL)
		*buttons = fButtons;
}

// Lets the window skip stale moves. With three queued, the calls leave 2, 1 and 0 and return true,
// true, false, so the last one is handled.
bool WindowLink::NewerMoveQueued()
{
	// Moves posted around the link are not counted; never go below zero for them.
	int32 left = --fQueuedMoves;
	if (left < 0) {
		fQueuedMoves = 0;
		return false;
	}
	return left > 0;
}

int64 WindowLink::RequestIdleProbe()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fClosed)
		return -1;
	return ++fIdleRequested;
}

void WindowLink::IdleProbeServed(int64 serial)
{
	std::lock_guard<std::mutex> guard(fLock);
	// Serials only rise, so serving 5 also releases the waiters for 3 and 4.
	if (serial > fIdleServed)
		fIdleServed = serial;
	fIdleCondition.notify_all();
}

bool WindowLink::WaitIdleProbe(int64 serial, bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(fLock);
	fIdleCondition.wait_for(guard, std::chrono::microseconds(timeout),
		[&] { return fIdleServed >= serial || fClosed; });
	// Closing ends the wait too, so the result rests on the serial alone: false after a timeout or
	// a close that came first.
	return fIdleServed >= serial;
}

}  // namespace display
}  // namespace qb
