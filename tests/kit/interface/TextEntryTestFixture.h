// SPDX-License-Identifier: MIT
// Two text controls and a button in a headless window, with the keys, the
// state and the messages of the fields at hand.
#ifndef QB_TESTS_TEXT_ENTRY_TEST_FIXTURE_H
#define QB_TESTS_TEXT_ENTRY_TEST_FIXTURE_H

#include <Button.h>
#include <InterfaceDefs.h>
#include <TextControl.h>
#include <TextView.h>

#include "ControlsTestFixture.h"

#include <string>
#include <vector>

// What the first field sends on each change of its text.
const uint32 kTestModified = 'tmod';
// What the second field sends.
const uint32 kSecondCommand = 'scnd';

// A key as the display delivers it.
struct Key {
	const char* bytes;
	uint32 modifiers;
};

const Key kBackspace = {"\x08", 0};
const Key kDelete = {"\x7f", 0};
const Key kLeft = {"\x1c", 0};
const Key kRight = {"\x1d", 0};
const Key kHome = {"\x01", 0};
const Key kEnd = {"\x04", 0};
const Key kTab = {"\t", 0};
const Key kEnter = {"\n", 0};

inline Key Shift(Key key)
{
	return Key{key.bytes, key.modifiers | B_SHIFT_KEY};
}

inline Key Control(Key key)
{
	return Key{key.bytes, key.modifiers | B_CONTROL_KEY};
}

// Control with a letter: the letter's control character, as the displays send it.
inline Key ControlLetter(char letter)
{
	static char bytes[26][2];
	int index = letter - 'a';
	bytes[index][0] = (char)(index + 1);
	bytes[index][1] = '\0';
	return Key{bytes[index], B_CONTROL_KEY};
}

// The text and the selection of a text view.
struct FieldState {
	std::string text;
	int32 start;
	int32 end;

	bool operator==(const FieldState& other) const
	{
		return text == other.text && start == other.start && end == other.end;
	}
};

inline std::ostream& operator<<(std::ostream& out, const FieldState& state)
{
	return out << '"' << state.text << "\" [" << state.start << ", " << state.end << ']';
}

class TextEntryTest : public ControlsTest {
protected:
	void SetUp() override
	{
		ControlsTest::SetUp();
		fWindow->recorded = {kTestCommand, kTestModified, kSecondCommand};
		fFirst = new BTextControl(BRect(10, 10, 209, 30), "first", "Name:", "",
			new BMessage(kTestCommand));
		fFirst->SetModificationMessage(new BMessage(kTestModified));
		fTop->AddChild(fFirst);
		fSecond = new BTextControl(BRect(10, 40, 209, 60), "second", "Other:", "",
			new BMessage(kSecondCommand));
		fTop->AddChild(fSecond);
		fButton = new BButton(BRect(10, 70, 109, 94), "button", "Press", new BMessage('bttn'));
		fTop->AddChild(fButton);
		ShowAndWait();
	}

	// Presses the keys in turn and waits until the window has handled them.
	void Press(const std::vector<Key>& keys)
	{
		for (const Key& key : keys)
			qb::testing::KeyDown(fWindow, key.bytes, key.modifiers);
		Idle();
	}

	void Press(Key key) { Press(std::vector<Key>{key}); }

	void Type(const char* text)
	{
		Press(Key{text, 0});
		Idle();
	}

	// Focuses the field and sets its text and selection.
	void Prepare(BTextControl* control, const char* text, int32 start, int32 end)
	{
		{
			ScopedLock lock(fWindow);
			control->SetText(text);
			control->MakeFocus(true);
			control->TextView()->Select(start, end);
		}
		Idle();
		TakeReceived();
	}

	FieldState State(BTextControl* control)
	{
		ScopedLock lock(fWindow);
		FieldState state;
		state.text = control->Text();
		control->TextView()->GetSelection(&state.start, &state.end);
		return state;
	}

	// A point of the field's text line in window coordinates: before the
	// character at offset, or dx to the side of that.
	BPoint AtOffset(BTextControl* control, int32 offset, float dx = 0)
	{
		BPoint point;
		{
			ScopedLock lock(fWindow);
			BTextView* view = control->TextView();
			float height = 0;
			point = view->PointAt(offset, &height);
			point.x += dx;
			point.y += height / 2;
			point = fWindow->ConvertFromScreen(view->ConvertToScreen(point));
		}
		return point;
	}

	std::vector<BMessage> Received(uint32 what)
	{
		std::vector<BMessage> matching;
		for (const BMessage& message : TakeReceived()) {
			if (message.what == what)
				matching.push_back(message);
		}
		return matching;
	}

	BTextControl* fFirst = nullptr;
	BTextControl* fSecond = nullptr;
	BButton* fButton = nullptr;
};

#endif
