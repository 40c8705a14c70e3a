// SPDX-License-Identifier: MIT
// What the view and window tests share besides the suite's support: colours,
// a window's pixels as packed values, and a view that records its hooks and
// paints through a function.
#ifndef QB_TESTS_WINDOW_TEST_FIXTURE_H
#define QB_TESTS_WINDOW_TEST_FIXTURE_H

#include <KitTesting.h>
#include <View.h>
#include <Window.h>

#include "TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace windowtest {

using namespace qbtest;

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

inline uint32 PixelOf(BWindow* window, int32 x, int32 y)
{
	return Pixel(qb::testing::PixelAt(window, x, y));
}

// Closes the window from the test's thread; it is gone afterwards.
inline void QuitWindow(BWindow* window)
{
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

}  // namespace windowtest

#endif
