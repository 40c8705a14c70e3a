// SPDX-License-Identifier: MIT
#include "app/RunnerService.h"

#include <pthread.h>

#include <chrono>

namespace qb {

// Never destroyed: the timer thread runs for the life of the process.
RunnerService& RunnerService::Get()
{
	static RunnerService* service = new RunnerService;
	return *service;
}

// Ids start at 1, which leaves 0 to mean "no runner".
RunnerService::RunnerService()
	: fNextId(1)
{
}

uint64 RunnerService::Add(const BMessenger& target, const BMessage& message,
	bigtime_t interval, int32 count, const BMessenger& replyTo)
{
	std::shared_ptr<RunnerState> state = std::make_shared<RunnerState>();
	state->target = target;
	state->replyTo = replyTo;
	state->message = message;
	state->interval = interval;
	// Any negative count becomes -1, which Send never counts down.
	state->remaining = count < 0 ? -1 : count;

	std::lock_guard<std::mutex> lock(fMutex);
	// Tested under fMutex, so two first callers cannot both start the thread. The new thread then
	// waits for the mutex until this runner is in place.
	if (!fThread.joinable())
		fThread = std::thread([this]() { TimerLoop(); });
	uint64 id = fNextId++;
	fRunners[id] = state;
	state->start = system_time();
	// With tick at 0 this queues slot 1: the first copy goes out one interval from now, not at
	// once.
	ScheduleNext(id, *state, state->start);
	return id;
}

void RunnerService::Remove(uint64 id)
{
	// Keeps the state alive after it leaves the map, as the wait below still reads it.
	std::shared_ptr<RunnerState> state;
	std::unique_lock<std::mutex> lock(fMutex);
	auto found = fRunners.find(id);
	if (found == fRunners.end())
		return;
	state = found->second;
	// Erased before waiting, so neither the timer nor BeginDispatch can find the runner any more.
	fRunners.erase(found);
	state->alive = false;
	thread_id self = find_thread(NULL);
	// The dispatching thread is let through: a handler that deletes its own runner would otherwise
	// wait for a dispatch that cannot end before it returns.
	fDispatchEnded.wait(lock, [&]() {
		return state->dispatching == 0 || state->dispatchThread == self;
	});
	lock.unlock();
}

status_t RunnerService::SetInterval(uint64 id, bigtime_t interval)
{
	if (interval <= 0)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fMutex);
	auto found = fRunners.find(id);
	if (found == fRunners.end())
		return B_BAD_VALUE;
	RunnerState& state = *found->second;
	state.interval = interval;
	// A new interval starts a new schedule, with the next copy one full interval from now.
	state.start = system_time();
	state.tick = 0;
	ScheduleNext(id, state, state.start);
	return B_OK;
}

status_t RunnerService::SetCount(uint64 id, int32 count)
{
	std::lock_guard<std::mutex> lock(fMutex);
	auto found = fRunners.find(id);
	if (found == fRunners.end())
		return B_BAD_VALUE;
	RunnerState& state = *found->second;
	// Start and tick stay, so the copies keep their rhythm. A count of 0 silences the runner but
	// leaves it registered, and a later count can revive it.
	state.remaining = count < 0 ? -1 : count;
	ScheduleNext(id, state, system_time());
	return B_OK;
}

status_t RunnerService::GetInfo(uint64 id, bigtime_t* interval, int32* count)
{
	std::lock_guard<std::mutex> lock(fMutex);
	auto found = fRunners.find(id);
	if (found == fRunners.end())
		return B_BAD_VALUE;
	if (interval != NULL)
		*interval = found->second->interval;
	if (count != NULL)
		*count = found->second->remaining;
	return B_OK;
}

std::shared_ptr<RunnerState> RunnerService::BeginDispatch(uint64 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	auto found = fRunners.find(id);
	// A copy still queued when its runner was removed ends up here, and Allowed then answers
	// false.
	if (found == fRunners.end())
		return std::shared_ptr<RunnerState>();
	// Taken from the queue: the next tick may send again.
	found->second->queued = false;
	found->second->dispatching++;
	found->second->dispatchThread = find_thread(NULL);
	return found->second;
}

void RunnerService::EndDispatch(RunnerState& state)
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (--state.dispatching == 0)
			state.dispatchThread = -1;
	}
	// Wakes every waiter, since Remove calls for different runners share this condition.
	fDispatchEnded.notify_all();
}

void RunnerService::ScheduleNext(uint64 id, RunnerState& state, bigtime_t now)
{
	// Bumped even when nothing is left to send, so that an entry already queued goes stale.
	state.generation++;
	if (state.remaining == 0)
		return;
	int64 next = state.tick + 1;
	// After a long stall, skip the copies that are long overdue instead of
	// sending them all at once.
	if (state.start + next * state.interval < now - state.interval) {
		// With start 0, interval 100, tick 2 and now 1050, slot 3 was due at 300, before 950. Next
		// becomes 11, due at 1100, and tick 10. Skipped slots do not use up the count.
		next = (now - state.start) / state.interval + 1;
		state.tick = next - 1;
	}
	fQueue.push(Due{state.start + next * state.interval, id, state.generation});
	fTimerWake.notify_one();
}

void RunnerService::Send(uint64 id, RunnerState& state)
{
	// A tick skipped here leaves remaining as it is, so the count covers attempts to deliver, not
	// ticks.
	if (state.queued)
		return;
	BMessage* copy = new BMessage(state.message);
	copy->fRunnerId = id;
	copy->fReplyTo = state.replyTo;
	// A target that is gone refuses the copy; the schedule goes on, as the
	// runner's owner decides when it ends.
	state.queued = state.target.Deliver(copy) == B_OK;
	// Counted down even when the target refused the copy.
	if (state.remaining > 0)
		state.remaining--;
}

void RunnerService::TimerLoop()
{
	// Not the name of whichever thread started it first.
	pthread_setname_np(pthread_self(), "message runner");
	std::unique_lock<std::mutex> lock(fMutex);
	for (;;) {
		if (fQueue.empty()) {
			// Each wait goes back to the top of the loop, because a wake-up may be spurious or
			// mean that an earlier entry now leads the queue.
			fTimerWake.wait(lock);
			continue;
		}
		Due next = fQueue.top();
		bigtime_t now = system_time();
		if (next.when > now) {
			fTimerWake.wait_for(lock, std::chrono::microseconds(next.when - now));
			continue;
		}
		fQueue.pop();
		auto found = fRunners.find(next.id);
		// Entries of removed or rescheduled runners are not searched for in the queue; they are
		// dropped here when they come due.
		if (found == fRunners.end() || found->second->generation != next.generation)
			continue;
		RunnerState& state = *found->second;
		// Sent with fMutex held, so Remove cannot return while a copy is on its way out.
		Send(next.id, state);
		state.tick++;
		ScheduleNext(next.id, state, now);
	}
}

RunnerDispatch::RunnerDispatch(uint64 runnerId)
	: fRunnerId(runnerId)
{
	// Id 0 marks a message that no runner sent; it needs no bookkeeping.
	if (runnerId != 0)
		fState = RunnerService::Get().BeginDispatch(runnerId);
}

RunnerDispatch::~RunnerDispatch()
{
	if (fState)
		RunnerService::Get().EndDispatch(*fState);
}

}
