// SPDX-License-Identifier: MIT
#include <Application.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/MainThreadPump.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace apptest;

namespace {

const char* kSignature = "application/x-vnd.quellbrook-test";

// Stands in for a display backend. It ignores the timeout and blocks until
// woken, so a post that failed to wake it would hang the test.
class FakePump : public qb::MainThreadPump {
public:
	void PumpEvents(bigtime_t timeout) override
	{
		std::unique_lock<std::mutex> lock(fMutex);
		pumpThread = find_thread(NULL);
		calls++;
		inside = true;
		std::function<void()> event;
		event.swap(fEvent);
		if (event) {
			lock.unlock();
			event();
			lock.lock();
		}
		fWoken.wait(lock, [this]() { return fWake; });
		fWake = false;
		inside = false;
	}

	void Wake() override
	{
		{
			std::lock_guard<std::mutex> lock(fMutex);
			fWake = true;
			wakes++;
		}
		fWoken.notify_all();
	}

	// Runs event on the pumping thread, as a display event would be handled.
	void Inject(std::function<void()> event)
	{
		{
			std::lock_guard<std::mutex> lock(fMutex);
			fEvent = std::move(event);
		}
		Wake();
	}

	std::atomic<int> calls{0};
	std::atomic<int> wakes{0};
	std::atomic<bool> inside{false};
	std::atomic<thread_id> pumpThread{-1};

private:
	std::mutex fMutex;
	std::condition_variable fWoken;
	bool fWake = false;
	std::function<void()> fEvent;
};

class CountingApp : public BApplication {
public:
	CountingApp() : BApplication(kSignature) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ping')
			pings++;
		else if (message->what == 'evnt')
			events++;
	}
	std::atomic<int> pings{0};
	std::atomic<int> events{0};
};

}

TEST(MainThreadPump, RunPumpsBetweenMessagesAndEveryPostWakesThePump)
{
	CountingApp app;
	FakePump pump;
	qb::SetMainThreadPump(&pump);

	std::thread sender([&]() {
		for (int i = 0; i < 50; i++) {
			be_app_messenger.SendMessage('ping');
			snooze(200);
		}
		ASSERT_TRUE(WaitFor([&]() { return app.pings == 50; }));
		// A display event handled on the pump's thread posts to the application.
		pump.Inject([]() { be_app->PostMessage('evnt'); });
		ASSERT_TRUE(WaitFor([&]() { return app.events == 1; }));
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	sender.join();

	EXPECT_EQ(app.pings, 50);
	EXPECT_GT(pump.calls, 1);
	EXPECT_EQ(pump.pumpThread, find_thread(NULL));
	qb::SetMainThreadPump(NULL);
}

TEST(MainThreadPump, APumpInstalledWhileRunIsWaitingIsUsed)
{
	CountingApp app;
	FakePump pump;
	std::thread installer([&]() {
		// Run is by now blocked on its queue, with no pump to call.
		snooze(10000);
		qb::SetMainThreadPump(&pump);
		ASSERT_TRUE(WaitFor([&]() { return pump.calls > 0; }));
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	installer.join();
	EXPECT_GT(pump.calls, 0);
	qb::SetMainThreadPump(NULL);
}

TEST(MainThreadPump, UninstallingWaitsForTheRunningPumpEvents)
{
	CountingApp app;
	FakePump pump;
	qb::SetMainThreadPump(&pump);
	EXPECT_EQ(qb::CurrentMainThreadPump(), &pump);

	bool insideWhenUninstalled = true;
	std::thread uninstaller([&]() {
		ASSERT_TRUE(WaitFor([&]() { return pump.inside.load(); }));
		qb::SetMainThreadPump(NULL);
		insideWhenUninstalled = pump.inside;
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	uninstaller.join();
	EXPECT_FALSE(insideWhenUninstalled);
	EXPECT_EQ(qb::CurrentMainThreadPump(), nullptr);
}
