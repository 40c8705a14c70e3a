// SPDX-License-Identifier: MIT
// An object that receives messages on the thread of the looper it belongs to.
#ifndef _HANDLER_H
#define _HANDLER_H

#include <Message.h>
#include <SupportDefs.h>

#include <string>

class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = NULL);
	virtual ~BHandler();

	// Passes the message on to the next handler; the end of the chain drops it.
	virtual void MessageReceived(BMessage* message);

	// The looper the handler was added to, NULL if none.
	BLooper* Looper() const { return fLooper; }

	void SetName(const char* name);
	// NULL for a handler without a name.
	const char* Name() const;

	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// Locks the handler's looper; false when the handler belongs to none or the
	// looper is going away.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

private:
	friend class BLooper;
	friend class BMessenger;

	BHandler(const BHandler&);
	BHandler& operator=(const BHandler&);

	// Identifies the handler to messengers and queued messages, which must
	// not rely on the pointer of an object that may have been deleted.
	int32 fToken;
	std::string fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
};

#endif
