// SPDX-License-Identifier: MIT
// A message loop: a thread that takes messages from its queue in the order
// they were posted and hands them to their handlers, one at a time.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <OS.h>

#include <memory>
#include <vector>

class BMessage;

namespace qb {
class LooperPort;
struct LooperAccess;
}

// The queue grows as needed; the capacity is accepted for compatibility.
#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler {
public:
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	// Delete a looper that runs through Quit(), never directly.
	virtual ~BLooper();

	// Queue a copy of the message (or a new one with that code) for handler,
	// which must belong to this looper (B_MISMATCHED_VALUES); NULL means the
	// looper itself. B_BAD_PORT_ID once the looper is quitting.
	status_t PostMessage(uint32 command);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler = NULL, BHandler* replyTo = NULL);

	// B_QUIT_REQUESTED aimed at the looper itself asks QuitRequested() and
	// quits when it agrees; anything else goes to handler->MessageReceived().
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);

	// The message being dispatched, NULL outside a dispatch.
	BMessage* CurrentMessage() const { return fCurrentMessage; }
	// Takes the current message over: the caller deletes it.
	BMessage* DetachCurrentMessage();

	// The looper is its own first handler. Both need the looper locked.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	// Where messages aimed at no particular handler go; NULL: the looper.
	BHandler* PreferredHandler() const { return fPreferred; }
	void SetPreferredHandler(BHandler* handler);

	// Starts the looper's thread; the looper must be locked, as it is after
	// construction, and is unlocked by the call. B_ALREADY_RUNNING the second time.
	virtual thread_id Run();
	// On the looper's thread: the loop ends after the current message and the
	// thread deletes the looper. From another thread, which must hold the
	// lock: stops the loop, waits for the thread and deletes the looper.
	virtual void Quit();
	virtual bool QuitRequested();

	// Recursive. False when the looper is quitting or gone.
	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	// Whether the calling thread holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;
	thread_id Thread() const;

	// The looper whose thread is the given one, NULL if none.
	static BLooper* LooperForThread(thread_id thread);

private:
	friend class BApplication;
	friend struct qb::LooperAccess;

	BLooper(const BLooper&);
	BLooper& operator=(const BLooper&);

	// Takes ownership of message; handler already checked to be ours.
	status_t Enqueue(BMessage* message, BHandler* handler, BHandler* replyTo);
	// Dispatches one queued message with the lock held, deleting it after.
	void DispatchQueued(BMessage* message);
	// Locks, dispatches and unlocks; false when the looper is quitting.
	bool DispatchWithLock(BMessage* message);
	// The loop of the looper's thread; true when it ended by Quit() on this
	// thread, which then still holds the lock and deletes the looper.
	bool RunLoop();
	static void RunThread(BLooper* looper, std::shared_ptr<qb::LooperPort> port);

	std::shared_ptr<qb::LooperPort> fPort;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred;
	BMessage* fCurrentMessage;
};

#endif
