// SPDX-License-Identifier: MIT
#include <MessageRunner.h>

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>

using namespace apptest;

namespace {

const uint32 kTick = 'tick';
const uint32 kMarker = 'mark';

class MessageRunnerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		looper = new RecordingLooper(&journal);
		looper->Run();
		target = BMessenger(looper);
	}

	void TearDown() override { QuitLooper(looper); }

	Journal journal;
	RecordingLooper* looper = NULL;
	BMessenger target;
};

// A handler slow enough that a fast runner's copies pile up in its queue.
class SlowCounter : public BLooper {
public:
	SlowCounter() : BLooper("slow counter") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kTick) {
			received++;
			snooze(300);
		}
	}

	std::atomic<int> received{0};
};

int CountThreads()
{
	int count = 0;
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == NULL)
		return -1;
	while (struct dirent* entry = readdir(tasks))
		count += entry->d_name[0] != '.';
	closedir(tasks);
	return count;
}

}

TEST_F(MessageRunnerTest, DeliversItsCountOfCopiesThenStops)
{
	BMessage tick(kTick);
	tick.AddString("text", "runner's own copy");
	BMessageRunner runner(target, &tick, 2000, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	// The runner keeps its own copy of the message.
	tick.ReplaceString("text", "changed after");

	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) == 3; }));
	// Two intervals more: no fourth copy.
	ASSERT_TRUE(LetTicksPass(2000));
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count(kTick), 3u);
	for (const BMessage& message : journal.Messages()) {
		const char* text = NULL;
		if (message.what == kTick && message.FindString("text", &text) == B_OK) {
			EXPECT_STREQ(text, "runner's own copy");
		}
	}
	bigtime_t interval = 0;
	int32 count = -5;
	ASSERT_EQ(runner.GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(interval, 2000);
	EXPECT_EQ(count, 0);
}

TEST_F(MessageRunnerTest, AnUnlimitedRunnerKeepsGoingUntilDeleted)
{
	BMessageRunner* runner = new BMessageRunner(target, BMessage(kTick), 1000, -1);
	ASSERT_EQ(runner->InitCheck(), B_OK);
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= 25; }));
	delete runner;
	ASSERT_TRUE(WaitForLooper(looper));
	size_t afterDelete = journal.Count(kTick);
	ASSERT_TRUE(LetTicksPass(1000));
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count(kTick), afterDelete);
}

// Copies of the runner between the first recorded after index from and the
// first marker after it.
static size_t TicksBeforeMarker(const std::vector<BMessage>& messages, size_t from)
{
	size_t ticks = 0;
	for (size_t i = from; i < messages.size() && messages[i].what != kMarker; i++)
		ticks += messages[i].what == kTick;
	return ticks;
}

// The target falls behind, its thread held up by the test holding its lock
// for fifty intervals. When it catches up it finds the one copy it took
// before it waited and at most one queued, not every tick it missed, and the
// ticks then come at their pace again.
TEST_F(MessageRunnerTest, ALateTargetFindsOneCopyWaitingNotABacklog)
{
	const bigtime_t interval = 2000;
	BMessageRunner runner(target, BMessage(kTick), interval);
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= 2; }));

	ASSERT_TRUE(looper->Lock());
	size_t recorded = journal.Count();
	snooze(50 * interval);
	ASSERT_EQ(looper->PostMessage(kMarker), B_OK);
	looper->Unlock();
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kMarker) == 1; }));
	EXPECT_LE(TicksBeforeMarker(journal.Messages(), recorded), 2u);

	size_t caughtUp = journal.Count(kTick);
	EXPECT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= caughtUp + 5; }));
}

// Ticks that sent nothing because a copy was still waiting do not use up the
// count: a late target still gets every copy asked for, and no more.
TEST_F(MessageRunnerTest, ALateTargetStillGetsTheWholeCount)
{
	const bigtime_t interval = 2000;
	ASSERT_TRUE(looper->Lock());
	BMessageRunner runner(target, BMessage(kTick), interval, 4);
	snooze(20 * interval);
	looper->Unlock();
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) == 4; }));
	ASSERT_TRUE(LetTicksPass(interval));
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count(kTick), 4u);
}

TEST(MessageRunner, NoCopyIsDispatchedOnceTheDestructorReturnsEvenUnderLoad)
{
	SlowCounter* counter = new SlowCounter;
	counter->Run();
	for (int round = 0; round < 10; round++) {
		SCOPED_TRACE(round);
		// Copies come faster than the counter takes them, so some are still
		// queued when the runner goes.
		BMessageRunner* runner = new BMessageRunner(BMessenger(counter), BMessage(kTick), 100);
		int start = counter->received;
		ASSERT_TRUE(WaitFor([&]() { return counter->received >= start + 20; }));
		delete runner;
		int atDelete = counter->received;
		// The copies still queued are dropped, not dispatched.
		ASSERT_TRUE(WaitForLooper(counter));
		EXPECT_EQ(counter->received, atDelete);
	}
	QuitLooper(counter);
}

TEST(MessageRunner, ARunnerDeletedByItsOwnTargetStopsWithoutDeadlock)
{
	class SelfStopping : public BLooper {
	public:
		SelfStopping() : BLooper("self stopping") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what != kTick)
				return;
			if (++received == 3) {
				delete runner;
				runner = NULL;
				stopped = true;
			}
		}
		BMessageRunner* runner = NULL;
		std::atomic<int> received{0};
		std::atomic<bool> stopped{false};
	};
	SelfStopping* looper = new SelfStopping;
	ASSERT_TRUE(looper->Lock());
	looper->Run();
	looper->runner = new BMessageRunner(BMessenger(looper), BMessage(kTick), 200);
	looper->Unlock();

	ASSERT_TRUE(WaitFor([&]() { return looper->stopped.load(); }));
	ASSERT_TRUE(LetTicksPass(200));
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(looper->received, 3);
	QuitLooper(looper);
}

TEST_F(MessageRunnerTest, BadArgumentsAreReportedAndNothingIsSent)
{
	BMessage tick(kTick);
	struct Case {
		const char* what;
		BMessenger target;
		const BMessage* message;
		bigtime_t interval;
		int32 count;
	} const cases[] = {
		{"zero interval", target, &tick, 0, -1},
		{"negative interval", target, &tick, -5, -1},
		{"zero count", target, &tick, 1000, 0},
		{"no message", target, NULL, 1000, -1},
		{"invalid target", BMessenger(), &tick, 1000, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BMessageRunner runner(c.target, c.message, c.interval, c.count);
		EXPECT_EQ(runner.InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(runner.SetInterval(1000), B_BAD_VALUE);
		EXPECT_EQ(runner.SetCount(5), B_BAD_VALUE);
		bigtime_t interval = 77;
		EXPECT_EQ(runner.GetInfo(&interval, NULL), B_BAD_VALUE);
		EXPECT_EQ(interval, 77);
	}
	ASSERT_TRUE(LetTicksPass(1000));
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count(kTick), 0u);
}

TEST_F(MessageRunnerTest, SetCountAndSetIntervalChangeTheSchedule)
{
	BMessageRunner runner(target, BMessage(kTick), 500);
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= 2; }));

	// A count of 0 stops it at once; what it sent before still arrives.
	ASSERT_EQ(runner.SetCount(0), B_OK);
	ASSERT_TRUE(WaitForLooper(looper));
	size_t stoppedAt = journal.Count(kTick);
	ASSERT_TRUE(LetTicksPass(500));
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count(kTick), stoppedAt);

	// A new count sends exactly that many more.
	ASSERT_EQ(runner.SetCount(2), B_OK);
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= stoppedAt + 2; }));
	ASSERT_TRUE(LetTicksPass(500));
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count(kTick), stoppedAt + 2);

	EXPECT_EQ(runner.SetInterval(0), B_BAD_VALUE);
	ASSERT_EQ(runner.SetInterval(700), B_OK);
	ASSERT_EQ(runner.SetCount(-1), B_OK);
	bigtime_t interval = 0;
	int32 count = 0;
	ASSERT_EQ(runner.GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(interval, 700);
	EXPECT_EQ(count, -1);
	size_t resumedFrom = journal.Count(kTick);
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= resumedFrom + 3; }));
}

TEST(MessageRunner, ATargetThatGoesAwayIsSafe)
{
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	looper->Run();
	BMessageRunner runner(BMessenger(looper), BMessage(kTick), 500);
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= 2; }));
	QuitLooper(looper);
	// Copies for a looper that is gone are refused, not delivered.
	ASSERT_TRUE(LetTicksPass(500));
	EXPECT_EQ(runner.InitCheck(), B_OK);
}

TEST(MessageRunner, OneTimerThreadServesEveryRunner)
{
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	looper->Run();
	int before = CountThreads();
	ASSERT_GT(before, 0);
	std::vector<BMessageRunner*> runners;
	for (int i = 0; i < 50; i++)
		runners.push_back(new BMessageRunner(BMessenger(looper), BMessage(kTick), 1000 + i));
	ASSERT_TRUE(WaitFor([&]() { return journal.Count(kTick) >= 200; }));
	// The first runner may have started the timer thread; nothing more.
	EXPECT_LE(CountThreads(), before + 1);
	for (BMessageRunner* runner : runners)
		delete runner;
	QuitLooper(looper);
}
