// SPDX-License-Identifier: MIT
// Which display a window gets: headless when QB_DISPLAY asks for it, SDL2
// otherwise, and with no display at all a clear message and status 1.
#include <AppDefs.h>
#include <Application.h>
#include <KitTesting.h>
#include <Message.h>
#include <MessageRunner.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

// Runs an application with one window to its end, then leaves the process.
[[noreturn]] void RunOneWindow()
{
	BApplication application("application/x-vnd.quellbrook-display-selection");
	BWindow* window = new BWindow(BRect(10, 10, 109, 59), "selection", B_TITLED_WINDOW, 0);
	window->AddChild(new BView(window->Bounds(), "content", B_FOLLOW_ALL, B_WILL_DRAW));
	window->Show();
	if (!qb::testing::WaitForIdle(window))
		exit(2);
	// Quits once the loop, and with it the display's pump, has run a while.
	BMessage quit(B_QUIT_REQUESTED);
	BMessageRunner quitter(BMessenger(&application), &quit, 100000, 1);
	application.Run();
	exit(0);
}

void WithoutAnyDisplay()
{
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	unsetenv("SDL_VIDEODRIVER");
}

TEST(DisplaySelectionDeathTest, QbDisplayHeadlessRunsWithoutAnyScreen)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			WithoutAnyDisplay();
			setenv("QB_DISPLAY", "headless", 1);
			RunOneWindow();
		},
		::testing::ExitedWithCode(0), "");
}

TEST(DisplaySelectionDeathTest, WithoutADisplayTheProgramSaysSoAndExitsWithStatusOne)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			WithoutAnyDisplay();
			unsetenv("QB_DISPLAY");
			RunOneWindow();
		},
		::testing::ExitedWithCode(1),
		"no display available: set DISPLAY, or QB_DISPLAY=headless for a headless run");
}

}  // namespace
