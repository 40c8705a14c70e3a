// SPDX-License-Identifier: MIT
#include <MessageRunner.h>

#include <Message.h>

#include "app/RunnerService.h"

// Hands a repeating message over to the process-wide timer service and keeps the id it gets back.
// The constructors go through Start, which leaves fId at 0 when it refuses its arguments; the
// later calls test for that 0 and answer B_BAD_VALUE without asking the service. The destructor
// takes the runner out again, so the schedule never outlives the object.
BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count)
	: fId(0),
	  fStatus(B_NO_INIT)
{
	Start(target, message, interval, count, BMessenger());
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
	int32 count)
	: fId(0),
	  fStatus(B_NO_INIT)
{
	Start(target, &message, interval, count, BMessenger());
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count, BMessenger replyTo)
	: fId(0),
	  fStatus(B_NO_INIT)
{
	Start(target, message, interval, count, replyTo);
}

BMessageRunner::~BMessageRunner()
{
	// May block until another thread has finished dispatching a copy; from inside that dispatch
	// itself it does not wait.
	if (fId != 0)
		qb::RunnerService::Get().Remove(fId);
}

void BMessageRunner::Start(const BMessenger& target, const BMessage* message,
	bigtime_t interval, int32 count, const BMessenger& replyTo)
{
	// A negative count passes, since it means unlimited.
	if (message == NULL || interval <= 0 || count == 0 || !target.IsValid()) {
		fStatus = B_BAD_VALUE;
		return;
	}
	fId = qb::RunnerService::Get().Add(target, *message, interval, count, replyTo);
	fStatus = B_OK;
}

status_t BMessageRunner::InitCheck() const
{
	return fStatus;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
	return fId != 0 ? qb::RunnerService::Get().SetInterval(fId, interval) : B_BAD_VALUE;
}

status_t BMessageRunner::SetCount(int32 count)
{
	return fId != 0 ? qb::RunnerService::Get().SetCount(fId, count) : B_BAD_VALUE;
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	return fId != 0 ? qb::RunnerService::Get().GetInfo(fId, interval, count) : B_BAD_VALUE;
}
