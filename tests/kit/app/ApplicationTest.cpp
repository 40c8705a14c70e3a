// SPDX-License-Identifier: MIT
#include <Application.h>

#include <AppDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Window.h>

#include <KitTesting.h>

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace apptest;

namespace {

const char* kSignature = "application/x-vnd.quellbrook-test";

// Records what its loop saw, in order.
class RecordingApp : public BApplication {
public:
	RecordingApp() : BApplication(kSignature) {}

	void ReadyToRun() override { Record("ready"); }
	void MessageReceived(BMessage* message) override
	{
		char code[5] = {(char)(message->what >> 24), (char)(message->what >> 16),
			(char)(message->what >> 8), (char)message->what, 0};
		Record(code);
	}
	bool QuitRequested() override
	{
		Record("quit?");
		return ++quitRequests >= quitRequestsNeeded;
	}

	std::vector<std::string> Seen()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return seen;
	}

	int quitRequestsNeeded = 1;
	std::atomic<int> quitRequests{0};

private:
	void Record(const char* what)
	{
		std::lock_guard<std::mutex> lock(mutex);
		seen.push_back(what);
	}

	std::mutex mutex;
	std::vector<std::string> seen;
};

// Tells when it is destroyed and on which thread.
class ProbeWindow : public BWindow {
public:
	explicit ProbeWindow(std::atomic<int>* destroyed)
		: BWindow(BRect(10, 10, 109, 109), "probe", B_TITLED_WINDOW, 0),
		  fDestroyed(destroyed) {}
	~ProbeWindow() override { (*fDestroyed)++; }

private:
	std::atomic<int>* fDestroyed;
};

bool ThreadExists(thread_id thread)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/self/task/%d", (int)thread);
	return access(path, F_OK) == 0;
}

}

TEST(Application, RunDispatchesReadyToRunFirstAndReturnsAfterAQuitRequest)
{
	RecordingApp app;
	EXPECT_EQ(be_app, &app);
	EXPECT_EQ(app.InitCheck(), B_OK);
	ASSERT_EQ(app.PostMessage('one '), B_OK);
	ASSERT_EQ(be_app_messenger.SendMessage('two '), B_OK);

	std::thread sender([&]() {
		ASSERT_TRUE(WaitFor([&]() { return app.Seen().size() >= 3; }));
		be_app_messenger.SendMessage('thr ');
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	thread_id ran = app.Run();
	sender.join();

	EXPECT_EQ(ran, find_thread(NULL));
	std::vector<std::string> expected = {"ready", "one ", "two ", "thr ", "quit?"};
	EXPECT_EQ(app.Seen(), expected);
	// The loop is over: nothing more is taken.
	EXPECT_EQ(be_app_messenger.SendMessage('late'), B_BAD_PORT_ID);
}

TEST(Application, RunGoesOnWhileQuitRequestedRefuses)
{
	RecordingApp app;
	app.quitRequestsNeeded = 2;
	std::thread sender([&]() {
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(WaitFor([&]() { return app.quitRequests == 1; }));
		be_app_messenger.SendMessage('more');
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	sender.join();
	std::vector<std::string> expected = {"ready", "quit?", "more", "quit?"};
	EXPECT_EQ(app.Seen(), expected);
}

TEST(Application, PulseComesAtTheRateSetWhileRunning)
{
	class PulsingApp : public BApplication {
	public:
		PulsingApp() : BApplication(kSignature) {}
		void Pulse() override
		{
			if (++pulses == 5)
				PostMessage(B_QUIT_REQUESTED);
		}
		int pulses = 0;
	} app;
	app.SetPulseRate(1000);
	app.Run();
	EXPECT_GE(app.pulses, 5);
}

TEST(Application, TheSignatureMustBeAnApplicationType)
{
	struct Case {
		const char* signature;
		status_t expected;
	} const cases[] = {
		{"application/x-vnd.Harrowmont-Quellbrook", B_OK},
		{"Application/x-vnd.mixed-case", B_OK},
		{"text/plain", B_BAD_VALUE},
		{"application/", B_BAD_VALUE},
		{NULL, B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.signature != NULL ? c.signature : "NULL");
		status_t error = 1;
		BApplication* app = new BApplication(c.signature, &error);
		EXPECT_EQ(error, c.expected);
		EXPECT_EQ(app->InitCheck(), c.expected);
		delete app;
		EXPECT_EQ(be_app, nullptr);
		EXPECT_FALSE(be_app_messenger.IsValid());
	}
}

// The death tests run in a fresh process: a fork would not have the kit's
// threads that earlier tests in this process started.
TEST(ApplicationDeathTest, ASecondApplicationIsRefused)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	BApplication app(kSignature);
	EXPECT_DEATH(new BApplication(kSignature), "already exists");
}

TEST(Application, QuittingClosesEveryWindowAndWaitsForTheirThreads)
{
	qb::testing::UseHeadlessDisplay();
	RecordingApp app;
	std::atomic<int> destroyed(0);

	ProbeWindow* shown = new ProbeWindow(&destroyed);
	shown->Show();
	ProbeWindow* hidden = new ProbeWindow(&destroyed);
	ProbeWindow* closing = new ProbeWindow(&destroyed);
	closing->Show();
	ASSERT_EQ(app.CountWindows(), 3);
	EXPECT_EQ(app.WindowAt(0), shown);
	EXPECT_EQ(app.WindowAt(2), closing);
	EXPECT_EQ(app.WindowAt(3), nullptr);
	thread_id shownThread = shown->Thread();
	thread_id closingThread = closing->Thread();
	ASSERT_TRUE(ThreadExists(shownThread));
	(void)hidden;

	std::thread sender([&]() {
		// One window closes itself just as the application quits.
		BMessenger(closing).SendMessage(B_QUIT_REQUESTED);
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	sender.join();

	EXPECT_EQ(destroyed, 3);
	EXPECT_EQ(app.CountWindows(), 0);
	// Ended, not left blocked; the kernel may take a moment to reap them.
	EXPECT_TRUE(WaitFor([&]() { return !ThreadExists(shownThread); }));
	EXPECT_TRUE(WaitFor([&]() { return !ThreadExists(closingThread); }));
}

TEST(Application, AnApplicationThatNeverRanClosesItsWindowsWhenDeleted)
{
	qb::testing::UseHeadlessDisplay();
	BApplication* app = new BApplication(kSignature);
	std::atomic<int> destroyed(0);
	ProbeWindow* window = new ProbeWindow(&destroyed);
	window->Show();
	new ProbeWindow(&destroyed);
	thread_id thread = window->Thread();
	ASSERT_TRUE(qb::testing::WaitForIdle(window));

	delete app;
	EXPECT_EQ(destroyed, 2);
	EXPECT_TRUE(WaitFor([&]() { return !ThreadExists(thread); }));
}

TEST(ApplicationDeathTest, AProgramWithWindowsAndTimersExitsCleanly)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT({
		qb::testing::UseHeadlessDisplay();
		BApplication* app = new BApplication(kSignature);
		std::atomic<int> destroyed(0);
		ProbeWindow* window = new ProbeWindow(&destroyed);
		window->Show();
		BMessageRunner ticking(BMessenger(window), BMessage('tick'), 1000);
		BMessageRunner quitting(be_app_messenger, BMessage(B_QUIT_REQUESTED), 20000, 1);
		app->Run();
		delete app;
		exit(destroyed == 1 ? 0 : 2);
	}, ::testing::ExitedWithCode(0), "");
}

// A program started with descriptors 0 to 2 closed finds them open on
// /dev/null before main, so nothing it opens takes their place and receives
// its output. The program here is a copy of this test binary, which runs this
// test again with the three closed and reports through its exit status.
TEST(ApplicationStart, ClosedStandardDescriptorsAreOpenOnDevNullBeforeMain)
{
	static const char kStartedClosed[] = "QB_TEST_STARTED_WITH_DESCRIPTORS_CLOSED";
	if (getenv(kStartedClosed) != NULL) {
		int wrong = 0;
		for (int fd = 0; fd <= 2; fd++) {
			char path[64];
			char target[64] = {0};
			snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
			if (readlink(path, target, sizeof(target) - 1) < 0 || strcmp(target, "/dev/null") != 0)
				wrong |= 1 << fd;
		}
		int opened = open("/dev/null", O_RDONLY);
		if (opened <= 2)
			wrong |= 8;
		_exit(wrong);
	}

	// Everything the copy needs is made before fork: the child of a threaded
	// process may only close and exec.
	std::string filter = std::string("--gtest_filter=")
		+ ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "."
		+ ::testing::UnitTest::GetInstance()->current_test_info()->name();
	std::string mark = std::string(kStartedClosed) + "=1";
	char self[] = "/proc/self/exe";
	char* argv[] = {self, &filter[0], NULL};
	std::vector<char*> envp;
	for (char** entry = environ; *entry != NULL; entry++)
		envp.push_back(*entry);
	envp.push_back(&mark[0]);
	envp.push_back(NULL);

	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		close(0);
		close(1);
		close(2);
		execve(self, argv, envp.data());
		_exit(127);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	// Bits 0 to 2: that descriptor was not on /dev/null; bit 3: a new file took one of them.
	EXPECT_EQ(WEXITSTATUS(status), 0);
}
