// SPDX-License-Identifier: MIT
// What every suite's tests share: waiting without guessing at sleeps, a scoped
// looper lock, an application on the headless display with windows shown and
// waited for, colours as the pixels hold them, and pictures compared pixel for
// pixel, a view's included against a repaint of it from scratch.
#ifndef QB_TEST_SUPPORT_H
#define QB_TEST_SUPPORT_H

#include <GraphicsDefs.h>
#include <KitTesting.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

class BApplication;
class BLooper;
class BView;
class BWindow;

namespace qbtest {

// Generous: these machines are shared and may be slow. Only a broken kit
// makes a wait run out.
const bigtime_t kPatience = 20000000;

// Polls condition until it holds; false once timeout has passed.
bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout = kPatience);

// Blocks until the looper has dispatched every message posted to it before
// the call; false when it is gone or the patience runs out.
bool WaitForLooper(BLooper* looper);

// Blocks until the kit's timer thread has sent `ticks` (at least 2) copies of
// a runner of its own at `interval`. The timer sends in the order copies fall
// due, so every runner with that interval or a shorter one that was alive at
// the call has sent a copy after it by then: once its target is idle, a test
// sees whether such a runner had really stopped, without sleeping.
bool LetTicksPass(bigtime_t interval, int32 ticks = 2);

// Holds a looper's (a window's) lock for a scope, as its own thread would.
class ScopedLock {
public:
	explicit ScopedLock(BLooper* looper);
	~ScopedLock();
	ScopedLock(const ScopedLock&) = delete;
	ScopedLock& operator=(const ScopedLock&) = delete;

private:
	BLooper* fLooper;
	bool fLocked;
};

// The colour as window snapshots and the canvas hold it: 0xAARRGGBB, opaque.
uint32 Pixel(rgb_color color);

// Where actual first differs from expected, as "pixel x, y: ...", or an empty
// string when they are alike.
std::string FirstDifference(const qb::testing::Snapshot& actual,
	const qb::testing::Snapshot& expected);

// Where the view's visible pixels first differ from a repaint of the view from
// scratch, or an empty string; pending updates are drawn first. The window is
// locked meanwhile; a view with nothing in sight always agrees.
std::string DifferenceFromRepaint(BWindow* window, BView* view);

// Shows the window and waits until it is idle; returns it.
BWindow* Show(BWindow* window);

// Each test gets an application of its own, on the headless display; it quits
// the windows still open when the test ends.
class HeadlessTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A shown, idle window with frame (100, 100) to (100 + width, 100 + height),
	// holding content when it is given.
	BWindow* ShowWindow(float width = 199, float height = 99, BView* content = NULL);

private:
	BApplication* fApplication = NULL;
};

}  // namespace qbtest

#endif
