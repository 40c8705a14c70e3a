// SPDX-License-Identifier: MIT
#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/HandlerRegistry.h"
#include "app/LooperPort.h"
#include "app/RunnerService.h"

#include <algorithm>

// Queues messages in a port and dispatches them one at a time under the looper's lock. Posting
// stores the target's token in the message, and DispatchQueued turns it back into a handler just
// before delivery. The constructor leaves the looper locked, so its creator can set it up before
// Run starts the thread and releases that lock. Quit ends it in one of three ways, depending on
// whether a thread exists and whether it is the caller's. The port is shared, so it can outlive
// the looper while a thread still uses it.
BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	: BHandler(name),
	  fPort(std::make_shared<qb::LooperPort>(this)),
	  fPreferred(NULL),
	  fCurrentMessage(NULL)
{
	fPort->SetThreadName(name != NULL ? name : "");
	// A new looper is locked by its creator until Run().
	fPort->Lock(B_INFINITE_TIMEOUT);
	AddHandler(this);
}

BLooper::~BLooper()
{
	thread_id self = find_thread(NULL);
	if (fPort->HasThread() && fPort->Thread() != self) {
		// Deleted without Quit(): the thread must not outlive the object.
		fPort->Stop();
		// Nested locks go too, since the loop thread may be waiting for the lock and the join
		// would then never return.
		fPort->UnlockAll();
		fPort->JoinThread();
	}
	// Handlers are detached, not deleted. The looper is in its own list, so its fLooper becomes
	// NULL here and the BHandler destructor skips RemoveHandler.
	for (BHandler* handler : fHandlers) {
		handler->fLooper = NULL;
		qb::SetHandlerPort(handler->fToken, std::shared_ptr<qb::LooperPort>());
		if (handler->fNextHandler == this)
			handler->fNextHandler = NULL;
	}
	fHandlers.clear();
	delete fCurrentMessage;
	fPort->Close();
}

status_t BLooper::PostMessage(uint32 command)
{
	return Enqueue(new BMessage(command), NULL, NULL);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	return Enqueue(new BMessage(command), handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == NULL)
		return B_BAD_VALUE;
	return Enqueue(new BMessage(*message), handler, replyTo);
}

status_t BLooper::Enqueue(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	BHandler* target = handler != NULL ? handler : this;
	// The message is owned from here on, so a refusal must delete it. DispatchQueued repeats the
	// membership check, as the target may leave while the message waits.
	if (!qb::IsHandlerInPort(target->fToken, fPort.get())) {
		delete message;
		return fPort->IsOpen() ? (status_t)B_MISMATCHED_VALUES : (status_t)B_BAD_PORT_ID;
	}
	message->fTargetToken = target->fToken;
	if (replyTo != NULL)
		message->fReplyTo = BMessenger(replyTo);
	return fPort->Post(message);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	// The same command aimed at another handler is delivered as an ordinary message.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	if (handler != NULL)
		handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = NULL;
	return message;
}

void BLooper::AddHandler(BHandler* handler)
{
	// A handler belongs to one looper at a time.
	if (handler == NULL || handler->fLooper != NULL)
		return;
	fHandlers.push_back(handler);
	handler->fLooper = this;
	qb::SetHandlerPort(handler->fToken, fPort);
	// A next handler set earlier is kept. The looper must not become its own, or MessageReceived
	// would call itself without end.
	if (handler != this && handler->fNextHandler == NULL)
		handler->fNextHandler = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->fLooper != this)
		return false;
	// The fLooper test above ensures the handler is in the list, so erase is not given end().
	fHandlers.erase(std::find(fHandlers.begin(), fHandlers.end(), handler));
	handler->fLooper = NULL;
	qb::SetHandlerPort(handler->fToken, std::shared_ptr<qb::LooperPort>());
	if (handler->fNextHandler == this)
		handler->fNextHandler = NULL;
	if (fPreferred == handler)
		fPreferred = NULL;
	return true;
}

int32 BLooper::CountHandlers() const
{
	return (int32)fHandlers.size();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= (int32)fHandlers.size())
		return NULL;
	return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return found != fHandlers.end() ? (int32)(found - fHandlers.begin()) : -1;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	// A handler of another looper counts as NULL and clears the preference.
	fPreferred = handler != NULL && handler->fLooper == this ? handler : NULL;
}

thread_id BLooper::Run()
{
	if (fPort->HasThread())
		return B_ALREADY_RUNNING;
	if (!fPort->IsOpen())
		return B_BAD_VALUE;
	// The thread's function holds its own reference, because RunThread uses the port after
	// deleting the looper.
	std::shared_ptr<qb::LooperPort> port = fPort;
	BLooper* looper = this;
	port->StartThread(port, [looper, port]() { RunThread(looper, port); });
	qb::SetLooperThread(port->Thread(), this);
	// The lock taken at construction.
	if (port->IsLockedByCaller())
		port->Unlock();
	return port->Thread();
}

void BLooper::RunThread(BLooper* looper, std::shared_ptr<qb::LooperPort> port)
{
	thread_id self = find_thread(NULL);
	// True means the loop stopped after a dispatch and still holds the lock, so this thread
	// deletes the looper. False leaves that to whoever stopped it.
	bool deleteLooper = looper->RunLoop();
	if (deleteLooper) {
		port->DetachThread();
		delete looper;
		// Released only after the destructor has finished, so no waiting thread gets the lock of a
		// half-destroyed looper.
		port->UnlockAll();
	}
	qb::ClearLooperThread(self);
}

bool BLooper::RunLoop()
{
	for (;;) {
		BMessage* message = fPort->WaitForMessage();
		if (message == NULL)
			return false;
		if (fPort->Lock(B_INFINITE_TIMEOUT) != B_OK) {
			delete message;
			return false;
		}
		DispatchQueued(message);
		if (fPort->IsStopping())
			return true;
		fPort->Unlock();
	}
}

// For a loop that takes its own messages, as BApplication::Run does. Unlike RunLoop it unlocks
// even after a stop, and it does not ask for the looper to be deleted.
bool BLooper::DispatchWithLock(BMessage* message)
{
	if (fPort->Lock(B_INFINITE_TIMEOUT) != B_OK) {
		delete message;
		return false;
	}
	DispatchQueued(message);
	fPort->Unlock();
	return true;
}

void BLooper::DispatchQueued(BMessage* message)
{
	BHandler* handler;
	if (message->fTargetToken == qb::kPreferredHandlerToken)
		handler = fPreferred != NULL ? fPreferred : this;
	else
		handler = qb::HandlerInPort(message->fTargetToken, fPort.get());

	// Dropped: the handler was deleted or left this looper, or the runner
	// that sent the message is gone.
	qb::RunnerDispatch runner(message->fRunnerId);
	if (handler == NULL || !runner.Allowed()) {
		delete message;
		return;
	}

	fCurrentMessage = message;
	DispatchMessage(message, handler);
	// Goes through the field, not the local: after DetachCurrentMessage the field is NULL and the
	// message belongs to the handler that detached it.
	delete fCurrentMessage;
	fCurrentMessage = NULL;
}

void BLooper::Quit()
{
	if (!fPort->HasThread()) {
		fPort->Stop();
		// Requires a looper created with new; the caller must not touch it after Quit returns.
		delete this;
		return;
	}
	if (fPort->Thread() == find_thread(NULL)) {
		// The loop ends after this dispatch and its thread deletes the looper.
		fPort->Stop();
		return;
	}
	// Someone else is already quitting it when the lock cannot be had.
	if (!fPort->IsLockedByCaller() && fPort->Lock(B_INFINITE_TIMEOUT) != B_OK)
		return;
	// The order matters: stopping first lets the loop thread see the stop once the locks are gone,
	// and joining before the delete keeps it from using a dead object.
	fPort->Stop();
	fPort->UnlockAll();
	fPort->JoinThread();
	delete this;
}

bool BLooper::QuitRequested()
{
	return true;
}

bool BLooper::Lock()
{
	return fPort->Lock(B_INFINITE_TIMEOUT) == B_OK;
}

void BLooper::Unlock()
{
	fPort->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fPort->Lock(timeout);
}

bool BLooper::IsLocked() const
{
	return fPort->IsLockedByCaller();
}

thread_id BLooper::LockingThread() const
{
	return fPort->LockingThread();
}

int32 BLooper::CountLocks() const
{
	return fPort->CountLocks();
}

thread_id BLooper::Thread() const
{
	return fPort->Thread();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	return qb::LooperOnThread(thread);
}
