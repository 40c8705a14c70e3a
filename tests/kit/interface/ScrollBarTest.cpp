// SPDX-License-Identifier: MIT
#include <OS.h>
#include <ScrollBar.h>

#include <math.h>

#include <functional>
#include <vector>

#include "ControlsTestFixture.h"

namespace {

// Remembers every value ValueChanged was called with, then scrolls as usual.
class RecordingScrollBar : public BScrollBar {
public:
	RecordingScrollBar(BRect frame, BView* target, float max, orientation direction)
		: BScrollBar(frame, "bar", target, 0, max, direction)
	{
	}

	void ValueChanged(float newValue) override
	{
		changes.push_back(newValue);
		BScrollBar::ValueChanged(newValue);
	}

	void Draw(BRect updateRect) override
	{
		draws++;
		BScrollBar::Draw(updateRect);
	}

	std::vector<float> changes;
	int draws = 0;  // read with the window locked
};

const float kSmallStep = 7;
const float kLargeStep = 40;
// How often a held arrow repeats, as the bar's users see it.
const bigtime_t kRepeatInterval = 50000;

class ScrollBarTest : public ControlsTest {
protected:
	void SetUp() override
	{
		ControlsTest::SetUp();
		fContent = new BView(BRect(10, 10, 209, 109), "content", B_FOLLOW_NONE, B_WILL_DRAW);
		fTop->AddChild(fContent);
		fVertical = new RecordingScrollBar(BRect(210, 10, 210 + B_V_SCROLL_BAR_WIDTH, 109),
			fContent, 500, B_VERTICAL);
		fHorizontal = new RecordingScrollBar(BRect(10, 110, 209, 110 + B_H_SCROLL_BAR_HEIGHT),
			fContent, 300, B_HORIZONTAL);
		fVertical->SetSteps(kSmallStep, kLargeStep);
		fHorizontal->SetSteps(kSmallStep, kLargeStep);
		fTop->AddChild(fVertical);
		fTop->AddChild(fHorizontal);
		ShowAndWait();
	}

	float ValueOf(BScrollBar* bar)
	{
		ScopedLock lock(fWindow);
		return bar->Value();
	}

	BPoint ContentScroll()
	{
		ScopedLock lock(fWindow);
		return fContent->Bounds().LeftTop();
	}

	void SetValue(BScrollBar* bar, float value)
	{
		ScopedLock lock(fWindow);
		bar->SetValue(value);
	}

	BView* fContent = nullptr;
	RecordingScrollBar* fVertical = nullptr;
	RecordingScrollBar* fHorizontal = nullptr;
};

TEST_F(ScrollBarTest, SetValueKeepsTheValueInRangeAndScrollsTheTarget)
{
	struct Case {
		float set;
		float expected;
	} cases[] = {{250, 250}, {-5, 0}, {900, 500}, {500, 500}, {NAN, 500}, {0.5f, 0.5f}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "SetValue(" << c.set << ")");
		SetValue(fVertical, c.set);
		EXPECT_EQ(ValueOf(fVertical), c.expected);
		EXPECT_EQ(ContentScroll(), BPoint(0, c.expected));
	}
}

TEST_F(ScrollBarTest, EachBarScrollsOnlyItsOwnAxis)
{
	SetValue(fVertical, 120);
	SetValue(fHorizontal, 30);
	EXPECT_EQ(ContentScroll(), BPoint(30, 120));
	SetValue(fVertical, 60);
	EXPECT_EQ(ContentScroll(), BPoint(30, 60));
}

TEST_F(ScrollBarTest, SetRangeBringsTheValueInside)
{
	SetValue(fVertical, 400);
	struct Case {
		float min;
		float max;
		float expectedMin;
		float expectedMax;
		float expectedValue;
	} cases[] = {
		{0, 1000, 0, 1000, 400},  // still inside: untouched
		{0, 100, 0, 100, 100},    // shrunk below the value
		{200, 300, 200, 300, 200},
		{50, 10, 50, 50, 50},  // an inverted range collapses onto its minimum
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "SetRange(" << c.min << ", " << c.max << ")");
		ScopedLock lock(fWindow);
		fVertical->SetRange(c.min, c.max);
		float min = -1;
		float max = -1;
		fVertical->GetRange(&min, &max);
		EXPECT_EQ(min, c.expectedMin);
		EXPECT_EQ(max, c.expectedMax);
		EXPECT_EQ(fVertical->Value(), c.expectedValue);
		EXPECT_EQ(fContent->Bounds().top, c.expectedValue);
	}
}

TEST_F(ScrollBarTest, ValueChangedRunsOnlyWhenTheValueChanges)
{
	SetValue(fVertical, 10);
	SetValue(fVertical, 10);
	SetValue(fVertical, 1000);
	ScopedLock lock(fWindow);
	EXPECT_EQ(fVertical->changes, (std::vector<float>{10, 500}));
}

TEST_F(ScrollBarTest, TargetScrolledByOtherMeansMovesBothBars)
{
	{
		ScopedLock lock(fWindow);
		fContent->ScrollTo(BPoint(40, 60));
		EXPECT_EQ(fVertical->Value(), 60);
		EXPECT_EQ(fHorizontal->Value(), 40);
		// The bars follow; they do not scroll the target a second time.
		EXPECT_TRUE(fVertical->changes.empty());
		EXPECT_TRUE(fHorizontal->changes.empty());
	}
	EXPECT_EQ(ContentScroll(), BPoint(40, 60));
}

TEST_F(ScrollBarTest, ProportionIsStoredAsGivenAndSizesTheThumb)
{
	// Panel-coloured faces: the two arrows, which stay, and the thumb, which grows.
	rgb_color face = ui_color(B_PANEL_BACKGROUND_COLOR);
	auto facePixelsAt = [&](float proportion) {
		{
			ScopedLock lock(fWindow);
			fVertical->SetProportion(proportion);
			EXPECT_EQ(fVertical->Proportion(), proportion);
		}
		Idle();
		return CountPixels(fVertical, face);
	};
	int32 shortest = facePixelsAt(0);
	// A tenth of the 70-pixel track is below the shortest usable thumb.
	EXPECT_EQ(facePixelsAt(0.1f), shortest);
	int32 half = facePixelsAt(0.5f);
	int32 whole = facePixelsAt(1);
	EXPECT_GT(half, shortest);
	EXPECT_GT(whole, half);
	// Beyond 0..1 it is drawn as at the nearest end, and kept as given.
	EXPECT_EQ(facePixelsAt(1.5f), whole);
	EXPECT_EQ(facePixelsAt(-0.25f), shortest);
}

// A list growing a row at a time changes its bar's range and proportion with
// every row: the bar is drawn again only when that shows, not for each call.
TEST_F(ScrollBarTest, RedrawsOnlyWhenTheThumbOrItsStateChangesByAPixel)
{
	struct Case {
		const char* change;
		std::function<void(BScrollBar*)> apply;
		bool redrawn;
	};
	const Case cases[] = {
		// A tenth of the 70-pixel track is below the shortest usable thumb.
		{"proportion below the shortest thumb", [](BScrollBar* bar) { bar->SetProportion(0.1f); },
			false},
		{"proportion that lengthens the thumb", [](BScrollBar* bar) { bar->SetProportion(0.5f); },
			true},
		{"range one longer", [](BScrollBar* bar) { bar->SetRange(0, 501); }, false},
		{"value less than a pixel of travel", [](BScrollBar* bar) { bar->SetValue(1); }, false},
		{"value that moves the thumb", [](BScrollBar* bar) { bar->SetValue(250); }, true},
		{"range that ends scrolling", [](BScrollBar* bar) { bar->SetRange(0, 0); }, true},
		{"range that allows it again", [](BScrollBar* bar) { bar->SetRange(0, 500); }, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.change);
		ScopedLock lock(fWindow);
		fWindow->UpdateIfNeeded();
		const int before = fVertical->draws;
		c.apply(fVertical);
		fWindow->UpdateIfNeeded();
		EXPECT_EQ(fVertical->draws - before, c.redrawn ? 1 : 0);
	}
}

TEST_F(ScrollBarTest, ArrowsMoveBySmallStep)
{
	SetValue(fVertical, 100);
	SetValue(fHorizontal, 100);
	struct Case {
		const char* name;
		BScrollBar* bar;
		BPoint where;  // in the bar
		float expected;
	} cases[] = {
		{"down arrow", fVertical, BPoint(7, 95), 100 + kSmallStep},
		{"up arrow", fVertical, BPoint(7, 4), 100},
		{"right arrow", fHorizontal, BPoint(195, 7), 100 + kSmallStep},
		{"left arrow", fHorizontal, BPoint(4, 7), 100},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Click(InWindow(c.bar, c.where));
		EXPECT_EQ(ValueOf(c.bar), c.expected);
	}
}

TEST_F(ScrollBarTest, HeldArrowRepeatsUntilReleased)
{
	BPoint downArrow = InWindow(fVertical, BPoint(7, 95));
	qb::testing::MouseDown(fWindow, downArrow);
	EXPECT_TRUE(qbtest::WaitFor([&] { return ValueOf(fVertical) >= 5 * kSmallStep; }));
	qb::testing::MouseUp(fWindow, downArrow);
	Idle();
	float released = ValueOf(fVertical);
	// A repeat still running would have ticked meanwhile.
	ASSERT_TRUE(qbtest::LetTicksPass(kRepeatInterval));
	Idle();
	EXPECT_EQ(ValueOf(fVertical), released);
	// Every repeat moved by exactly one small step.
	EXPECT_EQ(fmodf(released, kSmallStep), 0);
}

TEST_F(ScrollBarTest, TrackPagesByLargeStepTowardsThePointer)
{
	SetValue(fVertical, 250);
	// The thumb sits in the middle of the track; click well below, then well above it.
	Click(InWindow(fVertical, BPoint(7, 80)));
	EXPECT_EQ(ValueOf(fVertical), 250 + kLargeStep);
	Click(InWindow(fVertical, BPoint(7, 20)));
	Click(InWindow(fVertical, BPoint(7, 20)));
	EXPECT_EQ(ValueOf(fVertical), 250 - kLargeStep);
}

TEST_F(ScrollBarTest, DraggedThumbCarriesTheValueAndClamps)
{
	// 100 pixels: two 15-pixel arrows leave a 70-pixel track and, at proportion
	// 0, the shortest thumb of 14 pixels, so 56 pixels of travel cover 0..500.
	BPoint grab = InWindow(fVertical, BPoint(7, 15 + 7));
	qb::testing::MouseDown(fWindow, grab);
	qb::testing::MouseMove(fWindow, grab + BPoint(0, 28));
	Idle();
	EXPECT_NEAR(ValueOf(fVertical), 250, 500.0 / 56);
	EXPECT_EQ(ContentScroll().y, ValueOf(fVertical));

	qb::testing::MouseMove(fWindow, grab + BPoint(30, 400));
	Idle();
	EXPECT_EQ(ValueOf(fVertical), 500);
	qb::testing::MouseMove(fWindow, grab + BPoint(0, -400));
	qb::testing::MouseUp(fWindow, grab + BPoint(0, -400));
	Idle();
	EXPECT_EQ(ValueOf(fVertical), 0);
}

TEST_F(ScrollBarTest, WheelOverTheBarOrItsTargetScrollsTheVerticalBar)
{
	qb::testing::Wheel(fWindow, InWindow(fVertical, BPoint(7, 50)), 2);
	Idle();
	EXPECT_EQ(ValueOf(fVertical), 2 * 3 * kSmallStep);
	qb::testing::Wheel(fWindow, InWindow(fContent, BPoint(50, 50)), -1);
	Idle();
	EXPECT_EQ(ValueOf(fVertical), 3 * kSmallStep);
	EXPECT_EQ(ValueOf(fHorizontal), 0);
	EXPECT_EQ(ContentScroll(), BPoint(0, 3 * kSmallStep));
}

TEST_F(ScrollBarTest, EmptyRangeIgnoresTheMouse)
{
	{
		ScopedLock lock(fWindow);
		fVertical->SetRange(0, 0);
	}
	Click(InWindow(fVertical, BPoint(7, 95)));
	Click(InWindow(fVertical, BPoint(7, 50)));
	qb::testing::Wheel(fWindow, InWindow(fVertical, BPoint(7, 50)), 3);
	Idle();
	EXPECT_EQ(ValueOf(fVertical), 0);
}

TEST_F(ScrollBarTest, DegenerateSizesDrawAndStillScroll)
{
	const BPoint sizes[] = {BPoint(0, 0), BPoint(14, 1), BPoint(14, 20), BPoint(3, 40),
		BPoint(14, 100000)};
	for (BPoint size : sizes) {
		SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
		{
			ScopedLock lock(fWindow);
			fVertical->ResizeTo(size.x, size.y);
			fVertical->SetProportion(0.5f);
		}
		Idle();
		// Clicks anywhere on what is left of the bar must stay within the range.
		Click(InWindow(fVertical, BPoint(size.x / 2, size.y / 2)));
		Click(InWindow(fVertical, BPoint(0, 0)));
		float value = ValueOf(fVertical);
		EXPECT_GE(value, 0);
		EXPECT_LE(value, 500);
		SetValue(fVertical, 77);
		EXPECT_EQ(ContentScroll().y, 77);
	}
}

TEST_F(ScrollBarTest, RetargetingAndDeletingUnlinkTheBar)
{
	BView* other = new BView(BRect(0, 0, 49, 49), "other", B_FOLLOW_NONE, 0);
	ScopedLock lock(fWindow);
	fTop->AddChild(other);
	fVertical->SetTarget(other);
	EXPECT_EQ(fVertical->Target(), other);

	// The old target no longer moves the bar, the new one does.
	fContent->ScrollTo(BPoint(0, 33));
	EXPECT_EQ(fVertical->Value(), 0);
	other->ScrollTo(BPoint(0, 44));
	EXPECT_EQ(fVertical->Value(), 44);

	// A deleted bar is forgotten by its target.
	fVertical->RemoveSelf();
	delete fVertical;
	other->ScrollTo(BPoint(0, 10));
	EXPECT_EQ(other->Bounds().top, 10);

	// A deleted target is forgotten by its bar.
	fContent->RemoveSelf();
	delete fContent;
	fContent = nullptr;
	EXPECT_EQ(fHorizontal->Target(), nullptr);
	fHorizontal->SetValue(50);
	EXPECT_EQ(fHorizontal->Value(), 50);
}

TEST_F(ScrollBarTest, TargetNamedBeforeAttachingIsFoundAndTakesOverTheAxis)
{
	BScrollBar* bar = new BScrollBar(BRect(0, 0, 14, 99), "named", NULL, 0, 100, B_VERTICAL);
	bar->SetTarget("content");
	EXPECT_EQ(bar->Target(), nullptr);
	ScopedLock lock(fWindow);
	fTop->AddChild(bar);
	EXPECT_EQ(bar->Target(), fContent);
	bar->SetValue(20);
	EXPECT_EQ(fContent->Bounds().top, 20);
	// A view has one bar per axis: the one it had lets go of it.
	EXPECT_EQ(fVertical->Target(), nullptr);
	fContent->ScrollTo(BPoint(0, 30));
	EXPECT_EQ(bar->Value(), 30);
	EXPECT_EQ(fVertical->Value(), 0);
}

}  // namespace
