// SPDX-License-Identifier: MIT
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "app/HandlerRegistry.h"
#include "app/LooperAccess.h"
#include "app/LooperPort.h"

// Addresses a handler by its looper's port and a token instead of by pointer, so a messenger can
// outlive its target. The port tells whether the looper is still open, and the registry whether
// the token still belongs to it; locking and delivery ask again on each call. The SendMessage
// variants build a message of their own and pass it to Deliver, which takes it over.
BMessenger::BMessenger()
	: fHandlerToken(-1)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: fHandlerToken(-1)
{
	status_t status = B_OK;
	// The order matters: once this test fails, a NULL looper implies a handler, so the next branch
	// can ask it for its looper and keep the result for the code below.
	if (handler == NULL && looper == NULL)
		status = B_BAD_VALUE;
	else if (looper == NULL && (looper = handler->Looper()) == NULL)
		status = B_BAD_HANDLER;
	else if (handler != NULL && handler->Looper() != looper)
		status = B_MISMATCHED_VALUES;

	// On an error the port stays empty and the token -1, so IsValid answers false.
	if (status == B_OK) {
		fPort = qb::LooperAccess::PortOf(looper);
		fHandlerToken = handler != NULL ? handler->fToken : qb::kPreferredHandlerToken;
	}
	if (result != NULL)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger::~BMessenger() = default;

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool BMessenger::operator==(const BMessenger& other) const
{
	return fPort == other.fPort && fHandlerToken == other.fHandlerToken;
}

bool BMessenger::IsValid() const
{
	return fPort && fPort->IsOpen();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	BLooper* targetLooper = fPort ? fPort->Looper() : NULL;
	if (looper != NULL)
		*looper = targetLooper;
	// The looper has been reported by now, so a caller can tell a preferred target (NULL with a
	// looper) from a closed one (NULL without).
	if (targetLooper == NULL || fHandlerToken == qb::kPreferredHandlerToken)
		return NULL;
	return qb::HandlerInPort(fHandlerToken, fPort.get());
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!fPort)
		return B_BAD_VALUE;
	status_t status = fPort->Lock(timeout);
	if (status != B_OK)
		return status;
	// Checked only with the lock held, as the handler may have left while this thread waited. The
	// caller owns the lock only after B_OK.
	if (fHandlerToken != qb::kPreferredHandlerToken
		&& !qb::IsHandlerInPort(fHandlerToken, fPort.get())) {
		fPort->Unlock();
		return B_BAD_HANDLER;
	}
	return B_OK;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage* message = new BMessage(command);
	if (replyTo != NULL)
		message->fReplyTo = BMessenger(replyTo);
	return Deliver(message);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	return SendMessage(message, replyTo != NULL ? BMessenger(replyTo) : BMessenger(), timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	// The caller keeps its message; the reply address goes into the copy alone.
	BMessage* copy = new BMessage(*message);
	copy->fReplyTo = replyTo;
	return Deliver(copy);
}

// Owns message from the call on: a refused one is deleted here, an accepted one goes to the port.
status_t BMessenger::Deliver(BMessage* message) const
{
	status_t status = B_OK;
	if (!fPort || !fPort->IsOpen())
		status = B_BAD_PORT_ID;
	else if (fHandlerToken != qb::kPreferredHandlerToken
		&& !qb::IsHandlerInPort(fHandlerToken, fPort.get())) {
		// A looper that started quitting since the first check takes its
		// handlers with it: that is a looper gone, not a handler.
		status = fPort->IsOpen() ? (status_t)B_BAD_HANDLER : (status_t)B_BAD_PORT_ID;
	}
	if (status != B_OK) {
		delete message;
		return status;
	}
	message->fTargetToken = fHandlerToken;
	return fPort->Post(message);
}
