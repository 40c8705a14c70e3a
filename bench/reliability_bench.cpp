// SPDX-License-Identifier: MIT
// The soak: the demonstration's timer path, 'auto' after 'auto', driven as fast
// as its window takes them, for the equivalent of many hours of the real 50 ms
// timer. Resident memory is read once the ring has long been full and again at
// the end; it must stay flat. The table gives the rate of batches; the figures
// follow it. QB_SOAK_BATCHES sets the soak's length.
#define QB_SAMPLE_NO_MAIN
#include "Sample.cpp"

#include "HeadlessBenchMain.h"
#include "SoakDriver.h"

#include <KitTesting.h>

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

// kTimerInterval, the demonstration's own. 1,000,000 batches stand for 50,000 s, nearly 14 hours, of the real timer.
const int64 kSoakBatchesByDefault = 1000000;
// Long after the ring is full: every cache the drawing uses has settled.
const int64 kWarmUpBatches = 20000;

struct Demo {
	BWindow* window = NULL;
	BView* top = NULL;

	Demo()
	{
		window = new CWindow(BRect(50, 50, 500, 200));
		qb::testing::WaitForIdle(window);
		window->Lock();
		top = window->FindView("The View");
		window->Unlock();
	}

	~Demo()
	{
		if (window->Lock())
			window->Quit();
	}
};

void BM_TimerBatches(benchmark::State& state)
{
	Demo demo;
	DriveTimerBatches(demo.window, demo.top, kWarmUpBatches / 10);
	const int64 lot = 200;
	for (auto _ : state) {
		if (!DriveTimerBatches(demo.window, demo.top, lot)) {
			state.SkipWithError("the window stopped answering");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * lot);
}
BENCHMARK(BM_TimerBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int64 SoakBatches()
{
	const char* text = getenv("QB_SOAK_BATCHES");
	if (text == NULL || text[0] == '\0')
		return kSoakBatchesByDefault;
	char* end = NULL;
	const long long batches = strtoll(text, &end, 10);
	return end != text && *end == '\0' && batches > 0 ? int64(batches) : kSoakBatchesByDefault;
}

}  // namespace

int main(int argc, char** argv)
{
	return RunHeadlessBenchmarks(argc, argv, [] {
		const int64 batches = SoakBatches();
		Demo demo;
		if (!DriveTimerBatches(demo.window, demo.top, kWarmUpBatches)) {
			fprintf(stderr, "soak: the window stopped answering during the warm-up\n");
			return 1;
		}
		const int64 warm = ResidentMemoryKiB();
		const bigtime_t start = system_time();
		const bool answered = DriveTimerBatches(demo.window, demo.top, batches);
		const bigtime_t elapsed = system_time() - start;
		const int64 end = ResidentMemoryKiB();
		if (!answered || warm < 0 || end < 0) {
			fprintf(stderr, "soak: %s\n", answered ? "resident memory unreadable"
				: "the window stopped answering");
			return 1;
		}

		printf("soak_batches: %lld\n", (long long)batches);
		printf("soak_timer_hours: %.1f\n", double(batches) * kTimerInterval / 3.6e9);
		printf("soak_speedup: %.0f\n", double(batches) * kTimerInterval / double(elapsed));
		printf("soak_rss_growth_kib: %lld\n", (long long)(end - warm));
		return 0;
	});
}
