// SPDX-License-Identifier: MIT
// Drawing lands only on the view's visible part: inside its bounds and its
// ancestors, outside its children, narrowed by ConstrainClippingRegion and,
// inside Draw, by the update region.
#include "WindowTestFixture.h"

#include <Region.h>

using namespace windowtest;

namespace {

// Each test shows one window whose white backdrop leaves drawn pixels as the only coloured ones,
// draws more than the clipping should let through, then reads the buffer back. WindowWith builds
// and shows the view tree; Painted reduces the result to a bounding box. Since a box says nothing
// about holes, tests that care about gaps also sample single pixels.
class ViewClippingTest : public HeadlessTest {
protected:
	// A window of 200 x 100 white pixels holding `view`.
	BWindow* WindowWith(BView* view)
	{
		// BRect edges are inclusive, so 0 to 199 by 0 to 99 is 200 x 100 pixels, the whole window.
		BView* backdrop = new BView(BRect(0, 0, 199, 99), "backdrop", B_FOLLOW_ALL, 0);
		backdrop->SetViewColor(kWhite);
		backdrop->AddChild(view);
		return ShowWindow(199, 99, backdrop);
	}

	// The pixels of the window that are not white.
	static BRect Painted(BWindow* window)
	{
		qb::testing::Snapshot shot = qb::testing::Capture(window);
		// A default BRect is invalid, and it is returned that way when every pixel is white.
		BRect painted;
		for (int32 y = 0; y < shot.height; y++) {
			for (int32 x = 0; x < shot.width; x++) {
				if (shot.At(x, y) == Pixel(kWhite))
					continue;
				// The first hit replaces the invalid rectangle instead of being joined to it, so
				// the placeholder's coordinates cannot stretch the box.
				painted = painted.IsValid() ? painted | BRect(x, y, x, y) : BRect(x, y, x, y);
			}
		}
		return painted;
	}
};

TEST_F(ViewClippingTest, DrawingStaysInsideTheViewAndItsAncestors)
{
	BView* outer = new BView(BRect(20, 10, 119, 59), "outer", B_FOLLOW_NONE, 0);
	outer->SetViewColor(kWhite);
	// Sticks out of its parent on the right and at the bottom.
	BView* inner = new BView(BRect(50, 20, 149, 89), "inner", B_FOLLOW_NONE, 0);
	inner->SetViewColor(B_TRANSPARENT_COLOR);
	outer->AddChild(inner);
	BWindow* window = WindowWith(outer);
	{
		ScopedLock lock(window);
		inner->SetHighColor(kRed);
		// Far larger than either view, so clipping alone decides where the red ends.
		inner->FillRect(BRect(-1000, -1000, 1000, 1000));
		inner->Sync();
	}
	// inner spans window (70, 30) to (169, 99); outer ends at (119, 59).
	EXPECT_EQ(Painted(window), BRect(70, 30, 119, 59));
}

TEST_F(ViewClippingTest, ChildrenAreCutOutOfTheParentUnlessItDrawsOnThem)
{
	struct Case {
		const char* name;
		uint32 parentFlags;
		uint32 childPixel;
	};
	// Both cases run the same drawing; only the parent's flag, and so the expected pixel at the
	// child, differs.
	const Case cases[] = {
		{"children cut out", 0, Pixel(kGreen)},
		{"B_DRAW_ON_CHILDREN", B_DRAW_ON_CHILDREN, Pixel(kRed)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		BView* parent = new BView(BRect(0, 0, 99, 49), "parent", B_FOLLOW_NONE, test.parentFlags);
		parent->SetViewColor(kWhite);
		BView* child = new BView(BRect(10, 10, 29, 29), "child", B_FOLLOW_NONE, 0);
		child->SetViewColor(kGreen);
		parent->AddChild(child);
		BWindow* window = WindowWith(parent);
		{
			ScopedLock lock(window);
			parent->SetHighColor(kRed);
			parent->FillRect(parent->Bounds());
		}
		// (15, 15) lies in the child, which spans 10 to 29 both ways; (5, 5) belongs to the parent
		// alone and is red in both cases.
		EXPECT_EQ(PixelOf(window, 15, 15), test.childPixel);
		EXPECT_EQ(PixelOf(window, 5, 5), Pixel(kRed));
		QuitWindow(window);
	}
}

TEST_F(ViewClippingTest, ConstrainClippingRegionNarrowsDrawingAndNullLiftsIt)
{
	BView* view = new BView(BRect(10, 10, 109, 59), "view", B_FOLLOW_NONE, 0);
	view->SetViewColor(kWhite);
	BWindow* window = WindowWith(view);
	{
		ScopedLock lock(window);
		// Two separate rectangles, so that clipping to the region can be told from clipping to its
		// frame.
		BRegion region(BRect(5, 5, 14, 9));
		region.Include(BRect(40, 20, 44, 24));
		view->ConstrainClippingRegion(&region);
		view->SetHighColor(kRed);
		view->FillRect(view->Bounds());

		BRegion clip;
		view->GetClippingRegion(&clip);
		// The frame joins both rectangles, from (5, 5) to (44, 24); the count shows that the gap
		// between them is still excluded.
		EXPECT_EQ(clip.Frame(), BRect(5, 5, 44, 24));
		EXPECT_EQ(clip.CountRects(), 2);
	}
	qb::testing::Snapshot shot = qb::testing::Capture(window);
	// View coordinates plus the view's place (10, 10).
	EXPECT_EQ(shot.At(15, 15), Pixel(kRed));
	// The first rectangle ends at view (14, 9), which is window (24, 19); column 25 is the first
	// one past it.
	EXPECT_EQ(shot.At(24, 19), Pixel(kRed));
	EXPECT_EQ(shot.At(25, 19), Pixel(kWhite));
	EXPECT_EQ(shot.At(50, 30), Pixel(kRed));
	// View (20, 15): inside the region's frame but in neither rectangle.
	EXPECT_EQ(shot.At(30, 25), Pixel(kWhite));

	{
		ScopedLock lock(window);
		view->ConstrainClippingRegion(NULL);
		view->SetHighColor(kBlue);
		view->FillRect(view->Bounds());
	}
	EXPECT_EQ(Painted(window), BRect(10, 10, 109, 59));
	// The pixel that the constraint kept white above.
	EXPECT_EQ(PixelOf(window, 30, 25), Pixel(kBlue));
}

TEST_F(ViewClippingTest, AnEmptyConstraintDrawsNothing)
{
	BView* view = new BView(BRect(10, 10, 109, 59), "view", B_FOLLOW_NONE, 0);
	view->SetViewColor(kWhite);
	BWindow* window = WindowWith(view);
	{
		ScopedLock lock(window);
		BRegion empty;
		// An empty region is not the same as NULL: it clips everything away, where NULL removes
		// the constraint.
		view->ConstrainClippingRegion(&empty);
		view->SetHighColor(kRed);
		view->FillRect(view->Bounds());
		view->StrokeLine(BPoint(0, 0), BPoint(99, 49));
		view->DrawString("clipped away", BPoint(5, 20));
		BRegion clip;
		view->GetClippingRegion(&clip);
		EXPECT_EQ(clip.CountRects(), 0);
	}
	// An invalid box means that no pixel differs from white.
	EXPECT_FALSE(Painted(window).IsValid());
}

TEST_F(ViewClippingTest, InsideDrawTheUpdateRegionAndTheConstraintBothApply)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 99, 49), "view", B_FOLLOW_NONE);
	view->SetViewColor(kWhite);
	// The painter captures this by reference, so the first update runs unconstrained and setting
	// it later affects the next one.
	bool constrain = false;
	view->painter = [&](BView* self, BRect) {
		if (constrain) {
			BRegion region(BRect(0, 0, 29, 49));
			self->ConstrainClippingRegion(&region);
		}
		self->SetHighColor(kRed);
		self->FillRect(self->Bounds());
		// Lifted before the painter returns, so the constraint does not outlast the update.
		self->ConstrainClippingRegion(NULL);
	};
	BWindow* window = WindowWith(view);
	{
		ScopedLock lock(window);
		// Clear what the first update painted, straight into the buffer.
		view->SetHighColor(kWhite);
		// Outside Draw no update region applies, so this reaches the whole view.
		view->FillRect(view->Bounds());
		constrain = true;
		view->Invalidate(BRect(20, 10, 59, 19));
		window->UpdateIfNeeded();
	}
	// Update (20, 10)-(59, 19) inside the constraint (0, 0)-(29, 49).
	EXPECT_EQ(Painted(window), BRect(20, 10, 29, 19));
}

}  // namespace
