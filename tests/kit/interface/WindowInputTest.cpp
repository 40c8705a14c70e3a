// SPDX-License-Identifier: MIT
// Input routing: pointer events to the view under the pointer and to the
// views that asked for them, keys to the focus, Tab through navigable views.
#include "WindowTestFixture.h"

#include <AppDefs.h>
#include <Message.h>
#include <ScrollBar.h>

#include <math.h>

using namespace windowtest;

namespace {

// One call of an input hook. The point is in the view's own coordinates, and the message is a copy
// that can still be read after the hook has returned.
struct Event {
	std::string kind;
	BPoint where;
	uint32 transit;
	BMessage message;
};

// Records every input hook with the message that carried it.
class InputView : public BView {
public:
	InputView(const char* name, BRect frame, uint32 flags = B_WILL_DRAW)
		: BView(frame, name, B_FOLLOW_NONE, flags)
	{
	}

	void MouseDown(BPoint where) override
	{
		Record("down", where, 0);
		// The mask is asked for from inside the hook because SetMouseEventMask is refused outside
		// a click.
		if (trackOnDown)
			SetMouseEventMask(B_POINTER_EVENTS);
	}
	void MouseUp(BPoint where) override { Record("up", where, 0); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		Record("moved", where, transit);
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// The length comes from numBytes, not from a terminating zero, so what is kept is just
		// what the hook was given.
		keys.push_back(std::string(bytes, (size_t)numBytes));
		Record("key", BPoint(), 0);
		// Recording comes on top of the default handling, so the base class still gets the key.
		BView::KeyDown(bytes, numBytes);
	}
	void KeyUp(const char* bytes, int32 numBytes) override
	{
		// Releases go to their own list and not to events, which keeps the indexes of keys and
		// events in step for a view that gets nothing but keys.
		keyUps.push_back(std::string(bytes, (size_t)numBytes));
	}
	void MakeFocus(bool focus) override
	{
		// Noted before the base call, so the list shows each request in the order it came, true
		// for gaining the focus and false for losing it.
		focusCalls.push_back(focus);
		BView::MakeFocus(focus);
	}
	void MessageReceived(BMessage* message) override
	{
		// The wheel has no hook of its own here and is picked out of the general messages, with an
		// empty point.
		if (message->what == B_MOUSE_WHEEL_CHANGED)
			Record("wheel", BPoint(), 0);
		BView::MessageReceived(message);
	}

	// Needs a view attached to a window, since it asks the window for its current message. Without
	// a current message an empty one is stored.
	void Record(const char* kind, BPoint where, uint32 transit)
	{
		BMessage* current = Window()->CurrentMessage();
		events.push_back(Event{kind, where, transit, current != NULL ? *current : BMessage()});
	}

	std::vector<Event> events;
	std::vector<std::string> keys;
	std::vector<std::string> keyUps;
	std::vector<bool> focusCalls;
	bool trackOnDown = false;
};

class WindowInputTest : public HeadlessTest {
protected:
	void SetUp() override
	{
		HeadlessTest::SetUp();
		// The two views fill the upper left part: left spans x 0 to 49, right 50 to 99, both y 0
		// to 49. Points beyond them, such as (150, 90), hit top alone, which records nothing.
		fLeft = new InputView("left", BRect(0, 0, 49, 49));
		fRight = new InputView("right", BRect(50, 0, 99, 49));
		BView* top = new BView(BRect(0, 0, 199, 99), "top", B_FOLLOW_ALL, 0);
		top->AddChild(fLeft);
		top->AddChild(fRight);
		fWindow = ShowWindow(199, 99, top);
	}

	// A failed assertion in a helper ends the helper and not the test, so the test goes on after a
	// timeout with the failure noted.
	void Idle() { ASSERT_TRUE(qb::testing::WaitForIdle(fWindow)); }

	// "kind transit" of each event, emptied afterwards.
	std::vector<std::string> Take(InputView* view)
	{
		std::vector<std::string> summary;
		{
			// The window's thread adds the events, so they are read and cleared under one lock,
			// and none can arrive in between and be lost.
			ScopedLock lock(fWindow);
			for (const Event& event : view->events)
				summary.push_back(event.kind + " " + std::to_string(event.transit));
			view->events.clear();
		}
		return summary;
	}

	InputView* fLeft = NULL;
	InputView* fRight = NULL;
	BWindow* fWindow = NULL;
};

TEST_F(WindowInputTest, MovesCarryTransitCodesForTheViewsTheyEnterAndLeave)
{
	// The four moves enter left, stay in it, cross into right and end over neither. Crossing at x
	// = 60 yields two events, an exit for left and an entry for right.
	qb::testing::MouseMove(fWindow, BPoint(10, 10));
	qb::testing::MouseMove(fWindow, BPoint(20, 10));
	qb::testing::MouseMove(fWindow, BPoint(60, 10));
	qb::testing::MouseMove(fWindow, BPoint(150, 80));
	Idle();
	const std::string entered = "moved " + std::to_string(B_ENTERED_VIEW);
	const std::string inside = "moved " + std::to_string(B_INSIDE_VIEW);
	const std::string exited = "moved " + std::to_string(B_EXITED_VIEW);
	EXPECT_EQ(Take(fLeft), (std::vector<std::string>{entered, inside, exited}));
	EXPECT_EQ(Take(fRight), (std::vector<std::string>{entered, exited}));
}

TEST_F(WindowInputTest, AClickReachesTheViewUnderThePointerWithItsFields)
{
	qb::testing::MouseDown(fWindow, BPoint(60, 10), B_SECONDARY_MOUSE_BUTTON, 2, B_SHIFT_KEY);
	qb::testing::MouseUp(fWindow, BPoint(61, 12));
	Idle();
	EXPECT_TRUE(Take(fLeft).empty());
	ScopedLock lock(fWindow);
	ASSERT_EQ(fRight->events.size(), 2u);
	// A reference into the vector stays good because the lock is held to the end and no event can
	// be added meanwhile.
	const Event& down = fRight->events[0];
	EXPECT_EQ(down.kind, "down");
	// The view starts at x = 50, so 60 in the window is 10 in the view.
	EXPECT_EQ(down.where, BPoint(10, 10));
	BPoint point;
	int32 value;
	int64 when;
	EXPECT_EQ(down.message.FindPoint("where", &point), B_OK);
	// The message carries the click three ways: "where" in window coordinates, "be:view_where" in
	// the view's, and "screen_where" with the window's corner at (100, 100) added.
	EXPECT_EQ(point, BPoint(60, 10));
	EXPECT_EQ(down.message.FindPoint("be:view_where", &point), B_OK);
	EXPECT_EQ(point, BPoint(10, 10));
	EXPECT_EQ(down.message.FindPoint("screen_where", &point), B_OK);
	EXPECT_EQ(point, BPoint(160, 110));
	EXPECT_EQ(down.message.FindInt32("buttons", &value), B_OK);
	EXPECT_EQ(value, B_SECONDARY_MOUSE_BUTTON);
	EXPECT_EQ(down.message.FindInt32("clicks", &value), B_OK);
	EXPECT_EQ(value, 2);
	EXPECT_EQ(down.message.FindInt32("modifiers", &value), B_OK);
	EXPECT_EQ(value, B_SHIFT_KEY);
	EXPECT_EQ(down.message.FindInt64("when", &when), B_OK);
	const Event& up = fRight->events[1];
	EXPECT_EQ(up.kind, "up");
	EXPECT_EQ(up.where, BPoint(11, 12));
	EXPECT_EQ(up.message.FindInt32("buttons", &value), B_OK);
	// The field tells which buttons are still down, so after the release it is zero.
	EXPECT_EQ(value, 0);
}

TEST_F(WindowInputTest, AViewTrackingThePointerGetsMovesAndTheReleaseFromAnywhere)
{
	{
		ScopedLock lock(fWindow);
		// Set under the lock, as the window's thread reads the flag in MouseDown.
		fRight->trackOnDown = true;
	}
	qb::testing::MouseDown(fWindow, BPoint(60, 10));
	// This point is over left, but right still gets it, with the exit code and at 10 - 50 = -40 in
	// its own coordinates.
	qb::testing::MouseMove(fWindow, BPoint(10, 10));
	qb::testing::MouseMove(fWindow, BPoint(150, 90));
	qb::testing::MouseUp(fWindow, BPoint(150, 90));
	// Released: the tracking is over.
	qb::testing::MouseMove(fWindow, BPoint(160, 90));
	Idle();
	ScopedLock lock(fWindow);
	std::vector<std::string> kinds;
	for (const Event& event : fRight->events)
		kinds.push_back(event.kind + " " + std::to_string(event.transit));
	// Four events and no fifth: the move to (160, 90) after the release no longer reaches the
	// view.
	EXPECT_EQ(kinds, (std::vector<std::string>{"down 0",
		"moved " + std::to_string(B_EXITED_VIEW), "moved " + std::to_string(B_OUTSIDE_VIEW),
		"up 0"}));
	ASSERT_EQ(fRight->events.size(), 4u);
	EXPECT_EQ(fRight->events[1].where, BPoint(-40, 10));
	// The release is at x = 150 in the window, so 150 - 50 = 100, outside the view's own bounds.
	EXPECT_EQ(fRight->events[3].where, BPoint(100, 90));
	// The view under the pointer still hears it come and go, not the release.
	ASSERT_EQ(fLeft->events.size(), 2u);
	EXPECT_EQ(fLeft->events[0].transit, (uint32)B_ENTERED_VIEW);
	EXPECT_EQ(fLeft->events[1].transit, (uint32)B_EXITED_VIEW);
}

TEST_F(WindowInputTest, SetEventMaskKeepsPointerEventsComingUntilZeroEndsIt)
{
	{
		ScopedLock lock(fWindow);
		EXPECT_EQ(fLeft->SetEventMask(B_POINTER_EVENTS), B_OK);
		EXPECT_EQ(fLeft->EventMask(), (uint32)B_POINTER_EVENTS);
		// Outside a click there is nothing to track.
		EXPECT_NE(fRight->SetMouseEventMask(B_POINTER_EVENTS), B_OK);
	}
	qb::testing::MouseMove(fWindow, BPoint(150, 90));
	qb::testing::MouseDown(fWindow, BPoint(150, 90));
	qb::testing::MouseUp(fWindow, BPoint(150, 90));
	Idle();
	// The pointer is never over left here. The mask alone brings it the move, the press and the
	// release, and the move says it is outside.
	EXPECT_EQ(Take(fLeft), (std::vector<std::string>{"moved " + std::to_string(B_OUTSIDE_VIEW),
		"down 0", "up 0"}));
	{
		ScopedLock lock(fWindow);
		// A mask of zero ends the subscription, and the same three events at a new point then
		// leave the view with nothing.
		fLeft->SetEventMask(0, 0);
	}
	qb::testing::MouseMove(fWindow, BPoint(151, 90));
	qb::testing::MouseDown(fWindow, BPoint(151, 90));
	qb::testing::MouseUp(fWindow, BPoint(151, 90));
	Idle();
	EXPECT_TRUE(Take(fLeft).empty());
}

TEST_F(WindowInputTest, WithoutPointerHistoryOnlyTheNewestQueuedMoveArrives)
{
	struct Case {
		uint32 options;
		size_t moves;
	};
	for (const Case& test : {Case{0, 5}, Case{B_NO_POINTER_HISTORY, 1}}) {
		SCOPED_TRACE(test.options);
		{
			ScopedLock lock(fWindow);
			// Each pass sets the mask again, so the second runs with the new options instead of
			// those of the first.
			fLeft->SetEventMask(B_POINTER_EVENTS, test.options);
			fLeft->events.clear();
		}
		// The window is held, so the moves pile up in its queue.
		ASSERT_TRUE(fWindow->Lock());
		for (int i = 1; i <= 5; i++)
			qb::testing::MouseMove(fWindow, BPoint(100 + i, 90));
		// Let go before Idle: the window's thread needs the lock to work off the five moves.
		fWindow->Unlock();
		Idle();
		ScopedLock lock(fWindow);
		ASSERT_EQ(fLeft->events.size(), test.moves);
		// The last move is at x = 100 + 5. It must arrive in both cases, since dropping history
		// may drop older moves but not the newest.
		EXPECT_EQ(fLeft->events.back().where, BPoint(105, 90));
	}
}

TEST_F(WindowInputTest, KeysReachTheFocusWithTheirBytesAsTheyAre)
{
	// Plain text, a two-byte letter, control bytes, bytes that aren't valid UTF-8, and several
	// characters in one go. None holds a zero byte, so comparing with a C string loses nothing.
	const char* const cases[] = {"a", " ", "\xc3\xa9", "\x1e", "\x0b", "\xff", "\x01\x02\x7f",
		"\x80\x80", "several keys at once"};
	{
		ScopedLock lock(fWindow);
		fRight->MakeFocus(true);
	}
	for (const char* bytes : cases)
		qb::testing::KeyDown(fWindow, bytes, B_CONTROL_KEY);
	// NULL and an empty string must not reach the view; the count of keys below equals the number
	// of cases without them.
	qb::testing::KeyDown(fWindow, NULL);
	qb::testing::KeyDown(fWindow, "");
	Idle();
	ScopedLock lock(fWindow);
	EXPECT_TRUE(fLeft->keys.empty());
	ASSERT_EQ(fRight->keys.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(fRight->keys[i], cases[i]);
		// Each simulated press brings its release along with the same bytes.
		EXPECT_EQ(fRight->keyUps[i], cases[i]);
	}
	// Event 3 belongs to case 3, the single control byte, because this view recorded nothing but
	// keys.
	const BMessage& message = fRight->events[3].message;
	int8 byte;
	int32 value;
	const char* bytes;
	EXPECT_EQ(message.what, (uint32)B_KEY_DOWN);
	EXPECT_EQ(message.FindString("bytes", &bytes), B_OK);
	EXPECT_STREQ(bytes, "\x1e");
	EXPECT_EQ(message.FindInt8("byte", &byte), B_OK);
	EXPECT_EQ(byte, 0x1e);
	EXPECT_EQ(message.FindInt32("modifiers", &value), B_OK);
	EXPECT_EQ(value, B_CONTROL_KEY);
	EXPECT_EQ(message.FindInt32("raw_char", &value), B_OK);
	EXPECT_TRUE(message.HasInt32("key"));
	EXPECT_TRUE(message.HasInt64("when"));
	const BMessage& several = fRight->events[2].message;
	// The field "byte" holds one entry per byte, so index 1 is the second byte of the two-byte
	// letter. It is negative as an int8, hence the cast below.
	EXPECT_EQ(several.FindInt8("byte", 1, &byte), B_OK);
	EXPECT_EQ((uint8)byte, 0xa9);
}

TEST_F(WindowInputTest, TabAndShiftTabWalkTheNavigableViewsInTreeOrder)
{
	InputView* first = new InputView("first", BRect(0, 50, 9, 59), B_NAVIGABLE);
	BView* plain = new BView(BRect(10, 50, 19, 59), "plain", B_FOLLOW_NONE, 0);
	// The group can't take the focus itself, but its children still have their turn at its place
	// in the tree.
	BView* group = new BView(BRect(20, 50, 99, 59), "group", B_FOLLOW_NONE, 0);
	InputView* inGroup = new InputView("in group", BRect(0, 0, 9, 9), B_NAVIGABLE);
	InputView* hidden = new InputView("hidden", BRect(10, 0, 19, 9), B_NAVIGABLE);
	InputView* last = new InputView("last", BRect(100, 50, 109, 59), B_NAVIGABLE);
	group->AddChild(inGroup);
	group->AddChild(hidden);
	{
		ScopedLock lock(fWindow);
		// The first child of the window is the top view made in SetUp. The left and right views in
		// it lack B_NAVIGABLE and are no stops for Tab.
		BView* top = fWindow->ChildAt(0);
		top->AddChild(first);
		top->AddChild(plain);
		top->AddChild(group);
		top->AddChild(last);
		// Navigable but hidden, so the walk must go from "in group" straight to "last".
		hidden->Hide();
	}
	std::vector<std::string> focus;
	// Waits before it looks, because the key is handled on the window's thread.
	auto press = [&](uint32 modifiers) {
		qb::testing::KeyDown(fWindow, "\t", modifiers);
		Idle();
		ScopedLock lock(fWindow);
		focus.push_back(fWindow->CurrentFocus() ? fWindow->CurrentFocus()->Name() : "none");
	};
	press(0);
	press(0);
	press(0);
	press(0);
	press(B_SHIFT_KEY);
	press(B_SHIFT_KEY);
	// The fourth Tab wraps from the last view to the first, and the first Shift-Tab wraps the
	// other way.
	EXPECT_EQ(focus, (std::vector<std::string>{"first", "in group", "last", "first", "last",
		"in group"}));
	ScopedLock lock(fWindow);
	// Each view that lost the focus was told.
	EXPECT_EQ(first->focusCalls, (std::vector<bool>{true, false, true, false}));
	EXPECT_TRUE(inGroup->IsFocus());
	EXPECT_FALSE(first->IsFocus());
}

TEST_F(WindowInputTest, TheWheelGoesToTheViewUnderThePointerAndScrollsItsBar)
{
	BScrollBar* bar = NULL;
	{
		ScopedLock lock(fWindow);
		// The bar's target is the right view, which ties the bar's value to that view's scrolling.
		bar = new BScrollBar(BRect(110, 0, 124, 49), "bar", fRight, 0, 1000, B_VERTICAL);
		fWindow->ChildAt(0)->AddChild(bar);
	}
	qb::testing::Wheel(fWindow, BPoint(60, 10), 2);
	// This point is over neither view, so it adds no event to them.
	qb::testing::Wheel(fWindow, BPoint(150, 90), 2);
	Idle();
	ScopedLock lock(fWindow);
	EXPECT_EQ(fRight->events.size(), 1u);
	EXPECT_TRUE(fLeft->events.empty());
	// How far one turn scrolls is left open; what counts is that the bar moved and that its target
	// scrolled by the same amount.
	EXPECT_GT(bar->Value(), 0);
	EXPECT_EQ(fRight->Bounds().top, bar->Value());
}

TEST_F(WindowInputTest, PointerEventsAtUnusablePositionsReachNoView)
{
	const float nan = NAN;
	const float inf = INFINITY;
	// Values that aren't numbers, infinities, a number far beyond the window, and an ordinary
	// point just outside its corner.
	for (BPoint where : {BPoint(nan, 10), BPoint(10, nan), BPoint(inf, 10), BPoint(-inf, -inf),
			 BPoint(1e20f, 1e20f), BPoint(-5, -5)}) {
		qb::testing::MouseMove(fWindow, where);
		qb::testing::MouseDown(fWindow, where);
		qb::testing::MouseUp(fWindow, where);
		qb::testing::Wheel(fWindow, where, 1);
	}
	Idle();
	EXPECT_TRUE(Take(fLeft).empty());
	EXPECT_TRUE(Take(fRight).empty());
	// And the window still routes a good one.
	qb::testing::MouseDown(fWindow, BPoint(5, 5));
	Idle();
	EXPECT_EQ(Take(fLeft), (std::vector<std::string>{"down 0"}));
}

TEST_F(WindowInputTest, GetMouseReportsThePointerInViewCoordinates)
{
	qb::testing::MouseDown(fWindow, BPoint(70, 30), B_PRIMARY_MOUSE_BUTTON);
	Idle();
	{
		ScopedLock lock(fWindow);
		BPoint where;
		uint32 buttons;
		fRight->GetMouse(&where, &buttons);
		// The view starts at x = 50, so 70 becomes 20.
		EXPECT_EQ(where, BPoint(20, 30));
		EXPECT_EQ(buttons, (uint32)B_PRIMARY_MOUSE_BUTTON);
		// With the last argument false the position must be the same as before.
		fRight->GetMouse(&where, &buttons, false);
		EXPECT_EQ(where, BPoint(20, 30));
	}
	qb::testing::MouseUp(fWindow, BPoint(70, 30));
	Idle();
	ScopedLock lock(fWindow);
	BPoint where;
	// Starts at a wrong value, so the zero below shows that GetMouse wrote it.
	uint32 buttons = 99;
	fLeft->GetMouse(&where, &buttons);
	// Left starts at the window's corner, so the numbers don't change, and the pointer is reported
	// even though it lies outside the view.
	EXPECT_EQ(where, BPoint(70, 30));
	EXPECT_EQ(buttons, 0u);
}

}  // namespace
