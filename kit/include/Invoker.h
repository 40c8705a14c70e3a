// SPDX-License-Identifier: MIT
// Something that sends a model message to a target when invoked. Written to
// be a second base class beside BView (no virtual base).
#ifndef _INVOKER_H
#define _INVOKER_H

#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	// Takes ownership of message.
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	// Takes ownership of message (NULL allowed) and deletes the previous one.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	// The model message's code, 0 without one.
	uint32 Command() const;

	// Aims at handler in looper, as BMessenger's constructor does; with
	// neither, the invoker has no target.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = NULL) const;
	BMessenger Messenger() const { return fTarget; }

	virtual status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const { return fReplyHandler; }

	// Sends a copy of message, or of the model message when NULL, with "when"
	// (system_time(), int64) and "source" (this object, pointer) added unless
	// present. B_BAD_VALUE with neither message.
	virtual status_t Invoke(BMessage* message = NULL);

private:
	BInvoker(const BInvoker&);
	BInvoker& operator=(const BInvoker&);

	BMessage* fMessage;
	BMessenger fTarget;
	BHandler* fReplyHandler;
};

#endif
