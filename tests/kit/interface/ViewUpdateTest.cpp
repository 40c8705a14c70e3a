// SPDX-License-Identifier: MIT
// The update path: erase to the view colour, Draw with the update rectangle,
// parents before children, UpdateIfNeeded drawing at once.
#include "WindowTestFixture.h"

#include <Region.h>

using namespace windowtest;

namespace {

class ViewUpdateTest : public HeadlessTest {};

TEST_F(ViewUpdateTest, FirstShowErasesEveryViewToItsColourAndDrawsParentsFirst)
{
	std::vector<std::string> order;
	ProbeView* parent = new ProbeView(BRect(0, 0, 199, 99), "parent");
	parent->SetViewColor(kBlue);
	parent->painter = [&](BView*, BRect) { order.push_back("parent"); };
	ProbeView* child = new ProbeView(BRect(10, 10, 49, 29), "child");
	child->SetViewColor(kGreen);
	child->painter = [&](BView*, BRect) { order.push_back("child"); };
	parent->AddChild(child);
	BWindow* window = ShowWindow(199, 99, parent);

	EXPECT_EQ(PixelOf(window, 0, 0), Pixel(kBlue));
	EXPECT_EQ(PixelOf(window, 199, 99), Pixel(kBlue));
	EXPECT_EQ(PixelOf(window, 10, 10), Pixel(kGreen));
	EXPECT_EQ(PixelOf(window, 49, 29), Pixel(kGreen));
	EXPECT_EQ(PixelOf(window, 50, 29), Pixel(kBlue));
	ASSERT_EQ(order, (std::vector<std::string>{"parent", "child"}));
	ScopedLock lock(window);
	EXPECT_EQ(parent->draws.back(), BRect(0, 0, 199, 99));
	// The child's rectangle is in its own coordinates.
	EXPECT_EQ(child->draws.back(), BRect(0, 0, 39, 19));
}

TEST_F(ViewUpdateTest, InvalidateRectDrawsThatRectangleAndUpdateIfNeededDrawsAtOnce)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 199, 99), "view");
	view->painter = [](BView* self, BRect area) { self->FillRect(area); };
	BWindow* window = ShowWindow(199, 99, view);
	{
		ScopedLock lock(window);
		view->draws.clear();
		view->SetViewColor(kRed);
		view->SetHighColor(kGreen);
		view->Invalidate(BRect(20, 30, 59, 39));
		EXPECT_TRUE(view->draws.empty());
		window->UpdateIfNeeded();
		ASSERT_EQ(view->draws.size(), 1u);
		EXPECT_EQ(view->draws[0], BRect(20, 30, 59, 39));
		EXPECT_FALSE(window->NeedsUpdate());
	}
	EXPECT_EQ(PixelOf(window, 20, 30), Pixel(kGreen));
	EXPECT_EQ(PixelOf(window, 59, 39), Pixel(kGreen));
	// Outside the rectangle the first update's black stays.
	EXPECT_EQ(PixelOf(window, 60, 39), Pixel(kBlack));
	EXPECT_EQ(PixelOf(window, 19, 30), Pixel(kBlack));
}

// A thread holding the lock may draw the update itself before it lets the
// lock go; when it does not, the window's thread draws it once it may.
TEST_F(ViewUpdateTest, AnUpdateLeftUndrawnByAThreadHoldingTheLockIsDrawnOnceItLetsGo)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 199, 99), "view");
	view->painter = [](BView* self, BRect area) { self->FillRect(area); };
	BWindow* window = ShowWindow(199, 99, view);
	for (int nesting : {1, 3}) {
		{
			ScopedLock lock(window);
			view->draws.clear();
			view->SetHighColor(nesting == 1 ? kGreen : kRed);
			for (int level = 1; level < nesting; level++)
				ASSERT_TRUE(window->Lock());
			view->Invalidate(BRect(20, 30, 59, 39));
			for (int level = 1; level < nesting; level++)
				window->Unlock();
			EXPECT_TRUE(view->draws.empty());
		}
		ASSERT_TRUE(WaitForLooper(window));
		{
			ScopedLock lock(window);
			ASSERT_EQ(view->draws.size(), 1u) << nesting << " levels of the lock";
			EXPECT_EQ(view->draws[0], BRect(20, 30, 59, 39));
			EXPECT_FALSE(window->NeedsUpdate());
		}
		EXPECT_EQ(PixelOf(window, 20, 30), Pixel(nesting == 1 ? kGreen : kRed));
	}
}

}  // namespace
