// SPDX-License-Identifier: MIT
// An address for messages: a handler in a looper. A messenger stays safe to
// use after its target is gone; sending then fails with an error status.
#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <OS.h>
#include <SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;
class BMessage;

namespace qb {
class LooperPort;
class RunnerService;
}

class BMessenger {
public:
	// Aims at nothing: IsValid() is false.
	BMessenger();
	// With no looper, aims at handler in the looper it belongs to (B_BAD_HANDLER
	// when it belongs to none). With a looper, handler must be in it
	// (B_MISMATCHED_VALUES) or NULL, which aims at the looper's preferred handler.
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	BMessenger(const BMessenger& other);
	~BMessenger();

	BMessenger& operator=(const BMessenger& other);
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

	// True while the target's looper exists.
	bool IsValid() const;
	// Every looper lives in this process.
	bool IsTargetLocal() const { return true; }
	// The handler (NULL for the preferred handler or a gone target) and its looper.
	BHandler* Target(BLooper** looper) const;

	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Queues a copy of message for the target: B_BAD_PORT_ID when the looper
	// is gone, B_BAD_HANDLER when the handler is gone or has left the looper,
	// B_BAD_VALUE for a NULL message. Queues never fill, so nothing waits.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;

private:
	friend class qb::RunnerService;

	// Takes ownership of message.
	status_t Deliver(BMessage* message) const;

	std::shared_ptr<qb::LooperPort> fPort;
	int32 fHandlerToken;
};

#endif
