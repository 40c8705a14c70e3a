// SPDX-License-Identifier: MIT
#include <Button.h>
#include <CheckBox.h>

#include <functional>

#include "ControlsTestFixture.h"

namespace {

// Records the test command when a control is aimed at it.
class RecordingView : public BView {
public:
	RecordingView() : BView(BRect(0, 0, 9, 9), "recorder", B_FOLLOW_NONE, 0) {}

	// Counts the test command and passes other messages to BView, so the base class still gets
	// what the view does not count.
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kTestCommand)
			received++;
		else
			BView::MessageReceived(message);
	}

	// Changed while the window dispatches messages, so read it with the window locked.
	int32 received = 0;
};

// A label for failure traces paired with a factory, so one loop can run the same checks on
// different controls.
struct ControlKind {
	const char* name;
	std::function<BControl*(BRect, BMessage*)> make;
};

// Some tests pick an entry by index: 0 is the button and 1 the check box, so a reordering changes
// what they exercise.
const ControlKind kKinds[] = {
	{"button", [](BRect frame, BMessage* message) -> BControl* {
		 return new BButton(frame, "control", "Label", message);
	 }},
	{"check box", [](BRect frame, BMessage* message) -> BControl* {
		 return new BCheckBox(frame, "control", "Label", message);
	 }},
};

class ControlTest : public ControlsTest {
protected:
	// Takes the window lock itself because some tests add controls after the window is shown.
	// Without a parent the control goes into fTop; repeated calls use the same frame, so controls
	// left in one parent overlap.
	BControl* AddControl(const ControlKind& kind, BView* parent = nullptr)
	{
		BControl* control = kind.make(BRect(20, 20, 119, 44), new BMessage(kTestCommand));
		ScopedLock lock(fWindow);
		(parent != nullptr ? parent : fTop)->AddChild(control);
		return control;
	}
};

TEST_F(ControlTest, FocusMarkShownOnlyWhenFocusedInAnActiveWindow)
{
	struct State {
		const char* name;
		bool focused;
		bool active;
		bool markShown;
	} states[] = {
		{"focused, active window", true, true, true},
		{"focused, inactive window", true, false, false},
		{"not focused, active window", false, true, false},
	};
	ShowAndWait();
	rgb_color mark = keyboard_navigation_color();
	for (const ControlKind& kind : kKinds) {
		BControl* control = AddControl(kind);
		// The order isolates each cause: the second state keeps the focus and changes just the
		// activation, the third activates the window again and drops the focus.
		for (const State& state : states) {
			SCOPED_TRACE(testing::Message() << kind.name << ", " << state.name);
			qb::testing::SetWindowActive(fWindow, state.active);
			{
				ScopedLock lock(fWindow);
				control->MakeFocus(state.focused);
			}
			// The lock is released by now, so the window's thread can redraw before the pixels are
			// counted.
			Idle();
			EXPECT_EQ(CountPixels(control, mark) > 0, state.markShown);
		}
		ScopedLock lock(fWindow);
		// The next kind gets the same frame, so this one has to go first.
		control->RemoveSelf();
		delete control;
	}
}

TEST_F(ControlTest, FocusMarkLeavesTheControlThatLostTheFocus)
{
	BControl* first = AddControl(kKinds[1]);
	// Starts at y 60, below the first control's bottom at 44, so the two pixel counts cannot
	// overlap.
	BControl* second = kKinds[0].make(BRect(20, 60, 119, 84), NULL);
	{
		ScopedLock lock(fWindow);
		fTop->AddChild(second);
	}
	ShowAndWait();
	qb::testing::SetWindowActive(fWindow, true);
	rgb_color mark = keyboard_navigation_color();
	{
		ScopedLock lock(fWindow);
		first->MakeFocus(true);
	}
	Idle();
	EXPECT_GT(CountPixels(first, mark), 0);
	{
		ScopedLock lock(fWindow);
		// The first control is never told to give up the focus; taking it here must also erase the
		// mark there.
		second->MakeFocus(true);
	}
	Idle();
	EXPECT_EQ(CountPixels(first, mark), 0);
	EXPECT_GT(CountPixels(second, mark), 0);
}

TEST_F(ControlTest, AimsAtItsWindowUnlessGivenATarget)
{
	RecordingView* recorder = new RecordingView();
	fWindow->AddChild(recorder);
	BControl* untargeted = AddControl(kKinds[0]);
	BControl* targeted = kKinds[0].make(BRect(20, 60, 119, 84), new BMessage(kTestCommand));
	fTop->AddChild(targeted);
	// The recorder is already in the window, which gives it the looper a messenger needs to reach
	// it.
	targeted->SetTarget(recorder);
	ShowAndWait();

	Click(CenterInWindow(untargeted));
	// Taking the messages also empties the list, so the check after the second click sees that
	// click alone.
	EXPECT_EQ(TakeReceived().size(), 1u);
	Click(CenterInWindow(targeted));
	EXPECT_TRUE(TakeReceived().empty());
	ScopedLock lock(fWindow);
	EXPECT_EQ(recorder->received, 1);
}

TEST_F(ControlTest, TakesThePanelColourOrItsParentsViewColour)
{
	BView* pink = new BView(BRect(0, 0, 199, 99), "pink", B_FOLLOW_NONE, B_WILL_DRAW);
	pink->SetViewColor(255, 128, 128);
	BView* clear = new BView(BRect(0, 100, 199, 149), "clear", B_FOLLOW_NONE, 0);
	// Offers no colour to adopt, so the control must fall back to the panel colour.
	clear->SetViewColor(B_TRANSPARENT_COLOR);
	fTop->AddChild(pink);
	fTop->AddChild(clear);
	for (const ControlKind& kind : kKinds) {
		SCOPED_TRACE(kind.name);
		BControl* onPink = AddControl(kind, pink);
		BControl* onClear = AddControl(kind, clear);
		ScopedLock lock(fWindow);
		EXPECT_EQ(onPink->ViewColor(), make_color(255, 128, 128));
		EXPECT_EQ(onClear->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
	}
}

TEST_F(ControlTest, InvokeAddsTheValueToTheMessageGiven)
{
	BControl* control = AddControl(kKinds[1]);
	ShowAndWait();
	{
		ScopedLock lock(fWindow);
		// 7 is neither on nor off for a check box, so its arrival shows that the value is sent
		// unchanged.
		control->SetValue(7);
		BMessage other(kTestCommand);
		other.AddString("extra", "kept");
		EXPECT_EQ(control->Invoke(&other), B_OK);
		// The value goes into the copy that is sent; the caller's message stays as it was.
		EXPECT_FALSE(other.HasInt32("be:value"));

		control->SetMessage(NULL);
		// With neither an argument nor a message of its own there is nothing to send. The count of
		// one further down confirms that this call delivered nothing.
		EXPECT_NE(control->Invoke(), B_OK);
	}
	Idle();

	std::vector<BMessage> received = TakeReceived();
	ASSERT_EQ(received.size(), 1u);
	int32 value = 0;
	const char* extra = nullptr;
	EXPECT_EQ(received[0].FindInt32("be:value", &value), B_OK);
	EXPECT_EQ(value, 7);
	EXPECT_EQ(received[0].FindString("extra", &extra), B_OK);
	EXPECT_STREQ(extra, "kept");
}

TEST_F(ControlTest, DisablingTakesTheControlOutOfKeyboardNavigation)
{
	for (const ControlKind& kind : kKinds) {
		SCOPED_TRACE(kind.name);
		BControl* control = AddControl(kind);
		ScopedLock lock(fWindow);
		// Without the focus first, the IsFocus() check after disabling would prove nothing.
		control->MakeFocus(true);
		control->SetEnabled(false);
		EXPECT_FALSE(control->IsEnabled());
		EXPECT_FALSE(control->IsFocus());
		EXPECT_EQ(control->Flags() & B_NAVIGABLE, 0u);
		control->SetEnabled(true);
		EXPECT_NE(control->Flags() & B_NAVIGABLE, 0u);
	}
}

TEST_F(ControlTest, NullLabelReadsAsEmpty)
{
	// Lives on the stack and is never attached, so no window is involved.
	BButton button(BRect(0, 0, 9, 9), "button", NULL, NULL);
	EXPECT_STREQ(button.Label(), "");
	button.SetLabel("set");
	EXPECT_STREQ(button.Label(), "set");
	button.SetLabel(NULL);
	EXPECT_STREQ(button.Label(), "");
}

}  // namespace
