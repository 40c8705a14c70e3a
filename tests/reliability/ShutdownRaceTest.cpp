// SPDX-License-Identifier: MIT
// The demonstration's window closed while its timer runs and while the list's
// auto-scroll runner runs, a thousand times each, with the application's loop
// running as in the program; and the application quitting while its window
// closes itself. Nothing may crash, hang, outlive its
// window or reach a handler after it is gone (the sanitizer builds see that).
#include "ReliabilitySupport.h"

#include <AppDefs.h>

#include <atomic>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace {

// One window at a time: the demonstration's items number themselves from a
// counter that only one window's thread may use.
const int32 kCloses = 1000;
const bigtime_t kRunnerInterval = 50000;

// Every closed demonstration window asks the application to quit; it agrees
// only once the closes are done.
class RaceApplication : public BApplication {
public:
	RaceApplication() : BApplication("application/x-vnd.Harrowmont-Quellbrook-races") {}

	bool QuitRequested() override { return fDone; }

	void Done()
	{
		fDone = true;
		PostMessage(B_QUIT_REQUESTED);
	}

private:
	std::atomic<bool> fDone{false};
};

// Failures from any thread, the first few described.
class FailureLog {
public:
	void Add(const std::string& failure)
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fCount++ < 5)
			fText += failure + "\n";
	}
	int32 Count() const { return fCount; }
	std::string Text() const { return fText; }

private:
	std::mutex fMutex;
	int32 fCount = 0;
	std::string fText;
};

// How long to wait before closing: a third of the time around the first tick,
// when a message is on its way, otherwise anywhere before it.
bigtime_t CloseDelay(std::mt19937& random)
{
	if (random() % 3 == 0)
		return kRunnerInterval - 5000 + bigtime_t(random() % 10000);
	return bigtime_t(random() % uint32(kRunnerInterval));
}

enum Race {
	kWhileTheTimerRuns,
	kWhileTheDragRunnerRuns
};

// One window: items in, the runner started, the window closed after a while.
std::string CloseOnce(Race race, std::mt19937& random)
{
	DemoWindow demo;
	if (!demo.Open())
		return "the window did not come up";
	demo.AddBatch<CountingItem>(int32(10 + random() % 30));

	if (race == kWhileTheTimerRuns) {
		if (random() % 2 == 0)
			demo.Click(demo.CenterOf("timer"));
		else
			demo.PostToTop('timr');
	} else {
		const BRect list = demo.FrameOf(demo.list);
		const BPoint row(list.left + 20, list.top + 3);
		qb::testing::MouseDown(demo.window, row);
		const float beyond = float(1 + random() % 60);
		qb::testing::MouseMove(demo.window, random() % 2 == 0
			? BPoint(row.x, list.bottom + beyond) : BPoint(row.x, list.top - beyond));
		// Now and then the timer ticks as well.
		if (random() % 4 == 0)
			demo.PostToTop('timr');
	}
	if (!qb::testing::WaitForIdle(demo.window))
		return "the window did not become idle";
	snooze(CloseDelay(random));
	if (!demo.CloseAndWait())
		return "the window did not close";
	return std::string();
}

class ShutdownRaceTest : public ::testing::TestWithParam<Race> {};

TEST_P(ShutdownRaceTest, ClosingTheWindowWhileARunnerRunsLeavesNothingBehind)
{
	const Race race = GetParam();
	const int64 aliveBefore = CountingItem::Alive();
	FailureLog failures;
	{
		SilencedStandardOutput silence;
		RaceApplication application;
		qb::testing::UseHeadlessDisplay();

		std::thread driver([&] {
			std::mt19937 random(uint32(race + 1));
			for (int32 i = 0; i < kCloses; i++) {
				std::string failure = CloseOnce(race, random);
				if (!failure.empty())
					failures.Add(failure);
			}
			application.Done();
		});
		application.Run();
		driver.join();
		EXPECT_EQ(0, application.CountWindows());
	}
	fprintf(stderr, "[ races ] %d closes, %d failed\n", int(kCloses), int(failures.Count()));
	EXPECT_EQ(0, failures.Count()) << failures.Text();
	EXPECT_EQ(aliveBefore, CountingItem::Alive()) << "items outlived their windows";
	EXPECT_EQ(0, CountingItem::DestroyedTwice());
}

INSTANTIATE_TEST_SUITE_P(Runners, ShutdownRaceTest,
	::testing::Values(kWhileTheTimerRuns, kWhileTheDragRunnerRuns),
	[](const ::testing::TestParamInfo<Race>& info) {
		return info.param == kWhileTheTimerRuns ? "Timer" : "DragRunner";
	});

// The program's own life, many times: CApp makes the window, Run runs, and the
// window's close and the application's quit arrive in either order or at once
// while both runners run; Run returns and the application goes cleanly.
TEST(ProgramShutdownTest, TheApplicationQuittingWhileItsWindowClosesEndsRunCleanly)
{
	const int32 runs = 200;
	const int64 aliveBefore = CountingItem::Alive();
	FailureLog failures;
	std::mt19937 random(7);
	{
		SilencedStandardOutput silence;
		qb::testing::UseHeadlessDisplay();
		for (int32 run = 0; run < runs; run++) {
			CApp* application = new CApp;
			BWindow* window = application->WindowAt(0);
			const uint32 ending = random() % 3;
			const bigtime_t delay = CloseDelay(random);
			std::thread closer([&] {
				DemoWindow demo;
				if (!demo.Attach(window)) {
					failures.Add("the window did not come up");
					application->PostMessage(B_QUIT_REQUESTED);
					return;
				}
				demo.AddBatch<CountingItem>(20);
				demo.PostToTop('timr');
				const BRect list = demo.FrameOf(demo.list);
				qb::testing::MouseDown(window, BPoint(list.left + 20, list.top + 3));
				qb::testing::MouseMove(window, BPoint(list.left + 20, list.bottom + 20));
				snooze(delay);
				if (ending != 1)
					qb::testing::RequestClose(window);
				if (ending != 0)
					application->PostMessage(B_QUIT_REQUESTED);
			});
			application->Run();
			closer.join();
			if (application->CountWindows() != 0) {
				std::ostringstream text;
				text << "run " << run << ": Run returned with " << application->CountWindows()
					<< " windows left";
				failures.Add(text.str());
			}
			delete application;
		}
	}
	fprintf(stderr, "[ races ] %d program runs, %d failed\n", int(runs), int(failures.Count()));
	EXPECT_EQ(0, failures.Count()) << failures.Text();
	EXPECT_EQ(aliveBefore, CountingItem::Alive()) << "items outlived their windows";
	EXPECT_EQ(0, CountingItem::DestroyedTwice());
}

}  // namespace
