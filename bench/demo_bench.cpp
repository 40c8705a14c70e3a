// SPDX-License-Identifier: MIT
// The demonstration's timer tick: the time from an 'auto' message arriving in
// the window's queue to the end of its batch's drawing, the window thread's
// wake-up included. The demonstration's
// CView runs in a window of the kit on the headless display, so the figure is
// the system's and the kit's own work per tick (the dump, five new items, the
// pixel copy or repaint, the scroll bar) without handing pixels to a real
// display; what a real display adds shows in demo_timer_cpu_pct (bench/demo_cpu).
// The shell comes in without its main (and with its message codes, kAuto among them).
#define QB_SAMPLE_NO_MAIN
#include "Sample.cpp"

#include "HeadlessBenchMain.h"
#include "SoakDriver.h"

#include <KitTesting.h>
#include <OS.h>

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Enough batches of five to fill the 35 slots, so that every timed tick
// replaces the oldest items, as the running demonstration does.
const int kWarmUpTicks = 10;

// The demonstration's window; its thread notes when each 'auto' is done.
class TimingWindow : public BWindow {
public:
	TimingWindow()
		: BWindow(BRect(50, 50, 500, 200), "The Quellbrook Sample App", B_DOCUMENT_WINDOW,
			  B_ASYNCHRONOUS_CONTROLS, 0),
		  fTopView(new CView(Bounds())),
		  fPosted(0),
		  fLastTick(0)
	{
		AddChild(fTopView);
	}

	// As the timer's runner does, one message at a time.
	void PostTick()
	{
		fPosted = system_time();
		PostMessage(kAuto, fTopView);
	}

	virtual void DispatchMessage(BMessage* message, BHandler* target)
	{
		BWindow::DispatchMessage(message, target);
		if (message->what != kAuto)
			return;
		// The batch draws itself before its handler returns; anything it
		// left pending is part of the tick too.
		UpdateIfNeeded();
		fLastTick = system_time() - fPosted;
	}

	bigtime_t LastTick() const { return fLastTick; }

private:
	BView* fTopView;
	std::atomic<bigtime_t> fPosted;
	std::atomic<bigtime_t> fLastTick;
};

std::vector<double> gTickMilliseconds;

void Tick(TimingWindow* window)
{
	window->PostTick();
	qb::testing::WaitForIdle(window);
}

void BM_AutoTick(benchmark::State& state)
{
	TimingWindow* window = new TimingWindow;
	window->Show();
	std::vector<double> ticks;
	{
		// The dump goes to standard output on every tick; it is part of the cost
		// but not of the benchmark's report.
		SilencedStandardOutput silence;
		for (int i = 0; i < kWarmUpTicks; i++)
			Tick(window);
		for (auto _ : state) {
			Tick(window);
			double seconds = double(window->LastTick()) / 1e6;
			state.SetIterationTime(seconds);
			ticks.push_back(seconds * 1e3);
		}
	}
	if (window->Lock())
		window->Quit();
	gTickMilliseconds.insert(gTickMilliseconds.end(), ticks.begin(), ticks.end());
}
BENCHMARK(BM_AutoTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

double Median(std::vector<double> values)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	size_t middle = values.size() / 2;
	return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
	return RunHeadlessBenchmarks(argc, argv, [] {
		if (!gTickMilliseconds.empty())
			printf("demo_tick_ms: %.3f\n", Median(gTickMilliseconds));
		return 0;
	});
}
