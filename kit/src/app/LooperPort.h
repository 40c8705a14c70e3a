// SPDX-License-Identifier: MIT
// The part of a looper that outlives it: its queue, its lock and whether the
// looper still exists. Messengers hold the port, so a message or a lock aimed
// at a looper that is gone finds a closed port instead of freed memory.
#ifndef QB_LOOPER_PORT_H
#define QB_LOOPER_PORT_H

#include <OS.h>
#include <SupportDefs.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class BLooper;
class BMessage;

namespace qb {

class LooperPort {
public:
	explicit LooperPort(BLooper* looper);
	~LooperPort();

	// Takes ownership of message. B_BAD_PORT_ID (and the message deleted) once
	// the looper is quitting or gone.
	status_t Post(BMessage* message);
	// The oldest queued message, NULL when there is none.
	BMessage* TakeMessage();
	// Blocks until a message is queued; NULL once the looper is quitting or
	// after Interrupt().
	BMessage* WaitForMessage();
	// Makes one blocked (or the next) WaitForMessage return NULL.
	void Interrupt();

	// Recursive lock. B_BAD_VALUE once the looper is quitting or gone; only the
	// thread already holding the lock may still take it again then.
	status_t Lock(bigtime_t timeout);
	void Unlock();
	// Releases every level the calling thread holds.
	void UnlockAll();
	bool IsLockedByCaller() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	// The looper begins quitting: posts and new lockers are refused, blocked
	// ones are released.
	void Stop();
	bool IsStopping() const;
	// The looper is being destroyed: queued messages are dropped.
	void Close();
	bool IsOpen() const;
	// The looper, NULL once it is being destroyed.
	BLooper* Looper() const;

	// Posting to the application wakes the main-thread pump.
	void SetWakesPump(bool wakes) { fWakesPump = wakes; }
	// Runs on the thread that lets the last level of the lock go, while it
	// still holds it (a window posts the update it left undrawn). Set before
	// other threads can lock, cleared once none holds the lock.
	void SetReleaseHook(std::function<void()> hook) { fReleaseHook = std::move(hook); }

	// The name the looper's thread takes when it starts, cut to what the
	// system keeps (15 bytes), so that tools listing threads tell them apart.
	void SetThreadName(const std::string& name);
	// Starts the looper's thread running body and returns once its id is
	// known; self keeps the port alive for as long as the thread runs.
	void StartThread(const std::shared_ptr<LooperPort>& self, std::function<void()> body);
	// The thread's id, -1 before it starts.
	thread_id Thread() const;
	bool HasThread() const;
	// BApplication::Run: the calling thread serves as the looper's thread.
	void AdoptCallingThread();
	void ReleaseCallingThread();
	// On the looper's thread, which will delete the looper: nobody joins it.
	void DetachThread();
	void JoinThread();
	// Waits until the looper is destroyed and its thread, if any, has ended.
	void WaitUntilGone();

private:
	LooperPort(const LooperPort&);
	LooperPort& operator=(const LooperPort&);

	// The oldest queued message, taken off the queue; fMutex held.
	BMessage* PopLocked();
	// Deletes a chain of messages linked through their queue links.
	static void DeleteChain(BMessage* head);

	mutable std::mutex fMutex;
	std::condition_variable fQueueChanged;
	std::condition_variable fLockReleased;
	std::condition_variable fGone;

	BMessage* fHead;
	BMessage* fTail;
	bool fInterrupted;

	thread_id fOwner;
	int32 fLockCount;

	bool fStopping;
	bool fClosed;
	bool fWakesPump;
	std::function<void()> fReleaseHook;
	std::string fThreadName;
	BLooper* fLooper;

	std::thread fThread;
	thread_id fThreadId;
	bool fThreadRunning;
};

}

#endif
