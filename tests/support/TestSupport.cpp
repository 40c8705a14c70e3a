// SPDX-License-Identifier: MIT
#include "TestSupport.h"

#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include "render/Pixel.h"

#include <atomic>
#include <sstream>

namespace qbtest {

namespace {

// Supplies waiting, locking and picture comparison for tests that run beside live loopers. The
// looper waits attach a temporary counting handler and poll its atomic count from the calling
// thread, so no lock is held while waiting. Picture checks do hold the window's lock, so that
// nothing else draws between the two captures. The fixture creates the application before a test
// shows windows and deletes it afterwards.
const uint32 kCounted = 'qbct';

// A handler attached to a looper for a scope; counts the messages aimed at it.
class AttachedCounter : public BHandler {
public:
	// Members initialize in declaration order, attached before fLooper, so the lock is taken
	// through the parameter. When it succeeds it stays held until the handler has been added.
	explicit AttachedCounter(BLooper* looper)
		: BHandler("test support counter"),
		  attached(looper->Lock()),
		  fLooper(looper)
	{
		if (attached) {
			fLooper->AddHandler(this);
			fLooper->Unlock();
		}
	}

	~AttachedCounter() override
	{
		// Locks anew, since the looper may have gone meanwhile; the handler must leave a live
		// looper before its memory does.
		if (attached && fLooper->Lock()) {
			fLooper->RemoveHandler(this);
			fLooper->Unlock();
		}
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kCounted)
			count++;
		else
			BHandler::MessageReceived(message);
	}

	const bool attached;
	std::atomic<int32> count{0};

private:
	BLooper* fLooper;
};

}  // namespace

bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout)
{
	const bigtime_t deadline = system_time() + timeout;
	for (;;) {
		// Checked before the deadline, so even a zero timeout tests the condition once.
		if (condition())
			return true;
		if (system_time() >= deadline)
			return false;
		snooze(500);
	}
}

bool WaitForLooper(BLooper* looper)
{
	AttachedCounter marker(looper);
	// The looper takes messages in posting order, so once the marker is counted, those posted
	// earlier have been dispatched.
	return marker.attached && looper->PostMessage(kCounted, &marker) == B_OK
		&& WaitFor([&] { return marker.count > 0; });
}

bool LetTicksPass(bigtime_t interval, int32 ticks)
{
	BLooper* witness = new BLooper("test support ticks");
	witness->Run();
	bool passed;
	{
		// This scope ends the runner first, then detaches the counter, both before the witness
		// quits.
		AttachedCounter counter(witness);
		BMessageRunner runner(BMessenger(&counter), BMessage(kCounted), interval, ticks);
		passed = runner.InitCheck() == B_OK && WaitFor([&] { return counter.count >= ticks; });
	}
	// Quit needs the lock and deletes the looper itself, so neither Unlock nor delete follows.
	if (witness->Lock())
		witness->Quit();
	return passed;
}

ScopedLock::ScopedLock(BLooper* looper)
	: fLooper(looper),
	  fLocked(looper->Lock())
{
	// A failed expectation doesn't stop the test; fLocked keeps the destructor from releasing a
	// lock never obtained.
	EXPECT_TRUE(fLocked) << "the looper is gone";
}

ScopedLock::~ScopedLock()
{
	if (fLocked)
		fLooper->Unlock();
}

uint32 Pixel(rgb_color color)
{
	return qb::render::OpaquePixel(color);
}

std::string FirstDifference(const qb::testing::Snapshot& actual,
	const qb::testing::Snapshot& expected)
{
	// Sizes come first because the loops index both pictures by actual's dimensions.
	if (actual.width != expected.width || actual.height != expected.height) {
		std::ostringstream sizes;
		sizes << "the sizes differ: " << actual.width << " x " << actual.height << ", expected "
			<< expected.width << " x " << expected.height;
		return sizes.str();
	}
	for (int32 y = 0; y < actual.height; y++) {
		for (int32 x = 0; x < actual.width; x++) {
			if (actual.At(x, y) != expected.At(x, y)) {
				std::ostringstream where;
				where << "pixel " << x << ", " << y << ": " << std::hex << actual.At(x, y)
					<< ", expected " << expected.At(x, y);
				return where.str();
			}
		}
	}
	return std::string();
}

std::string DifferenceFromRepaint(BWindow* window, BView* view)
{
	ScopedLock lock(window);
	// Otherwise drawing still pending would show up as a difference.
	window->UpdateIfNeeded();
	const BRect area = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()))
		& window->Bounds();
	if (!area.IsValid())
		return std::string();
	const qb::testing::Snapshot shown = qb::testing::Capture(window, area);
	view->Invalidate();
	window->UpdateIfNeeded();
	const std::string difference = FirstDifference(shown, qb::testing::Capture(window, area));
	if (difference.empty())
		return difference;
	return "the view's visible part against a repaint from scratch, " + difference;
}

BWindow* Show(BWindow* window)
{
	window->Show();
	EXPECT_TRUE(qb::testing::WaitForIdle(window));
	return window;
}

void HeadlessTest::SetUp()
{
	qb::testing::UseHeadlessDisplay();
	fApplication = new BApplication("application/x-vnd.quellbrook-test");
}

void HeadlessTest::TearDown()
{
	delete fApplication;
}

BWindow* HeadlessTest::ShowWindow(float width, float height, BView* content)
{
	// BRect edges are inclusive: a width of 199 runs from 100 to 299, which is 200 pixels.
	BWindow* window = new BWindow(BRect(100, 100, 100 + width, 100 + height), "test window",
		B_DOCUMENT_WINDOW, 0);
	if (content != NULL)
		window->AddChild(content);
	return Show(window);
}

}  // namespace qbtest
