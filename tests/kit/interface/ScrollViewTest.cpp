// SPDX-License-Identifier: MIT
#include <ScrollView.h>

#include "ControlsTestFixture.h"

namespace {

// Remembers which scroll view reported itself.
class Content : public BView {
public:
	// The resizing mode decides whether the target grows with its scroll view; the frame is the
	// same for each test, so the expected rectangles can be fixed numbers.
	explicit Content(uint32 resizingMode = B_FOLLOW_ALL_SIDES)
		: BView(BRect(20, 30, 219, 129), "content", resizingMode, B_WILL_DRAW)
	{
	}

	void TargetedByScrollView(BScrollView* scrollView) override
	{
		reports.push_back(scrollView);
		BView::TargetedByScrollView(scrollView);
	}

	// In call order and with repeats kept, so a test can tell one report from two.
	std::vector<BScrollView*> reports;
};

const char* BorderName(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return "fancy";
		case B_PLAIN_BORDER:
			return "plain";
		// Serves B_NO_BORDER, so that a trace reads "no border".
		default:
			return "no";
	}
}

class ScrollViewTest : public ControlsTest {
protected:
	// The scroll view makes the content its child, so deleting the scroll view deletes the content
	// too. Callers must not delete it themselves, and need a new Content for each scroll view.
	BScrollView* AddScrollView(Content* content, bool horizontal, bool vertical,
		border_style border, uint32 resizingMode = B_FOLLOW_ALL_SIDES)
	{
		BScrollView* scrollView = new BScrollView("scroll_view", content, resizingMode, 0,
			horizontal, vertical, border);
		ScopedLock lock(fWindow);
		fTop->AddChild(scrollView);
		return scrollView;
	}

	// Call with the window locked. The assertion leaves just this helper, so after a null view the
	// calling test records the failure and carries on.
	void ExpectFrame(BView* view, BRect expected, const char* what)
	{
		ASSERT_NE(view, nullptr) << what;
		EXPECT_EQ(view->Frame(), expected) << what << ": got (" << view->Frame().left << ", "
			<< view->Frame().top << ", " << view->Frame().right << ", " << view->Frame().bottom
			<< ")";
	}
};

// The content's frame is (20, 30, 219, 129): 200 x 100 pixels.
TEST_F(ScrollViewTest, GrowsAroundTheTargetWithBorderAndBars)
{
	// The constructor keeps the target where it is and grows outwards. A fancy border adds 2
	// pixels: 20 - 2 = 18 and 30 - 2 = 28. The vertical bar then covers the inner border line, at
	// 202 to 216, and leaves the outer one at 217, so the right edge is 18 + 217 = 235. Over a
	// plain border the bar covers the single line, and without a border it is one pixel narrower,
	// 200 to 213.
	struct Case {
		border_style border;
		bool horizontal;
		bool vertical;
		BRect scrollView;  // in the parent
		BRect target;      // the rest in the scroll view
		// An empty rectangle stands for a bar that must not exist; the loop then expects a null
		// pointer and does not compare the frame.
		BRect verticalBar;
		BRect horizontalBar;
	} cases[] = {
		{B_FANCY_BORDER, true, true, BRect(18, 28, 235, 145), BRect(2, 2, 201, 101),
			BRect(202, 1, 216, 101), BRect(1, 102, 201, 116)},
		{B_FANCY_BORDER, false, true, BRect(18, 28, 235, 131), BRect(2, 2, 201, 101),
			BRect(202, 1, 216, 102), BRect()},
		{B_FANCY_BORDER, true, false, BRect(18, 28, 221, 145), BRect(2, 2, 201, 101), BRect(),
			BRect(1, 102, 202, 116)},
		{B_FANCY_BORDER, false, false, BRect(18, 28, 221, 131), BRect(2, 2, 201, 101), BRect(),
			BRect()},
		{B_PLAIN_BORDER, true, true, BRect(19, 29, 234, 144), BRect(1, 1, 200, 100),
			BRect(201, 0, 215, 100), BRect(0, 101, 200, 115)},
		{B_PLAIN_BORDER, true, false, BRect(19, 29, 220, 144), BRect(1, 1, 200, 100), BRect(),
			BRect(0, 101, 201, 115)},
		{B_NO_BORDER, true, true, BRect(20, 30, 233, 143), BRect(0, 0, 199, 99),
			BRect(200, 0, 213, 99), BRect(0, 100, 199, 113)},
		{B_NO_BORDER, false, true, BRect(20, 30, 233, 129), BRect(0, 0, 199, 99),
			BRect(200, 0, 213, 99), BRect()},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << BorderName(c.border) << " border, horizontal "
			<< c.horizontal << ", vertical " << c.vertical);
		Content* content = new Content();
		BScrollView* scrollView = AddScrollView(content, c.horizontal, c.vertical, c.border);
		ScopedLock lock(fWindow);
		ExpectFrame(scrollView, c.scrollView, "scroll view");
		ExpectFrame(content, c.target, "target");
		// The target keeps its place in the window.
		EXPECT_EQ(scrollView->ConvertToParent(content->Frame()), BRect(20, 30, 219, 129));
		EXPECT_EQ(content->Parent(), scrollView);
		EXPECT_EQ(scrollView->Target(), content);
		if (c.vertical)
			ExpectFrame(scrollView->ScrollBar(B_VERTICAL), c.verticalBar, "vertical bar");
		else
			EXPECT_EQ(scrollView->ScrollBar(B_VERTICAL), nullptr);
		if (c.horizontal)
			ExpectFrame(scrollView->ScrollBar(B_HORIZONTAL), c.horizontalBar, "horizontal bar");
		else
			EXPECT_EQ(scrollView->ScrollBar(B_HORIZONTAL), nullptr);
		// Takes the content and the bars along, so the next case starts with an empty top view.
		scrollView->RemoveSelf();
		delete scrollView;
	}
}

TEST_F(ScrollViewTest, BarsStartAsOnThePlatformAndTargetTheTarget)
{
	Content* content = new Content();
	BScrollView* scrollView = AddScrollView(content, true, true, B_FANCY_BORDER);
	ScopedLock lock(fWindow);
	// Exactly one report, although the view is both given a target and attached to a window.
	EXPECT_EQ(content->reports, std::vector<BScrollView*>{scrollView});
	for (orientation direction : {B_VERTICAL, B_HORIZONTAL}) {
		SCOPED_TRACE(direction == B_VERTICAL ? "vertical" : "horizontal");
		BScrollBar* bar = scrollView->ScrollBar(direction);
		// The -1 presets differ from the expected results, so a getter that wrote nothing would
		// fail the checks.
		float min = -1;
		float max = -1;
		float smallStep = -1;
		float largeStep = -1;
		bar->GetRange(&min, &max);
		bar->GetSteps(&smallStep, &largeStep);
		EXPECT_EQ(min, 0);
		EXPECT_EQ(max, 1000);
		EXPECT_EQ(smallStep, 1);
		EXPECT_EQ(largeStep, 10);
		EXPECT_EQ(bar->Proportion(), 0);
		EXPECT_EQ(bar->Value(), 0);
		EXPECT_EQ(bar->Orientation(), direction);
		EXPECT_EQ(bar->Target(), content);
	}
	// Beyond the pointers, this shows that the link works: moving the bar scrolls the content.
	scrollView->ScrollBar(B_VERTICAL)->SetValue(25);
	EXPECT_EQ(content->Bounds().top, 25);
}

TEST_F(ScrollViewTest, HighlightsOnlyAFancyBorder)
{
	struct Case {
		border_style border;
		status_t result;
	} cases[] = {{B_FANCY_BORDER, B_OK}, {B_PLAIN_BORDER, B_ERROR}, {B_NO_BORDER, B_ERROR}};
	for (const Case& c : cases) {
		SCOPED_TRACE(BorderName(c.border));
		BScrollView* scrollView = AddScrollView(new Content(), true, true, c.border);
		ScopedLock lock(fWindow);
		// Borders that cannot be highlighted refuse both switching on and switching off with
		// B_ERROR, and their state stays false throughout.
		EXPECT_EQ(scrollView->SetBorderHighlighted(true), c.result);
		EXPECT_EQ(scrollView->IsBorderHighlighted(), c.result == B_OK);
		EXPECT_EQ(scrollView->SetBorderHighlighted(false), c.result);
		EXPECT_FALSE(scrollView->IsBorderHighlighted());
		scrollView->RemoveSelf();
		delete scrollView;
	}
}

TEST_F(ScrollViewTest, HighlightedBorderIsDrawnInTheNavigationColour)
{
	BScrollView* scrollView = AddScrollView(new Content(), true, true, B_FANCY_BORDER);
	ShowAndWait();
	rgb_color navigation = keyboard_navigation_color();
	// Both lines of the border at the left, halfway down: the scroll view starts at (18, 28).
	const BPoint borderPixels[] = {BPoint(18, 80), BPoint(19, 80), BPoint(100, 28)};
	// Counts how many of the three sample points have the navigation colour: 3 means that both
	// left lines and the top line are highlighted, 0 that none is.
	auto count = [&]() {
		int32 matches = 0;
		for (BPoint point : borderPixels)
			matches += qb::testing::PixelAt(fWindow, (int32)point.x, (int32)point.y) == navigation;
		return matches;
	};
	// A baseline: if the colour were already there, the count after highlighting would prove
	// nothing.
	EXPECT_EQ(count(), 0);
	{
		ScopedLock lock(fWindow);
		scrollView->SetBorderHighlighted(true);
	}
	// Needs the lock released, so that the window's thread can draw the change before the pixels
	// are read.
	Idle();
	EXPECT_EQ(count(), 3);
	{
		ScopedLock lock(fWindow);
		scrollView->SetBorderHighlighted(false);
	}
	Idle();
	EXPECT_EQ(count(), 0);
}

TEST_F(ScrollViewTest, BorderAndCornerAreDrawnOverTheViewColour)
{
	BScrollView* scrollView = AddScrollView(new Content(), true, true, B_FANCY_BORDER);
	rgb_color blue = make_color(0, 0, 255);
	{
		ScopedLock lock(fWindow);
		// A colour the border and corner are not drawn in, so any sampled spot left unpainted
		// shows up as blue.
		scrollView->SetViewColor(blue);
	}
	ShowAndWait();
	// The border's lines and the corner between the bars (scroll view at (18, 28)).
	const BPoint drawn[] = {BPoint(18, 28), BPoint(19, 29), BPoint(235, 145), BPoint(18 + 209,
		28 + 109)};
	for (BPoint point : drawn) {
		SCOPED_TRACE(testing::Message() << "(" << point.x << ", " << point.y << ")");
		EXPECT_NE(qb::testing::PixelAt(fWindow, (int32)point.x, (int32)point.y), blue);
	}
	// The middle of the square between the bars: they span 202 to 216 across and 102 to 116 down,
	// so the centre is (209, 109) in the scroll view. It must have the panel colour, not just
	// differ from blue.
	EXPECT_EQ(qb::testing::PixelAt(fWindow, 18 + 209, 28 + 109),
		ui_color(B_PANEL_BACKGROUND_COLOR));
}

TEST_F(ScrollViewTest, ResizingResizesAFollowingTargetAndKeepsTheBarsAtTheEdges)
{
	struct Case {
		const char* name;
		uint32 targetMode;
		BRect target;
	} cases[] = {
		{"target follows all sides", B_FOLLOW_ALL_SIDES, BRect(2, 2, 261, 141)},
		{"target stays", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(2, 2, 201, 101)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Content* content = new Content(c.targetMode);
		BScrollView* scrollView = AddScrollView(content, true, true, B_FANCY_BORDER);
		ScopedLock lock(fWindow);
		// The right edge moves from 235 to 295 and the bottom from 145 to 185. The bars shift and
		// stretch by the same 60 and 40 in both cases; the target's right edge goes from 201 to
		// 261 only if it follows all sides.
		scrollView->ResizeBy(60, 40);
		ExpectFrame(scrollView, BRect(18, 28, 295, 185), "scroll view");
		ExpectFrame(content, c.target, "target");
		ExpectFrame(scrollView->ScrollBar(B_VERTICAL), BRect(262, 1, 276, 141),
			"vertical bar");
		ExpectFrame(scrollView->ScrollBar(B_HORIZONTAL), BRect(1, 142, 261, 156),
			"horizontal bar");
		scrollView->RemoveSelf();
		delete scrollView;
	}
}

TEST_F(ScrollViewTest, FollowsTheWindowWhenItIsResized)
{
	Content* content = new Content();
	BScrollView* scrollView = AddScrollView(content, true, true, B_FANCY_BORDER);
	ShowAndWait();
	BRect before;
	{
		ScopedLock lock(fWindow);
		before = fWindow->Bounds();
	}
	// The change passes from the window through the top view to the scroll view and its target, as
	// each follows all sides. The added 30 and 20 show up at each level: 235 becomes 265, and the
	// target's bottom goes from 101 to 121.
	qb::testing::ResizeWindow(fWindow, before.Width() + 30, before.Height() + 20);
	Idle();
	ScopedLock lock(fWindow);
	ExpectFrame(scrollView, BRect(18, 28, 265, 165), "scroll view");
	ExpectFrame(content, BRect(2, 2, 231, 121), "target");
	ExpectFrame(scrollView->ScrollBar(B_VERTICAL), BRect(232, 1, 246, 121), "vertical bar");
}

TEST_F(ScrollViewTest, SetBorderRefitsTheInsideAndKeepsTheFrame)
{
	Content* content = new Content();
	BScrollView* scrollView = AddScrollView(content, true, true, B_FANCY_BORDER);
	ScopedLock lock(fWindow);
	// Switched on first, so that the later check shows SetBorder() clearing the highlight.
	scrollView->SetBorderHighlighted(true);
	// Unlike the constructor, this keeps the outer frame and lets the target take up the
	// difference. Inside the unchanged 0 to 217 width the borderless bar occupies 204 to 217, so
	// the target widens from 200 to 204 pixels.
	scrollView->SetBorder(B_NO_BORDER);
	EXPECT_EQ(scrollView->Border(), B_NO_BORDER);
	EXPECT_FALSE(scrollView->IsBorderHighlighted());
	ExpectFrame(scrollView, BRect(18, 28, 235, 145), "scroll view");
	ExpectFrame(content, BRect(0, 0, 203, 103), "target");
	ExpectFrame(scrollView->ScrollBar(B_VERTICAL), BRect(204, 0, 217, 103), "vertical bar");
	ExpectFrame(scrollView->ScrollBar(B_HORIZONTAL), BRect(0, 104, 203, 117), "horizontal bar");
}

TEST_F(ScrollViewTest, WithoutATargetItStillDrawsItsBars)
{
	BScrollView* scrollView = new BScrollView("empty", NULL, B_FOLLOW_NONE, 0, true, true);
	{
		ScopedLock lock(fWindow);
		fTop->AddChild(scrollView);
		EXPECT_EQ(scrollView->Target(), nullptr);
		EXPECT_EQ(scrollView->ScrollBar(B_VERTICAL)->Target(), nullptr);
		// The bar keeps its own value, so it moves even with nothing to scroll.
		scrollView->ScrollBar(B_VERTICAL)->SetValue(40);
		EXPECT_EQ(scrollView->ScrollBar(B_VERTICAL)->Value(), 40);
	}
	// Checks no pixels; it takes the scroll view through being shown and drawn without a target.
	ShowAndWait();
}

}  // namespace
