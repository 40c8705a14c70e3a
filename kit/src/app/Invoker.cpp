// SPDX-License-Identifier: MIT
#include <Invoker.h>

#include <Message.h>
#include <OS.h>

// Pairs a message it owns with a target, and sends a stamped copy of that message, or of one given
// for the occasion, each time it is invoked.
BInvoker::BInvoker()
	: fMessage(NULL),
	  fReplyHandler(NULL)
{
}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	: fMessage(message),
	  fReplyHandler(NULL)
{
	BInvoker::SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
	: fMessage(message),
	  fTarget(target),
	  fReplyHandler(NULL)
{
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the message already held must not delete it, or fMessage would dangle.
	if (message != fMessage) {
		delete fMessage;
		fMessage = message;
	}
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// Naming neither handler nor looper clears the target and counts as success.
	if (handler == NULL && looper == NULL) {
		fTarget = BMessenger();
		return B_OK;
	}
	status_t status;
	fTarget = BMessenger(handler, looper, &status);
	return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fTarget = messenger;
	return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
	return fTarget.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	return fTarget.Target(looper);
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyHandler = handler;
	return B_OK;
}

status_t BInvoker::Invoke(BMessage* message)
{
	// A message passed in replaces the stored one for this call only and stays the caller's.
	BMessage* model = message != NULL ? message : fMessage;
	if (model == NULL)
		return B_BAD_VALUE;
	// The fields go on a copy: added to the model, the first "when" would be found again and kept
	// on every later invocation.
	BMessage copy(*model);
	if (!copy.HasInt64("when"))
		copy.AddInt64("when", system_time());
	// The whole object, whichever base BInvoker is in it, as the receiver
	// casts it back to the class it knows.
	if (!copy.HasPointer("source"))
		copy.AddPointer("source", dynamic_cast<const void*>(this));
	return fTarget.SendMessage(&copy, fReplyHandler);
}
