// SPDX-License-Identifier: MIT
// Sends copies of a message to a target at a fixed interval. One kit-wide
// timer thread serves every runner.
#ifndef _MESSAGE_RUNNER_H
#define _MESSAGE_RUNNER_H

#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BMessage;

class BMessageRunner {
public:
	// Keeps its own copy of message and sends a copy every interval
	// microseconds, the first one interval after construction; count -1
	// repeats until the runner is deleted. An interval <= 0, a count of 0, a
	// NULL message or an invalid target make InitCheck() B_BAD_VALUE and
	// nothing is sent. While a copy still waits in the target's queue the
	// ticks that come due send nothing (nor use up the count), so a target
	// that falls behind never finds a backlog of them.
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
		int32 count = -1);
	// Replies to the copies go to replyTo.
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count, BMessenger replyTo);
	// Once it returns, no copy from this runner is delivered any more, not
	// even one already waiting in the target's queue.
	virtual ~BMessageRunner();

	status_t InitCheck() const;

	// Restarts the schedule: the next copy goes interval from now.
	status_t SetInterval(bigtime_t interval);
	// The number of copies still to send; -1: unlimited, 0: stop.
	status_t SetCount(int32 count);
	// The interval and the number of copies still to send.
	status_t GetInfo(bigtime_t* interval, int32* count) const;

private:
	BMessageRunner(const BMessageRunner&);
	BMessageRunner& operator=(const BMessageRunner&);

	void Start(const BMessenger& target, const BMessage* message, bigtime_t interval,
		int32 count, const BMessenger& replyTo);

	uint64 fId;
	status_t fStatus;
};

#endif
