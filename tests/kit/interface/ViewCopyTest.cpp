// SPDX-License-Identifier: MIT
// CopyBits and ScrollTo: pixels move inside the window's buffer, only what
// could not be copied is drawn again, and patterns stay on the view's grid.
#include "WindowTestFixture.h"

#include <ScrollBar.h>

#include <math.h>

using namespace windowtest;

namespace {

// Stripes that show any misalignment: each row is the one above moved by one.
const pattern kDiagonal = {{0xf0, 0x78, 0x3c, 0x1e, 0x0f, 0x87, 0xc3, 0xe1}};

rgb_color ContentColor(int32 row)
{
	return make_color((uint8)(row * 37), (uint8)(row * 11 + 64), (uint8)(200 - row));
}

// Paints content fixed in view coordinates, every row of it shifted down by
// `offset` rows: what a list view shows once offset rows entered at the top.
class ContentView : public ProbeView {
public:
	explicit ContentView(BRect frame) : ProbeView(frame, "content", B_FOLLOW_NONE)
	{
		SetViewColor(kWhite);
		SetLowColor(kBlack);
		painter = [this](BView*, BRect area) {
			for (int32 y = (int32)floorf(area.top); y <= (int32)area.bottom; y++) {
				SetHighColor(ContentColor(y - offset));
				FillRect(BRect(area.left, y, area.right, y), kDiagonal);
			}
		};
	}

	int32 offset = 0;
};

// Every pixel its own colour: red is x, green is y.
class GridView : public ProbeView {
public:
	explicit GridView(BRect frame) : ProbeView(frame, "grid", B_FOLLOW_NONE)
	{
		SetViewColor(kWhite);
		painter = [this](BView*, BRect area) {
			for (int32 y = (int32)area.top; y <= (int32)area.bottom; y++) {
				for (int32 x = (int32)area.left; x <= (int32)area.right; x++) {
					SetHighColor(make_color((uint8)x, (uint8)y, 77));
					FillRect(BRect(x, y, x, y));
				}
			}
		};
	}
};

class ViewCopyTest : public HeadlessTest {
protected:
	// The window as the view paints it from scratch now.
	static qb::testing::Snapshot Repainted(BWindow* window, BView* view)
	{
		window->Lock();
		view->Invalidate();
		window->UpdateIfNeeded();
		window->Unlock();
		return qb::testing::Capture(window);
	}
};

TEST_F(ViewCopyTest, ShiftingRowsDownBySixteenEqualsPaintingThemAfresh)
{
	ContentView* view = new ContentView(BRect(0, 0, 199, 99));
	BWindow* window = ShowWindow(199, 99, view);
	{
		ScopedLock lock(window);
		for (int batch = 0; batch < 3; batch++) {
			view->draws.clear();
			window->UpdateIfNeeded();
			view->Sync();
			BRect source = view->Bounds();
			view->CopyBits(source, source.OffsetByCopy(0, 16));
			view->offset += 16;
			view->Invalidate(BRect(0, 0, 199, 16));
			window->UpdateIfNeeded();
			ASSERT_EQ(view->draws.size(), 1u);
			EXPECT_EQ(view->draws[0], BRect(0, 0, 199, 16));
		}
	}
	qb::testing::Snapshot shifted = qb::testing::Capture(window);
	qb::testing::Snapshot fresh = Repainted(window, view);
	ASSERT_EQ(shifted.pixels.size(), fresh.pixels.size());
	EXPECT_TRUE(shifted.pixels == fresh.pixels);
}

TEST_F(ViewCopyTest, OverlappingCopiesMoveEveryPixelIntact)
{
	struct Case {
		int32 dx;
		int32 dy;
	};
	const Case cases[] = {{0, 5}, {0, -5}, {7, 0}, {-7, 0}, {3, 4}, {-3, -4}, {6, -2}, {-6, 2}};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message() << "by " << test.dx << ", " << test.dy);
		GridView* view = new GridView(BRect(0, 0, 149, 79));
		BWindow* window = ShowWindow(149, 79, view);
		qb::testing::Snapshot before = qb::testing::Capture(window);
		BRect source(20, 20, 119, 59);
		{
			ScopedLock lock(window);
			view->draws.clear();
			view->CopyBits(source, source.OffsetByCopy(test.dx, test.dy));
			window->UpdateIfNeeded();
			// Everything came from visible pixels: nothing to draw.
			EXPECT_TRUE(view->draws.empty());
		}
		qb::testing::Snapshot after = qb::testing::Capture(window);
		BRect destination = source.OffsetByCopy(test.dx, test.dy);
		int32 wrong = 0;
		for (int32 y = 0; y < after.height; y++) {
			for (int32 x = 0; x < after.width; x++) {
				bool moved = destination.Contains(BPoint(x, y));
				uint32 expected = moved ? before.At(x - test.dx, y - test.dy) : before.At(x, y);
				wrong += after.At(x, y) != expected;
			}
		}
		EXPECT_EQ(wrong, 0);
		QuitWindow(window);
	}
}

TEST_F(ViewCopyTest, WhatNoVisibleSourceCanFillIsDrawnByDraw)
{
	GridView* view = new GridView(BRect(0, 0, 199, 99));
	BWindow* window = ShowWindow(199, 99, view);
	qb::testing::Snapshot before = qb::testing::Capture(window);
	{
		ScopedLock lock(window);
		view->draws.clear();
		// Half of the source lies right of the view.
		view->CopyBits(BRect(150, 0, 249, 49), BRect(0, 50, 99, 99));
		window->UpdateIfNeeded();
		ASSERT_EQ(view->draws.size(), 1u);
		EXPECT_EQ(view->draws[0], BRect(50, 50, 99, 99));
	}
	qb::testing::Snapshot after = qb::testing::Capture(window);
	EXPECT_EQ(after.At(0, 50), before.At(150, 0));
	EXPECT_EQ(after.At(49, 99), before.At(199, 49));
	// Drawn afresh where the source was missing.
	EXPECT_EQ(after.At(50, 50), before.At(50, 50));
	EXPECT_EQ(after.At(99, 99), before.At(99, 99));
}

TEST_F(ViewCopyTest, CopiesPartlyOrWhollyOutsideTheViewAreClipped)
{
	GridView* view = new GridView(BRect(0, 0, 199, 99));
	BWindow* window = ShowWindow(199, 99, view);
	qb::testing::Snapshot before = qb::testing::Capture(window);
	{
		ScopedLock lock(window);
		view->draws.clear();
		// The destination runs past the bottom: only what lands inside is copied.
		view->CopyBits(BRect(0, 0, 199, 99), BRect(0, 60, 199, 159));
		// Wholly outside, either side: nothing at all.
		view->CopyBits(BRect(500, 500, 599, 599), BRect(1000, 1000, 1099, 1099));
		view->CopyBits(BRect(0, 0, 10, 10), BRect(-5000, 0, -4990, 10));
		window->UpdateIfNeeded();
		EXPECT_TRUE(view->draws.empty());
	}
	qb::testing::Snapshot after = qb::testing::Capture(window);
	EXPECT_EQ(after.At(10, 60), before.At(10, 0));
	EXPECT_EQ(after.At(199, 99), before.At(199, 39));
	EXPECT_EQ(after.At(10, 59), before.At(10, 59));
}

TEST_F(ViewCopyTest, PendingUpdatesInsideTheSourceMoveWithIt)
{
	rgb_color paint = kRed;
	ProbeView* view = new ProbeView(BRect(0, 0, 199, 99), "view", B_FOLLOW_NONE);
	view->painter = [&](BView* self, BRect area) {
		self->SetHighColor(paint);
		self->FillRect(area);
	};
	BWindow* window = ShowWindow(199, 99, view);
	{
		ScopedLock lock(window);
		paint = kBlue;
		// Rows 0 to 9 are out of date, then everything above row 50 moves down.
		view->Invalidate(BRect(0, 0, 199, 9));
		view->CopyBits(BRect(0, 0, 199, 49), BRect(0, 50, 199, 99));
		window->UpdateIfNeeded();
	}
	EXPECT_EQ(PixelOf(window, 5, 5), Pixel(kBlue));
	EXPECT_EQ(PixelOf(window, 5, 59), Pixel(kBlue));
	EXPECT_EQ(PixelOf(window, 5, 60), Pixel(kRed));
	EXPECT_EQ(PixelOf(window, 5, 10), Pixel(kRed));
}

TEST_F(ViewCopyTest, ScrollToMovesThePixelsAndDrawsOnlyWhatCameIntoSight)
{
	struct Case {
		const char* name;
		BPoint where;
		BRect drawn;  // the one Draw, view coordinates
	};
	const Case cases[] = {
		{"down", BPoint(0, 30), BRect(0, 100, 199, 129)},
		{"up", BPoint(0, -20), BRect(0, -20, 199, -1)},
		{"right", BPoint(45, 0), BRect(200, 0, 244, 99)},
		// Two strips, drawn together as their bounding box.
		{"left and up", BPoint(-10, -10), BRect(-10, -10, 189, 89)},
		{"farther than the view", BPoint(0, 500), BRect(0, 500, 199, 599)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ContentView* view = new ContentView(BRect(0, 0, 199, 99));
		BWindow* window = ShowWindow(199, 99, view);
		{
			ScopedLock lock(window);
			view->draws.clear();
			view->ScrollTo(test.where);
			EXPECT_EQ(view->Bounds(), BRect(0, 0, 199, 99).OffsetToCopy(test.where));
			window->UpdateIfNeeded();
			ASSERT_EQ(view->draws.size(), 1u);
			EXPECT_EQ(view->draws[0], test.drawn);
		}
		qb::testing::Snapshot scrolled = qb::testing::Capture(window);
		qb::testing::Snapshot fresh = Repainted(window, view);
		EXPECT_TRUE(scrolled.pixels == fresh.pixels);
		QuitWindow(window);
	}
}

TEST_F(ViewCopyTest, PatternsFollowTheViewGridWhereverTheViewSits)
{
	// A view placed off the pattern's period in the window, scrolled by a
	// few pixels: its copied and its fresh pixels must agree.
	BView* holder = new BView(BRect(0, 0, 199, 99), "holder", B_FOLLOW_NONE, 0);
	ContentView* view = new ContentView(BRect(3, 5, 150, 90));
	holder->AddChild(view);
	BWindow* window = ShowWindow(199, 99, holder);
	qb::testing::Snapshot first = qb::testing::Capture(window);
	// View coordinate (0, 0) is pattern row 0, bit 7: set, so the high colour.
	EXPECT_EQ(first.At(3, 5), Pixel(ContentColor(0)));
	EXPECT_EQ(first.At(7, 5), Pixel(kBlack));
	{
		ScopedLock lock(window);
		view->ScrollBy(2, 3);
		window->UpdateIfNeeded();
	}
	qb::testing::Snapshot scrolled = qb::testing::Capture(window);
	qb::testing::Snapshot fresh = Repainted(window, view);
	EXPECT_TRUE(scrolled.pixels == fresh.pixels);
}

TEST_F(ViewCopyTest, ChildrenMoveWithTheirParentsContentAndBarsFollowTheView)
{
	BView* parent = new BView(BRect(0, 0, 149, 99), "parent", B_FOLLOW_NONE, 0);
	BView* child = new BView(BRect(10, 20, 29, 39), "child", B_FOLLOW_NONE, 0);
	child->SetViewColor(kGreen);
	parent->AddChild(child);
	BView* top = new BView(BRect(0, 0, 199, 99), "top", B_FOLLOW_NONE, 0);
	top->AddChild(parent);
	BScrollBar* bar = new BScrollBar(BRect(185, 0, 199, 99), "bar", parent, 0, 100, B_VERTICAL);
	top->AddChild(bar);
	BWindow* window = ShowWindow(199, 99, top);
	{
		ScopedLock lock(window);
		parent->ScrollTo(BPoint(0, 15));
		EXPECT_EQ(bar->Value(), 15);
		EXPECT_EQ(child->Frame(), BRect(10, 20, 29, 39));
		EXPECT_EQ(child->ConvertToParent(BPoint(0, 0)), BPoint(10, 20));
		EXPECT_EQ(window->FindView(BPoint(15, 10)), child);
	}
	EXPECT_EQ(PixelOf(window, 10, 5), Pixel(kGreen));
	EXPECT_EQ(PixelOf(window, 29, 24), Pixel(kGreen));
	EXPECT_NE(PixelOf(window, 10, 25), Pixel(kGreen));
}

}  // namespace
