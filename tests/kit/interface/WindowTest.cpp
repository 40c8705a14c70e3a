// SPDX-License-Identifier: MIT
// Windows: their thread, closing through QuitRequested, activation, pulses,
// and what happens to events once a window has closed.
#include "WindowTestFixture.h"

#include <AppDefs.h>
#include <OS.h>

#include <atomic>
#include <fstream>
#include <string>

using namespace windowtest;

namespace {

// The counters and the answer are atomic because the test touches them while the window's thread
// runs. The vector is not, so it is read under the window's lock.
class RefusingWindow : public BWindow {
public:
	RefusingWindow()
		: BWindow(BRect(100, 100, 299, 199), "refusing", B_TITLED_WINDOW, 0)
	{
	}

	bool QuitRequested() override
	{
		asked++;
		askedOn = find_thread(NULL);
		return agree;
	}

	void WindowActivated(bool active) override { activations.push_back(active); }

	std::atomic<int> asked{0};
	std::atomic<thread_id> askedOn{-1};
	std::atomic<bool> agree{false};
	std::vector<bool> activations;
};

class ActivationView : public BView {
public:
	explicit ActivationView(const char* name, uint32 flags = 0)
		: BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, flags)
	{
	}

	void WindowActivated(bool active) override { activations.push_back(active); }
	void Pulse() override { pulses++; }

	std::vector<bool> activations;
	// Atomic so that a test can poll it without holding the window's lock, which would keep the
	// pulses from being delivered.
	std::atomic<int> pulses{0};
};

class WindowTest : public HeadlessTest {};

TEST_F(WindowTest, TheFirstShowStartsTheWindowsThreadWhereTheHooksRun)
{
	BWindow* window = new BWindow(BRect(10, 20, 209, 119), "thread", B_TITLED_WINDOW, 0);
	EXPECT_TRUE(window->IsHidden());
	EXPECT_EQ(window->Frame(), BRect(10, 20, 209, 119));
	// The bounds start at zero and keep the frame's size: 209 - 10 = 199 and 119 - 20 = 99.
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 199, 99));
	EXPECT_STREQ(window->Title(), "thread");
	window->Show();
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	ScopedLock lock(window);
	EXPECT_FALSE(window->IsHidden());
	EXPECT_GE(window->Thread(), 0);
	// The window runs on a thread of its own, not on the one that called Show.
	EXPECT_NE(window->Thread(), find_thread(NULL));
	window->SetTitle("renamed");
	EXPECT_STREQ(window->Title(), "renamed");
	window->Hide();
	EXPECT_TRUE(window->IsHidden());
	window->Show();
	EXPECT_FALSE(window->IsHidden());
}

namespace {

// What tools listing the process's threads show for one of them.
std::string ThreadName(thread_id thread)
{
	// Linux keeps the name in this file while the thread lives. If it can't be opened, the result
	// is an empty string.
	std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
	std::string name;
	std::getline(comm, name);
	return name;
}

}  // namespace

TEST_F(WindowTest, AWindowsThreadIsNamedAfterItsTitleAsFarAsTheSystemKeeps)
{
	// Linux keeps 15 bytes of a thread's name. The prefix "w>" takes two and leaves 13: "a long
	// title," fits exactly, while of two-byte letters six fit and a seventh would need 14.
	const struct {
		const char* title;
		const char* name;
	} cases[] = {
		{"thread", "w>thread"},
		{"", "w>"},
		{"a long title, past fifteen bytes", "w>a long title,"},
		// Two-byte letters: the one the cut would split goes whole.
		{"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4",
			"w>\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"},
	};
	for (const auto& c : cases) {
		BWindow* window = new BWindow(BRect(10, 20, 209, 119), c.title, B_TITLED_WINDOW, 0);
		window->Show();
		ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
		// Quit must be called with the window locked, and it takes the lock and the window with
		// it. So there is no Unlock, and the pointer isn't used afterwards.
		window->Lock();
		EXPECT_EQ(ThreadName(window->Thread()), c.name) << c.title;
		window->Quit();
	}
}

TEST_F(WindowTest, ACloseRequestAsksQuitRequestedOnTheWindowsThreadAndClosesOnlyOnYes)
{
	RefusingWindow* window = new RefusingWindow;
	window->Show();
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	// Kept in a variable, as the thread is compared after the close request.
	thread_id windowThread = window->Thread();

	qb::testing::RequestClose(window);
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	// Refused: the hook ran once, and the idle wait above still succeeded, so the window lives on.
	EXPECT_EQ(window->asked, 1);
	EXPECT_EQ(window->askedOn, windowThread);

	window->agree = true;
	qb::testing::RequestClose(window);
	// Idle waits succeed until the window has closed.
	ASSERT_TRUE(WaitFor([&] { return !qb::testing::WaitForIdle(window, 10000); }));
	// Gone: waits fail at once and events are dropped.
	EXPECT_FALSE(qb::testing::WaitForIdle(window));
	// The test no longer touches the window itself from here; the pointer is just handed to the
	// helpers.
	qb::testing::MouseDown(window, BPoint(5, 5));
	qb::testing::KeyDown(window, "x");
	qb::testing::ResizeWindow(window, 10, 10);
	qb::testing::RequestClose(window);
	// A capture of a closed window has no width, and a pixel of it has zero alpha.
	EXPECT_EQ(qb::testing::Capture(window).width, 0);
	EXPECT_EQ(qb::testing::PixelAt(window, 0, 0).alpha, 0);
}

TEST_F(WindowTest, ActivationReachesTheWindowAndEveryView)
{
	RefusingWindow* window = new RefusingWindow;
	ActivationView* outer = new ActivationView("outer");
	ActivationView* inner = new ActivationView("inner");
	outer->AddChild(inner);
	window->AddChild(outer);
	window->Show();
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	// Shown, it became the active window, as with a window manager.
	{
		ScopedLock lock(window);
		EXPECT_TRUE(window->IsActive());
	}

	qb::testing::SetWindowActive(window, false);
	// The repeated call changes nothing and must not reach the hooks.
	qb::testing::SetWindowActive(window, false);
	qb::testing::SetWindowActive(window, true);
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	{
		ScopedLock lock(window);
		// The first true comes from Show, the other two from the calls above. Three entries, not
		// four, show that the repeat was dropped.
		EXPECT_EQ(window->activations, (std::vector<bool>{true, false, true}));
		EXPECT_EQ(outer->activations, (std::vector<bool>{true, false, true}));
		EXPECT_EQ(inner->activations, (std::vector<bool>{true, false, true}));
		EXPECT_TRUE(window->IsActive());
	}

	// Showing another window takes the activation away.
	BWindow* other = ShowWindow();
	// The loss of activation is handled on the first window's own thread, so the test waits for
	// that window, not for the new one.
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	{
		ScopedLock lock(window);
		EXPECT_FALSE(window->IsActive());
	}
	ScopedLock lock(other);
	EXPECT_TRUE(other->IsActive());
}

TEST_F(WindowTest, ViewsThatNeedPulsesGetThemAtTheWindowsRate)
{
	ActivationView* pulsing = new ActivationView("pulsing", B_PULSE_NEEDED);
	ActivationView* quiet = new ActivationView("quiet");
	BView* top = new BView(BRect(0, 0, 99, 99), "top", B_FOLLOW_NONE, 0);
	top->AddChild(pulsing);
	top->AddChild(quiet);
	BWindow* window = ShowWindow(99, 99, top);
	{
		ScopedLock lock(window);
		// The rate is in microseconds: half a second by default, then 5000, which is five
		// milliseconds, to keep the test short.
		EXPECT_EQ(window->PulseRate(), 500000);
		window->SetPulseRate(5000);
		EXPECT_EQ(window->PulseRate(), 5000);
	}
	EXPECT_TRUE(WaitFor([&] { return pulsing->pulses >= 3; }));
	// Both views sit in the same window, so the flag alone decides who gets pulses.
	EXPECT_EQ(quiet->pulses, 0);
	{
		ScopedLock lock(window);
		// A rate of zero turns the pulses off.
		window->SetPulseRate(0);
	}
	// A pulse may already be on its way when the rate changes. It must arrive before the count is
	// taken, or it would look like a new one.
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	int stopped = pulsing->pulses;
	// Pulses still coming at the old rate would have been sent meanwhile.
	ASSERT_TRUE(LetTicksPass(5000));
	ASSERT_TRUE(qb::testing::WaitForIdle(window, qbtest::kPatience));
	EXPECT_EQ(pulsing->pulses, stopped);
}

TEST_F(WindowTest, MovingTheWindowMovesItsScreenCoordinates)
{
	BWindow* window = ShowWindow();
	ScopedLock lock(window);
	window->MoveTo(300, 200);
	// Moving keeps the size: 300 + 199 = 499 and 200 + 99 = 299.
	EXPECT_EQ(window->Frame(), BRect(300, 200, 499, 299));
	window->MoveBy(-10, 5);
	// The corner is now at (290, 205), so (1, 1) lies at (291, 206). Both checks run under the
	// same lock, so the move counts at once.
	EXPECT_EQ(window->ConvertToScreen(BPoint(1, 1)), BPoint(291, 206));
	EXPECT_EQ(window->ConvertFromScreen(BRect(291, 206, 300, 210)), BRect(1, 1, 10, 5));
}

}  // namespace
