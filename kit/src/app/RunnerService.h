// SPDX-License-Identifier: MIT
// The kit-wide timer that serves every BMessageRunner.
#ifndef QB_RUNNER_SERVICE_H
#define QB_RUNNER_SERVICE_H

#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qb {

struct RunnerState {
	BMessenger target;
	BMessenger replyTo;
	BMessage message;
	bigtime_t interval = 0;
	// Copies still to send; -1: unlimited.
	int32 remaining = 0;
	// Slot k of the schedule is due at start + k * interval, so that late
	// wake-ups never add up to drift; tick slots are done.
	bigtime_t start = 0;
	int64 tick = 0;
	// Bumped on every reschedule; older queue entries are then ignored.
	uint64 generation = 0;
	bool alive = true;
	// A copy sits in the target's queue, not yet taken for dispatch. The
	// ticks due meanwhile send nothing, so a target that falls behind (its
	// thread busy or blocked) finds one copy waiting, not a burst of them.
	bool queued = false;
	// Copies being dispatched right now, and the thread doing it.
	int32 dispatching = 0;
	thread_id dispatchThread = -1;
};

class RunnerService {
public:
	static RunnerService& Get();

	uint64 Add(const BMessenger& target, const BMessage& message, bigtime_t interval,
		int32 count, const BMessenger& replyTo);
	// Once it returns, the runner sends nothing more, and no copy of it is
	// being dispatched except by the calling thread itself.
	void Remove(uint64 id);
	status_t SetInterval(uint64 id, bigtime_t interval);
	status_t SetCount(uint64 id, int32 count);
	status_t GetInfo(uint64 id, bigtime_t* interval, int32* count);

	// NULL when the runner is gone; otherwise counts a dispatch in progress.
	std::shared_ptr<RunnerState> BeginDispatch(uint64 id);
	void EndDispatch(RunnerState& state);

private:
	struct Due {
		bigtime_t when;
		uint64 id;
		uint64 generation;
		bool operator>(const Due& other) const { return when > other.when; }
	};

	RunnerService();

	// With fMutex held. Queues the slot after tick.
	void ScheduleNext(uint64 id, RunnerState& state, bigtime_t now);
	void Send(uint64 id, RunnerState& state);
	void TimerLoop();

	std::mutex fMutex;
	std::condition_variable fTimerWake;
	std::condition_variable fDispatchEnded;
	std::unordered_map<uint64, std::shared_ptr<RunnerState>> fRunners;
	std::priority_queue<Due, std::vector<Due>, std::greater<Due>> fQueue;
	uint64 fNextId;
	std::thread fThread;
};

// Lets a looper dispatch a queued message only while the runner that sent
// it (if any) exists, and keeps the runner's destructor waiting until the
// dispatch is over.
class RunnerDispatch {
public:
	explicit RunnerDispatch(uint64 runnerId);
	~RunnerDispatch();

	bool Allowed() const { return fRunnerId == 0 || fState != NULL; }

private:
	RunnerDispatch(const RunnerDispatch&);
	RunnerDispatch& operator=(const RunnerDispatch&);

	uint64 fRunnerId;
	std::shared_ptr<RunnerState> fState;
};

}

#endif
