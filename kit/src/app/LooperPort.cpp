// SPDX-License-Identifier: MIT
#include "app/LooperPort.h"

#include "app/MainThreadPumpControl.h"
#include "support/Check.h"

#include <Message.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace qb {

// Carries messages and a recursive lock between threads for one looper, and keeps track of the
// looper's shutdown. Posters link messages onto a chain that is taken from the front; fMutex
// guards the chain, the lock's owner and count, and the shutdown flags. fWakesPump and
// fReleaseHook are read without it, so they must be set before other threads use the port. Stop()
// refuses new posts and lockers; Close() also cuts the link to the looper and drops the chain, and
// WaitUntilGone() returns once that is done and the thread has ended.
LooperPort::LooperPort(BLooper* looper)
	: fHead(NULL),
	  fTail(NULL),
	  fInterrupted(false),
	  fOwner(-1),
	  fLockCount(0),
	  fStopping(false),
	  fClosed(false),
	  fWakesPump(false),
	  fLooper(looper),
	  fThreadId(-1),
	  fThreadRunning(false)
{
}

LooperPort::~LooperPort()
{
	DeleteChain(fHead);
	// Destroying a joinable std::thread ends the program. A join is no choice here, because the
	// thread's own reference may be the last one and a thread cannot join itself.
	if (fThread.joinable())
		fThread.detach();
}

void LooperPort::DeleteChain(BMessage* head)
{
	while (head != NULL) {
		// The link lives in the message, so it is read before the delete frees it.
		BMessage* next = head->fQueueNext;
		delete head;
		head = next;
	}
}

status_t LooperPort::Post(BMessage* message)
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (!fStopping && !fClosed) {
			message->fQueueNext = NULL;
			if (fTail != NULL)
				fTail->fQueueNext = message;
			else
				fHead = message;
			fTail = message;
			// The queue owns the message now. A pointer still set below means the post was
			// refused, and that message is deleted with the mutex free.
			message = NULL;
		}
	}
	if (message != NULL) {
		delete message;
		return B_BAD_PORT_ID;
	}
	fQueueChanged.notify_one();
	if (fWakesPump)
		WakeMainThreadPump();
	return B_OK;
}

BMessage* LooperPort::PopLocked()
{
	BMessage* message = fHead;
	if (message == NULL)
		return NULL;
	fHead = message->fQueueNext;
	if (fHead == NULL)
		fTail = NULL;
	message->fQueueNext = NULL;
	// The ends must agree: a tail left on a taken message would have the
	// next posts linked behind it, never to be dispatched.
	QB_CHECK((fHead == NULL) == (fTail == NULL) && fTail != message);
	return message;
}

BMessage* LooperPort::TakeMessage()
{
	std::lock_guard<std::mutex> lock(fMutex);
	return PopLocked();
}

BMessage* LooperPort::WaitForMessage()
{
	std::unique_lock<std::mutex> lock(fMutex);
	fQueueChanged.wait(lock, [this]() {
		return fHead != NULL || fStopping || fClosed || fInterrupted;
	});
	// Quitting wins over queued messages, which stay in the chain. Clearing the flag makes one
	// Interrupt() end one wait, even when it came before the wait began.
	if (fStopping || fClosed || fInterrupted) {
		fInterrupted = false;
		return NULL;
	}
	return PopLocked();
}

void LooperPort::Interrupt()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fInterrupted = true;
	}
	fQueueChanged.notify_all();
}

status_t LooperPort::Lock(bigtime_t timeout)
{
	thread_id self = find_thread(NULL);
	std::unique_lock<std::mutex> lock(fMutex);
	// Tested before the shutdown flags, so that a thread holding the lock can still nest it while
	// the looper quits.
	if (fOwner == self) {
		fLockCount++;
		return B_OK;
	}
	auto available = [this]() { return fOwner < 0 || fStopping || fClosed; };
	// The endless wait has its own branch, since adding the largest bigtime_t to the clock would
	// overflow. A timeout of 0 or less takes a free lock or returns B_TIMED_OUT at once.
	if (timeout == B_INFINITE_TIMEOUT) {
		fLockReleased.wait(lock, available);
	} else if (!fLockReleased.wait_for(lock,
			std::chrono::microseconds(timeout > 0 ? timeout : 0), available)) {
		return B_TIMED_OUT;
	}
	if (fStopping || fClosed)
		return B_BAD_VALUE;
	fOwner = self;
	fLockCount = 1;
	return B_OK;
}

void LooperPort::Unlock()
{
	bool last;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fOwner != find_thread(NULL))
			return;
		// Read in a separate step so that the hook runs without fMutex, which it needs free to
		// post to this port, while fOwner still names this thread.
		last = fLockCount == 1;
	}
	// Only the owner changes the count: the last level stays the last.
	if (last && fReleaseHook)
		fReleaseHook();
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (--fLockCount > 0)
			return;
		fOwner = -1;
	}
	fLockReleased.notify_one();
}

void LooperPort::UnlockAll()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fOwner != find_thread(NULL))
			return;
		fOwner = -1;
		fLockCount = 0;
	}
	fLockReleased.notify_one();
}

bool LooperPort::IsLockedByCaller() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fOwner >= 0 && fOwner == find_thread(NULL);
}

thread_id LooperPort::LockingThread() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fOwner;
}

int32 LooperPort::CountLocks() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fLockCount;
}

void LooperPort::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fStopping = true;
	}
	fQueueChanged.notify_all();
	fLockReleased.notify_all();
	if (fWakesPump)
		WakeMainThreadPump();
}

bool LooperPort::IsStopping() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fStopping;
}

void LooperPort::Close()
{
	BMessage* dropped;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fStopping = true;
		fClosed = true;
		fLooper = NULL;
		dropped = fHead;
		fHead = fTail = NULL;
	}
	fQueueChanged.notify_all();
	fLockReleased.notify_all();
	fGone.notify_all();
	// Outside the mutex: a dropped message may hold the last reference to
	// another looper's port.
	DeleteChain(dropped);
}

bool LooperPort::IsOpen() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return !fStopping && !fClosed;
}

BLooper* LooperPort::Looper() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fLooper;
}

void LooperPort::SetThreadName(const std::string& name)
{
	// A 16-byte name ending in a two-byte UTF-8 character has a continuation byte at index 15, so
	// the cut moves back from 15 to 14 and drops the whole character.
	const size_t kKept = 15;
	size_t length = std::min(name.size(), kKept);
	// Whole characters only.
	while (length < name.size() && length > 0 && (name[length] & 0xc0) == 0x80)
		length--;
	std::lock_guard<std::mutex> lock(fMutex);
	fThreadName = name.substr(0, length);
}

void LooperPort::StartThread(const std::shared_ptr<LooperPort>& self, std::function<void()> body)
{
	// Held until the wait below releases it. The new thread stops at its first lock until then, so
	// fThread is assigned before body can call DetachThread().
	std::unique_lock<std::mutex> lock(fMutex);
	fThreadRunning = true;
	fThread = std::thread([self, body]() {
		{
			std::lock_guard<std::mutex> started(self->fMutex);
			self->fThreadId = find_thread(NULL);
			if (!self->fThreadName.empty())
				pthread_setname_np(pthread_self(), self->fThreadName.c_str());
		}
		self->fQueueChanged.notify_all();
		body();
		{
			std::lock_guard<std::mutex> ended(self->fMutex);
			self->fThreadRunning = false;
		}
		self->fGone.notify_all();
	});
	fQueueChanged.wait(lock, [this]() { return fThreadId >= 0; });
}

thread_id LooperPort::Thread() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fThreadId;
}

bool LooperPort::HasThread() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fThreadId >= 0;
}

void LooperPort::AdoptCallingThread()
{
	std::lock_guard<std::mutex> lock(fMutex);
	fThreadId = find_thread(NULL);
	fThreadRunning = true;
}

void LooperPort::ReleaseCallingThread()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fThreadRunning = false;
	}
	fGone.notify_all();
}

void LooperPort::DetachThread()
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fThread.joinable())
		fThread.detach();
}

void LooperPort::JoinThread()
{
	std::thread thread;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (!fThread.joinable() || fThreadId == find_thread(NULL))
			return;
		// Moved out so that the join runs without fMutex, which the ending thread needs to clear
		// fThreadRunning.
		thread = std::move(fThread);
	}
	thread.join();
}

void LooperPort::WaitUntilGone()
{
	std::unique_lock<std::mutex> lock(fMutex);
	fGone.wait(lock, [this]() { return fClosed && !fThreadRunning; });
}

}
