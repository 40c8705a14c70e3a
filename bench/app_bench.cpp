// SPDX-License-Identifier: MIT
// The Application Kit: posting to another looper and having the message
// dispatched, building an event-sized message, and the timing of a runner.
// Prints its headline figures after the table.
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace {

const uint32 kPing = 'ping';
const uint32 kTick = 'tick';

int64 NowNanoseconds()
{
	return std::chrono::duration_cast<std::chrono::nanoseconds>(
		std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts what it dispatches and, for pings, how long each took to arrive.
class TargetLooper : public BLooper {
public:
	TargetLooper() : BLooper("bench target") {}

	void MessageReceived(BMessage* message) override
	{
		int64 now = NowNanoseconds();
		if (message->what == kPing) {
			int64 posted = 0;
			if (message->FindInt64("posted", &posted) == B_OK && latencies.size() < latencies.capacity())
				latencies.push_back(now - posted);
		} else if (message->what == kTick) {
			arrivals.push_back(now);
		}
		dispatched.fetch_add(1, std::memory_order_release);
	}

	// Filled on the looper's thread; read once it is quiet.
	std::vector<int64> latencies;
	std::vector<int64> arrivals;
	std::atomic<int64> dispatched{0};
};

TargetLooper* StartTarget()
{
	TargetLooper* looper = new TargetLooper;
	looper->Run();
	return looper;
}

void StopTarget(TargetLooper* looper)
{
	if (looper->Lock())
		looper->Quit();
}

void WaitForDispatched(const TargetLooper& looper, int64 count)
{
	while (looper.dispatched.load(std::memory_order_acquire) < count) {
	}
}

// Post one message and wait until the other looper has dispatched it.
void BM_PostAndDispatch(benchmark::State& state)
{
	TargetLooper* looper = StartTarget();
	int64 sent = 0;
	for (auto _ : state) {
		looper->PostMessage(kPing);
		WaitForDispatched(*looper, ++sent);
	}
	StopTarget(looper);
}
BENCHMARK(BM_PostAndDispatch);

// Many posts in flight at once: the cost per message of queue and dispatch.
void BM_PostBurst(benchmark::State& state)
{
	const int64 kBurst = 1000;
	TargetLooper* looper = StartTarget();
	BMessage message(kPing);
	int64 sent = 0;
	for (auto _ : state) {
		for (int64 i = 0; i < kBurst; i++)
			looper->PostMessage(&message);
		sent += kBurst;
		WaitForDispatched(*looper, sent);
	}
	state.SetItemsProcessed(sent);
	StopTarget(looper);
}
BENCHMARK(BM_PostBurst);

// What a display backend does for each mouse move: build and copy it.
void BM_BuildMouseMessage(benchmark::State& state)
{
	for (auto _ : state) {
		BMessage moved('_MMV');
		moved.AddInt64("when", system_time());
		moved.AddPoint("where", BPoint(120, 45));
		moved.AddInt32("buttons", 1);
		moved.AddInt32("modifiers", 0);
		moved.AddInt32("be:transit", 1);
		BMessage copy(moved);
		benchmark::DoNotOptimize(copy);
	}
}
BENCHMARK(BM_BuildMouseMessage);

double Median(std::vector<double> values)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// Median microseconds from PostMessage to the start of MessageReceived, one
// message in flight at a time.
double PostDispatchMicroseconds()
{
	const int64 kSamples = 20000;
	TargetLooper* looper = StartTarget();
	looper->latencies.reserve(kSamples);
	BMessage ping(kPing);
	ping.AddInt64("posted", 0);
	for (int64 i = 0; i < kSamples; i++) {
		ping.ReplaceInt64("posted", NowNanoseconds());
		looper->PostMessage(&ping);
		WaitForDispatched(*looper, i + 1);
	}
	std::vector<double> microseconds;
	for (int64 nanoseconds : looper->latencies)
		microseconds.push_back(nanoseconds / 1000.0);
	StopTarget(looper);
	return Median(microseconds);
}

struct RunnerFigures {
	double rateHz = 0;
	double jitterMs = 0;
	double driftMs = 0;
};

// A 50,000 us runner for 5 s: its rate, the median deviation of its
// intervals and how late its last copy came against the ideal schedule.
RunnerFigures MeasureRunner()
{
	const bigtime_t kInterval = 50000;
	const bigtime_t kDuration = 5000000;
	TargetLooper* looper = StartTarget();
	looper->arrivals.reserve(kDuration / kInterval + 10);
	int64 start = NowNanoseconds();
	BMessageRunner* runner = new BMessageRunner(BMessenger(looper), BMessage(kTick), kInterval);
	snooze(kDuration + kInterval / 2);
	delete runner;
	looper->Lock();
	std::vector<int64> arrivals = looper->arrivals;
	looper->Unlock();
	StopTarget(looper);

	RunnerFigures figures;
	if (arrivals.size() < 2)
		return figures;
	figures.rateHz = (arrivals.size() - 1) * 1e9 / double(arrivals.back() - arrivals.front());
	std::vector<double> deviations;
	for (size_t i = 1; i < arrivals.size(); i++)
		deviations.push_back(std::abs((arrivals[i] - arrivals[i - 1]) - kInterval * 1000) / 1e6);
	figures.jitterMs = Median(deviations);
	int64 idealLast = start + (int64)arrivals.size() * kInterval * 1000;
	figures.driftMs = (arrivals.back() - idealLast) / 1e6;
	return figures;
}

}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	printf("post_dispatch_us: %.2f\n", PostDispatchMicroseconds());
	RunnerFigures runner = MeasureRunner();
	printf("runner_rate_hz: %.3f\n", runner.rateHz);
	printf("runner_jitter_ms: %.3f\n", runner.jitterMs);
	printf("runner_drift_ms: %.3f\n", runner.driftMs);
	return 0;
}
