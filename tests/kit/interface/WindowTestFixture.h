// What the view and window tests share: an application on the headless
// display, windows that are shown and waited for, and a view that records its
// hooks and paints through a function.
#ifndef QB_TESTS_WINDOW_TEST_FIXTURE_H
#define QB_TESTS_WINDOW_TEST_FIXTURE_H

#include <Application.h>
#include <KitTesting.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace windowtest {

inline uint32 Pack(rgb_color color)
{
	return 0xff000000u | ((uint32)color.red << 16) | ((uint32)color.green << 8) | color.blue;
}

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kGrey = {128, 128, 128, 255};

// Records what the kit calls; paints with `painter` inside Draw when set.
class ProbeView : public BView {
public:
	ProbeView(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW)
		: BView(frame, name, resizingMode, flags)
	{
	}

	void Draw(BRect updateRect) override
	{
		draws.push_back(updateRect);
		if (painter)
			painter(this, updateRect);
	}

	std::function<void(BView*, BRect)> painter;
	std::vector<BRect> draws;
};

class HeadlessTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		qb::testing::UseHeadlessDisplay();
		fApplication = new BApplication("application/x-vnd.quellbrook-interface-test");
	}

	void TearDown() override
	{
		// The application quits the windows still open.
		delete fApplication;
	}

	// Shown and idle; frame (100, 100) to (100 + width, 100 + height).
	BWindow* ShowWindow(float width = 199, float height = 99, BView* content = NULL)
	{
		BWindow* window = new BWindow(BRect(100, 100, 100 + width, 100 + height), "test window",
			B_DOCUMENT_WINDOW, 0);
		if (content != NULL)
			window->AddChild(content);
		window->Show();
		EXPECT_TRUE(qb::testing::WaitForIdle(window));
		return window;
	}

	static uint32 PixelOf(BWindow* window, int32 x, int32 y)
	{
		return Pack(qb::testing::PixelAt(window, x, y));
	}

	// Closes the window from the test's thread; it is gone afterwards.
	static void QuitWindow(BWindow* window)
	{
		ASSERT_TRUE(window->Lock());
		window->Quit();
	}

	// Runs fn with the window locked, as its own thread would.
	template <typename Fn>
	static void Locked(BWindow* window, Fn fn)
	{
		ASSERT_TRUE(window->Lock());
		fn();
		window->Unlock();
	}

private:
	BApplication* fApplication = NULL;
};

}  // namespace windowtest

#endif
