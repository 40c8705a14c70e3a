// SPDX-License-Identifier: MIT
// The view tree: attaching and detaching with the platform's hook order,
// refusals, ownership, coordinates and the resizing modes.
#include "WindowTestFixture.h"

#include <OS.h>

#include <atomic>
#include <mutex>

using namespace windowtest;

namespace {

// Hooks may run on the window's thread while a test reads the journal.
std::mutex sJournalLock;
// Points at the running test's journal from SetUp to TearDown. While it is NULL, Note writes
// nothing, so a view may be destroyed outside a test's span.
std::vector<std::string>* sJournal = NULL;
// Runs on across tests, so a test that counts destructions must set it to zero first.
std::atomic<int> sDestroyed(0);
// Each destruction overwrites this, so after several it holds the thread of the last one.
std::atomic<thread_id> sDestroyedOn(-1);

// Writes "hook name" lines to the journal, with the thread they ran on.
class HookView : public BView {
public:
	HookView(const char* name, BRect frame = BRect(0, 0, 9, 9),
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0)
		: BView(frame, name, resizingMode, flags)
	{
	}

	// This body runs before ~BView, so Name() still works and the line for a parent is written
	// before the lines of the children that the base destructor deletes.
	~HookView() override
	{
		Note("destroyed");
		sDestroyedOn = find_thread(NULL);
		// Counted last: a test that waits for the count then finds the journal line and the thread
		// already stored.
		sDestroyed++;
	}

	void AttachedToWindow() override
	{
		Note("AttachedToWindow");
		attachThread = find_thread(NULL);
	}
	void AllAttached() override { Note("AllAttached"); }
	void DetachedFromWindow() override { Note("DetachedFromWindow"); }
	void AllDetached() override { Note("AllDetached"); }
	void FrameMoved(BPoint where) override { moves.push_back(where); }
	void FrameResized(float width, float height) override
	{
		resizes.push_back(BPoint(width, height));
	}

	// A line is the hook and the view's name, as in "AllAttached b". The lock covers both the NULL
	// check and the write, because views on a window's thread and on the test's thread share one
	// journal.
	void Note(const char* hook)
	{
		std::lock_guard<std::mutex> guard(sJournalLock);
		if (sJournal != NULL)
			sJournal->push_back(std::string(hook) + " " + Name());
	}

	thread_id attachThread = -1;
	// The two vectors have no lock of their own. Tests read them while holding the window's lock,
	// which keeps the window's thread from adding to them.
	std::vector<BPoint> moves;
	std::vector<BPoint> resizes;
};

class ViewTreeTest : public HeadlessTest {
protected:
	void SetUp() override
	{
		HeadlessTest::SetUp();
		sJournal = &fJournal;
	}

	void TearDown() override
	{
		// The base teardown goes first, while the journal is still set, so hooks that fire during
		// it have a live vector to write to. The pointer is cleared before fJournal goes with the
		// fixture.
		HeadlessTest::TearDown();
		sJournal = NULL;
	}

	std::vector<std::string> fJournal;
};

TEST_F(ViewTreeTest, AddingASubtreeRunsAttachedTopDownThenAllAttachedBottomUpInsideTheCall)
{
	HookView* a = new HookView("a");
	HookView* b = new HookView("b");
	HookView* c = new HookView("c");
	HookView* d = new HookView("d");
	// The tree is a with children b and d, and c below b. Building it outside a window runs no
	// hooks: the journal checked below starts with the attach to the window.
	a->AddChild(b);
	b->AddChild(c);
	a->AddChild(d);
	BWindow* window = ShowWindow();
	ScopedLock lock(window);
	window->AddChild(a);
	// AttachedToWindow goes parent first (a, b, c, d), AllAttached children first (c, b, d, a).
	// The check follows AddChild with the lock still held, so the hooks must have run before the
	// call returned.
	EXPECT_EQ(fJournal, (std::vector<std::string>{"AttachedToWindow a", "AttachedToWindow b",
		"AttachedToWindow c", "AttachedToWindow d", "AllAttached c", "AllAttached b",
		"AllAttached d", "AllAttached a"}));
	EXPECT_EQ(a->attachThread, find_thread(NULL));
	EXPECT_EQ(c->Window(), window);
	EXPECT_EQ(c->Looper(), window);
	// A view of the window itself has no parent.
	EXPECT_EQ(a->Parent(), (BView*)NULL);
	EXPECT_EQ(c->Parent(), b);

	fJournal.clear();
	// Detaching covers the removed branch alone: a and d stay in the window and get no hook.
	EXPECT_TRUE(a->RemoveChild(b));
	EXPECT_EQ(fJournal, (std::vector<std::string>{"DetachedFromWindow b",
		"DetachedFromWindow c", "AllDetached c", "AllDetached b"}));
	EXPECT_EQ(c->Window(), (BWindow*)NULL);
	EXPECT_EQ(b->Parent(), (BView*)NULL);
	// RemoveChild gives b back to the caller, and c is still its child, so this one delete frees
	// both.
	delete b;
}

TEST_F(ViewTreeTest, AViewWithAParentOrOutsideTheTreeIsRefused)
{
	BView* parent = new BView(BRect(0, 0, 9, 9), "parent", 0, 0);
	BView* other = new BView(BRect(0, 0, 9, 9), "other", 0, 0);
	BView* child = new BView(BRect(0, 0, 9, 9), "child", 0, 0);
	parent->AddChild(child);
	// AddChild reports nothing here, so the refusal shows in the state: the child keeps its first
	// parent and the other view stays empty.
	other->AddChild(child);
	EXPECT_EQ(child->Parent(), parent);
	EXPECT_EQ(other->CountChildren(), 0);
	parent->AddChild(child);
	EXPECT_EQ(parent->CountChildren(), 1);
	// A view cannot go below itself.
	child->AddChild(parent);
	EXPECT_EQ(child->CountChildren(), 0);
	// Adding NULL is expected to do nothing, with no result to check beyond returning.
	child->AddChild(NULL);
	// Removal fails when the view belongs to another parent, when it is NULL, and when RemoveSelf
	// is called on a view without a parent.
	EXPECT_FALSE(other->RemoveChild(child));
	EXPECT_FALSE(other->RemoveChild(NULL));
	EXPECT_FALSE(other->RemoveSelf());
	// The refused calls changed no ownership: parent still owns child, so two deletes free three
	// views.
	delete parent;
	delete other;
}

TEST_F(ViewTreeTest, ChildrenKeepTheirOrderAndAreFoundByName)
{
	BView* parent = new BView(BRect(0, 0, 99, 99), "parent", 0, 0);
	BView* first = new BView(BRect(0, 0, 9, 9), "first", 0, 0);
	BView* last = new BView(BRect(0, 0, 9, 9), "last", 0, 0);
	BView* middle = new BView(BRect(0, 0, 9, 9), "middle", 0, 0);
	BView* deep = new BView(BRect(0, 0, 9, 9), "deep", 0, 0);
	parent->AddChild(first);
	parent->AddChild(last);
	// The second argument names the sibling to insert before, which gives first, middle, last.
	parent->AddChild(middle, last);
	middle->AddChild(deep);
	ASSERT_EQ(parent->CountChildren(), 3);
	EXPECT_EQ(parent->ChildAt(0), first);
	EXPECT_EQ(parent->ChildAt(1), middle);
	EXPECT_EQ(parent->ChildAt(2), last);
	// An index past either end gives NULL, so a loop over ChildAt may stop there.
	EXPECT_EQ(parent->ChildAt(3), (BView*)NULL);
	EXPECT_EQ(parent->ChildAt(-1), (BView*)NULL);
	EXPECT_EQ(middle->NextSibling(), last);
	EXPECT_EQ(middle->PreviousSibling(), first);
	// The search goes below the direct children (deep is a grandchild) and includes the view it
	// starts from.
	EXPECT_EQ(parent->FindView("deep"), deep);
	EXPECT_EQ(parent->FindView("parent"), parent);
	EXPECT_EQ(parent->FindView("none"), (BView*)NULL);
	EXPECT_EQ(parent->FindView(NULL), (BView*)NULL);
	BWindow* window = ShowWindow(199, 99, parent);
	ScopedLock lock(window);
	EXPECT_EQ(window->FindView("deep"), deep);
	// The window counts its direct children alone, though its FindView reaches deep two levels
	// further down.
	EXPECT_EQ(window->CountChildren(), 1);
	EXPECT_EQ(window->ChildAt(0), parent);
}

TEST_F(ViewTreeTest, DestroyingAViewDestroysItsChildrenAndTheWindowDestroysItsViews)
{
	HookView* parent = new HookView("parent");
	parent->AddChild(new HookView("child"));
	delete parent;
	// These views never joined a window, so there are no detach lines before the destruction.
	EXPECT_EQ(fJournal, (std::vector<std::string>{"destroyed parent", "destroyed child"}));

	HookView* top = new HookView("top");
	top->AddChild(new HookView("inner"));
	BWindow* window = ShowWindow(99, 99, top);
	// Read now, because the window object is gone by the time the thread is compared.
	thread_id windowThread = window->Thread();
	{
		std::lock_guard<std::mutex> guard(sJournalLock);
		// Drops the lines from the first half and from attaching. The window's thread is running
		// by now, hence the lock.
		fJournal.clear();
	}
	// The first half already counted two views. Without the reset the wait below would succeed
	// before the window had closed.
	sDestroyed = 0;
	qb::testing::RequestClose(window);
	ASSERT_TRUE(WaitFor([] { return sDestroyed >= 2; }));
	// The wait accepts two or more; this line rules out a view destroyed twice.
	ASSERT_EQ(sDestroyed, 2);
	EXPECT_EQ(sDestroyedOn, windowThread);
	std::lock_guard<std::mutex> guard(sJournalLock);
	// Each view hears it leaves the window before it goes.
	EXPECT_EQ(fJournal, (std::vector<std::string>{"DetachedFromWindow top",
		"DetachedFromWindow inner", "AllDetached inner", "AllDetached top", "destroyed top",
		"destroyed inner"}));
}

TEST_F(ViewTreeTest, CoordinatesConvertThroughParentsScrollingAndTheWindowFrame)
{
	BView* outer = new BView(BRect(10, 20, 109, 79), "outer", 0, 0);
	BView* inner = new BView(BRect(5, 6, 24, 25), "inner", 0, 0);
	outer->AddChild(inner);
	BWindow* window = ShowWindow(199, 99, outer);
	ScopedLock lock(window);
	outer->ScrollTo(BPoint(3, 4));
	// Scrolling moves the origin of the bounds and keeps the size: 3 + 99 = 102 and 4 + 59 = 63.
	EXPECT_EQ(outer->Bounds(), BRect(3, 4, 102, 63));
	EXPECT_EQ(inner->Bounds(), BRect(0, 0, 19, 19));
	// The child's own corner is added: 1 + 5 and 1 + 6. The scrolling of outer plays no part yet,
	// since inner's frame is given in outer's scrolled coordinates.
	EXPECT_EQ(inner->ConvertToParent(BPoint(1, 1)), BPoint(6, 7));
	// Here the scrolling is taken off before the frame's corner is added: 6 - 3 + 10 = 13 and 7 -
	// 4 + 20 = 23.
	EXPECT_EQ(outer->ConvertToParent(BPoint(6, 7)), BPoint(13, 23));
	EXPECT_EQ(inner->ConvertFromParent(BPoint(6, 7)), BPoint(1, 1));
	// The window's frame starts at (100, 100).
	EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 1)), BPoint(113, 123));
	EXPECT_EQ(inner->ConvertFromScreen(BPoint(113, 123)), BPoint(1, 1));
	// The corner (0, 0) becomes (5, 6) in outer, (12, 22) in the window and (112, 122) on the
	// screen; the size stays 2 by 2.
	EXPECT_EQ(inner->ConvertToScreen(BRect(0, 0, 2, 2)), BRect(112, 122, 114, 124));
	EXPECT_EQ(outer->ConvertFromParent(BRect(13, 23, 14, 24)), BRect(6, 7, 7, 8));
	EXPECT_EQ(window->ConvertToScreen(BPoint(0, 0)), BPoint(100, 100));
}

TEST_F(ViewTreeTest, ResizingModesPlaceTheViewWhenItsParentGrows)
{
	// The parent grows by 40 across and 20 down; the child starts at (10, 10, 29, 29).
	struct Case {
		const char* name;
		uint32 mode;
		BRect frame;
	};
	// An edge that follows right or bottom moves by the full growth, a centred view by half of it.
	// For "right" both edges go 40 across, 10 to 50 and 29 to 69; for "left right" the right edge
	// alone moves; for the horizontal centre 10 + 40 / 2 = 30.
	const Case cases[] = {
		{"none", B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(50, 10, 69, 29)},
		{"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 69, 29)},
		{"horizontal centre", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(30, 10, 49, 29)},
		{"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 30, 29, 49)},
		{"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 29, 49)},
		{"vertical centre", B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(10, 20, 29, 39)},
		{"all sides", B_FOLLOW_ALL_SIDES, BRect(10, 10, 69, 49)},
		{"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 69, 49)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// The parent lives on the stack and deletes its child at the end of each pass, so the
		// child must come from the heap. No window is needed for resizing to work.
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
		BView* child = new BView(BRect(10, 10, 29, 29), "child", test.mode, 0);
		parent.AddChild(child);
		parent.ResizeBy(40, 20);
		EXPECT_EQ(child->Frame(), test.frame);
		// Shrinking back restores the frame exactly, even through zero.
		parent.ResizeTo(0, 0);
		// At size zero a "left right" child would have its right edge at 29 - 99 = -70, left of
		// its left edge. The frame comes back exactly only if that shortfall isn't lost on the
		// way.
		parent.ResizeTo(99, 99);
		EXPECT_EQ(child->Frame(), BRect(10, 10, 29, 29));
	}
}

TEST_F(ViewTreeTest, FrameEventsReachOnlyViewsThatAskedAndFollowTheWindowsResize)
{
	HookView* asking = new HookView("asking", BRect(0, 0, 99, 49), B_FOLLOW_ALL_SIDES,
		B_FRAME_EVENTS);
	HookView* silent = new HookView("silent", BRect(0, 50, 99, 99), B_FOLLOW_ALL_SIDES, 0);
	BView* top = new BView(BRect(0, 0, 99, 99), "top", B_FOLLOW_ALL_SIDES, 0);
	top->AddChild(asking);
	top->AddChild(silent);
	BWindow* window = ShowWindow(99, 99, top);
	// The window grows by 50 across and 20 down. The new size passes from the window to top and on
	// to both children, as each follows all sides.
	qb::testing::ResizeWindow(window, 149, 119);
	ASSERT_TRUE(qb::testing::WaitForIdle(window));
	{
		ScopedLock lock(window);
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 149, 119));
		EXPECT_EQ(window->Frame(), BRect(100, 100, 249, 219));
		EXPECT_EQ(top->Frame(), BRect(0, 0, 149, 119));
		EXPECT_EQ(asking->Frame(), BRect(0, 0, 149, 69));
		ASSERT_EQ(asking->resizes.size(), 1u);
		// The hook gets width and height as distances between edges: 99 + 50 = 149 and 49 + 20 =
		// 69.
		EXPECT_EQ(asking->resizes[0], BPoint(149, 69));
		EXPECT_TRUE(silent->resizes.empty());

		asking->MoveTo(5, 6);
		silent->MoveTo(7, 8);
		// The lock is still held, so FrameMoved must have run inside MoveTo. The silent view moves
		// too, but without the flag it isn't told.
		ASSERT_EQ(asking->moves.size(), 1u);
		EXPECT_EQ(asking->moves[0], BPoint(5, 6));
		EXPECT_TRUE(silent->moves.empty());
		// No change, no hook.
		asking->ResizeTo(149, 69);
		EXPECT_EQ(asking->resizes.size(), 1u);
	}
	// The buffer follows the window: its new corner is drawn.
	EXPECT_EQ(qb::testing::Capture(window).width, 150);
	// A bottom edge at 119 means 120 rows of pixels, as edges are inclusive.
	EXPECT_EQ(qb::testing::Capture(window).height, 120);
}

TEST_F(ViewTreeTest, HiddenViewsAreNotDrawnNorFoundUnderThePointer)
{
	BView* top = new BView(BRect(0, 0, 99, 99), "top", B_FOLLOW_NONE, 0);
	top->SetViewColor(kWhite);
	BView* child = new BView(BRect(10, 10, 29, 29), "child", B_FOLLOW_NONE, 0);
	child->SetViewColor(kGreen);
	top->AddChild(child);
	BWindow* window = ShowWindow(99, 99, top);
	EXPECT_EQ(PixelOf(window, 15, 15), Pixel(kGreen));
	{
		ScopedLock lock(window);
		child->Hide();
		EXPECT_TRUE(child->IsHidden());
		// The point lies inside the child's frame, yet the search passes over the hidden view and
		// gives the one behind it.
		EXPECT_EQ(window->FindView(BPoint(15, 15)), top);
	}
	// The redraw may be left to the window's thread, which needs the lock, so the wait comes after
	// the block and before the pixel is read.
	ASSERT_TRUE(qb::testing::WaitForIdle(window));
	EXPECT_EQ(PixelOf(window, 15, 15), Pixel(kWhite));
	{
		ScopedLock lock(window);
		child->Show();
	}
	ASSERT_TRUE(qb::testing::WaitForIdle(window));
	EXPECT_EQ(PixelOf(window, 15, 15), Pixel(kGreen));
}

TEST_F(ViewTreeTest, ZeroAndHugeSizesWork)
{
	BView* view = new BView(BRect(0, 0, 49, 49), "view", B_FOLLOW_NONE, 0);
	view->SetViewColor(kGreen);
	BWindow* window = ShowWindow(99, 99, view);
	{
		ScopedLock lock(window);
		view->ResizeTo(0, 0);
		// A size of zero is still a rectangle of one pixel, since both edges are inclusive.
		EXPECT_EQ(view->Bounds(), BRect(0, 0, 0, 0));
		view->ResizeTo(1e12, 1e12);
		// A loose bound: the view must stay very large, but the exact size it ends up with is left
		// open.
		EXPECT_GT(view->Bounds().Width(), 1e6);
		// A negative size ends up as zero instead of turning the rectangle inside out.
		view->ResizeTo(-5, -5);
		EXPECT_EQ(view->Bounds(), BRect(0, 0, 0, 0));
		// Left huge on purpose for the last check: at its first size of 49 the view would not
		// cover the pixel (99, 99).
		view->ResizeTo(1e12, 1e12);
		window->ResizeTo(0, 0);
		// Draws while the window has this extreme size; otherwise the later resizes could replace
		// it before an update ran.
		window->UpdateIfNeeded();
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 0, 0));
		window->ResizeTo(1e9, 1e9);
		window->UpdateIfNeeded();
		EXPECT_GT(window->Bounds().Width(), 1e6);
		window->ResizeTo(99, 99);
	}
	ASSERT_TRUE(qb::testing::WaitForIdle(window));
	EXPECT_EQ(PixelOf(window, 99, 99), Pixel(kGreen));
}

}  // namespace
