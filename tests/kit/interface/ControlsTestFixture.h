// SPDX-License-Identifier: MIT
// A headless window with a panel-coloured top view for the control and
// scrolling tests, and a window that records the messages controls send it.
#ifndef QB_TESTS_CONTROLS_TEST_FIXTURE_H
#define QB_TESTS_CONTROLS_TEST_FIXTURE_H

#include <InterfaceDefs.h>
#include <KitTesting.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "TestSupport.h"

#include <algorithm>
#include <vector>

using qbtest::ScopedLock;

// What the tests' controls send.
const uint32 kTestCommand = 'ctst';

class RecordingWindow : public BWindow {
public:
	explicit RecordingWindow(BRect frame)
		: BWindow(frame, "controls under test", B_TITLED_WINDOW, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (std::find(recorded.begin(), recorded.end(), message->what) != recorded.end())
			received.push_back(*message);
		else
			BWindow::MessageReceived(message);
	}

	// The codes recorded; set before the window is shown.
	std::vector<uint32> recorded{kTestCommand};
	// Read and cleared with the window locked.
	std::vector<BMessage> received;
};

class ControlsTest : public qbtest::HeadlessTest {
protected:
	void SetUp() override
	{
		qbtest::HeadlessTest::SetUp();
		fWindow = new RecordingWindow(BRect(100, 100, 399, 249));
		fTop = new BView(fWindow->Bounds(), "top", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fTop->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		fWindow->AddChild(fTop);
	}

	void ShowAndWait() { qbtest::Show(fWindow); }

	void Idle() { ASSERT_TRUE(qb::testing::WaitForIdle(fWindow)); }

	// A point of a view in window coordinates, where input is injected.
	BPoint InWindow(BView* view, BPoint point)
	{
		ScopedLock lock(fWindow);
		return fWindow->ConvertFromScreen(view->ConvertToScreen(point));
	}

	BPoint CenterInWindow(BView* view)
	{
		BRect bounds;
		{
			ScopedLock lock(fWindow);
			bounds = view->Bounds();
		}
		return InWindow(view, BPoint((bounds.left + bounds.right) / 2,
			(bounds.top + bounds.bottom) / 2));
	}

	void Click(BPoint where)
	{
		qb::testing::MouseDown(fWindow, where);
		qb::testing::MouseUp(fWindow, where);
		Idle();
	}

	std::vector<BMessage> TakeReceived()
	{
		ScopedLock lock(fWindow);
		std::vector<BMessage> received;
		received.swap(fWindow->received);
		return received;
	}

	// Pixels of the view's bounds that have exactly this colour.
	int32 CountPixels(BView* view, rgb_color color)
	{
		BRect area;
		{
			ScopedLock lock(fWindow);
			area = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		}
		qb::testing::Snapshot snapshot = qb::testing::Capture(fWindow, area);
		const uint32 wanted = qbtest::Pixel(color);
		int32 count = 0;
		for (uint32 pixel : snapshot.pixels)
			count += pixel == wanted;
		return count;
	}

	RecordingWindow* fWindow = nullptr;
	BView* fTop = nullptr;
};

#endif
