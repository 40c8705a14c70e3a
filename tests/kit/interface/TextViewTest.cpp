// SPDX-License-Identifier: MIT
// Editing in a text view as the user does it: keys, the mouse, the
// clipboard and the primary selection, on text beyond ASCII too.
#include <AppDefs.h>
#include <Clipboard.h>
#include <Messenger.h>

#include "TextEntryTestFixture.h"

namespace {

// A combining acute accent, a Devanagari vowel sign, an emoji and a flag:
// each cluster is one step of the caret, whatever its bytes.
const char kAcute[] = "e\xcc\x81";                         // e + U+0301
// Six code points of three bytes each, 18 bytes in all.
const char kNamaste[] = "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87";
// The last six bytes of kNamaste; the Backspace case subtracts its length to find where the caret
// ends up.
const char kNamasteLastCluster[] = "\xe0\xa4\xa4\xe0\xa5\x87";  // ta + vowel sign e
const char kGrinning[] = "\xf0\x9f\x98\x80";                // U+1F600
// Two code points of four bytes each that make one cluster, so a single step covers 8 bytes.
const char kFlag[] = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";    // regional indicators D, E

// Joins the pieces at run time, since the constants above are arrays and cannot be joined as
// adjacent literals can. {"a", kGrinning, "b"} gives 6 bytes.
std::string Cat(std::initializer_list<std::string> parts)
{
	std::string text;
	for (const std::string& part : parts)
		text += part;
	return text;
}

class TextViewTest : public TextEntryTest {
protected:
	// What the system clipboard holds as text.
	std::string ClipboardText()
	{
		// Stays empty if the clipboard cannot be locked or holds no text, so a caller cannot tell
		// these cases from an empty string.
		std::string text;
		if (!be_clipboard->Lock())
			return text;
		const void* data = nullptr;
		ssize_t size = 0;
		// The data is found by pointer and size and belongs to the clipboard's message, so it is
		// copied by its length, before the unlock.
		if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
			text.assign(static_cast<const char*>(data), (size_t)size);
		be_clipboard->Unlock();
		return text;
	}

	void SetClipboardText(const std::string& text)
	{
		// A fatal assertion returns from the function it stands in, which therefore has to be
		// void.
		ASSERT_TRUE(be_clipboard->Lock());
		// Clear comes first, so that nothing of the former contents stays beside the new text;
		// Commit then hands the finished data over. All of it happens under one lock.
		be_clipboard->Clear();
		be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), (ssize_t)text.size());
		be_clipboard->Commit();
		be_clipboard->Unlock();
	}
};

// Runs each case on the same field: sets text and selection, presses the keys, then compares both.
// All offsets are in bytes, not characters, so a step over one cluster can move the caret by 3, 4
// or more.
TEST_F(TextViewTest, KeySequencesGiveTheTextAndSelectionExpected)
{
	const std::string namaste(kNamaste);
	const int32 namasteEnd = (int32)namaste.size();
	// One byte, four for the emoji, one byte: the emoji lies between offsets 1 and 5. Left from 6
	// stops at 5 and then at 1.
	const std::string emojiText = Cat({"a", kGrinning, "b"});
	struct Case {
		const char* name;
		std::string text;
		// The selection before the keys are pressed. Where start equals end there is only a caret.
		int32 start;
		int32 end;
		std::vector<Key> keys;
		// Text and selection afterwards. Word moves, for example: in "one two  three" the words
		// start at 0, 4 and 9, so Control+Left from 14 goes to 9, then 4. In "one, two three"
		// Control+Right stops at 3, before the comma, then at 8.
		FieldState expected;
	} cases[] = {
		{"typing into an empty field", "", 0, 0, {{"a", 0}, {"b", 0}, {"c", 0}}, {"abc", 3, 3}},
		{"typing over a selection", "hello world", 0, 5, {{"J", 0}}, {"J world", 1, 1}},
		{"typed UTF-8 goes in whole", "x", 1, 1, {{"\xc3\xa4\xc3\xb6", 0}},
			{"x\xc3\xa4\xc3\xb6", 5, 5}},
		{"Backspace takes the character before the caret", "hello", 5, 5, {kBackspace},
			{"hell", 4, 4}},
		{"Backspace takes both bytes of an e with acute", "h\xc3\xa9llo", 3, 3, {kBackspace},
			{"hllo", 1, 1}},
		{"Backspace takes a combining mark with its base", Cat({kAcute, "x"}), 3, 3,
			{kBackspace}, {"x", 0, 0}},
		{"Delete takes a combining mark with its base", Cat({kAcute, "x"}), 0, 0, {kDelete},
			{"x", 0, 0}},
		{"Backspace takes a Devanagari cluster", namaste, namasteEnd, namasteEnd, {kBackspace},
			{namaste.substr(0, namaste.size() - strlen(kNamasteLastCluster)),
				namasteEnd - (int32)strlen(kNamasteLastCluster),
				namasteEnd - (int32)strlen(kNamasteLastCluster)}},
		{"Backspace takes all four bytes of an emoji", emojiText, 5, 5, {kBackspace},
			{"ab", 1, 1}},
		{"Backspace takes both halves of a flag", Cat({"a", kFlag}), 9, 9, {kBackspace},
			{"a", 1, 1}},
		{"Backspace at the start does nothing", "ab", 0, 0, {kBackspace}, {"ab", 0, 0}},
		{"Delete at the end does nothing", "ab", 2, 2, {kDelete}, {"ab", 2, 2}},
		{"Backspace deletes the selection only", "abcdef", 1, 4, {kBackspace}, {"aef", 1, 1}},
		{"Left steps over an emoji whole", emojiText, 6, 6, {kLeft, kLeft}, {emojiText, 1, 1}},
		{"Right steps over a combining sequence whole", Cat({kAcute, "x"}), 0, 0, {kRight},
			{Cat({kAcute, "x"}), 3, 3}},
		{"Left and Right stop at the ends", "ab", 0, 0, {kLeft, kRight, kRight, kRight},
			{"ab", 2, 2}},
		{"Left collapses a selection to its start", "abcdef", 1, 4, {kLeft}, {"abcdef", 1, 1}},
		{"Right collapses a selection to its end", "abcdef", 1, 4, {kRight}, {"abcdef", 4, 4}},
		{"Shift+Left selects backwards", "abc", 3, 3, {Shift(kLeft), Shift(kLeft)},
			{"abc", 1, 3}},
		{"Shift+Right after Shift+Left shrinks the selection", "abc", 3, 3,
			{Shift(kLeft), Shift(kLeft), Shift(kRight)}, {"abc", 2, 3}},
		{"Shift+Home selects to the start", "abcd", 2, 2, {Shift(kHome)}, {"abcd", 0, 2}},
		{"Home then Shift+End selects everything", "abcd", 2, 2, {kHome, Shift(kEnd)},
			{"abcd", 0, 4}},
		{"End moves to the end", "abcd", 1, 1, {kEnd}, {"abcd", 4, 4}},
		{"Home then typing types at the start", "bc", 2, 2, {kHome, {"a", 0}}, {"abc", 1, 1}},
		{"Control+Left moves to the starts of words", "one two  three", 14, 14,
			{Control(kLeft)}, {"one two  three", 9, 9}},
		{"Control+Left twice", "one two  three", 14, 14, {Control(kLeft), Control(kLeft)},
			{"one two  three", 4, 4}},
		{"Control+Right moves to the ends of words", "one, two three", 0, 0,
			{Control(kRight), Control(kRight)}, {"one, two three", 8, 8}},
		{"Shift+Control+Right selects a word", "one two", 0, 0, {Shift(Control(kRight))},
			{"one two", 0, 3}},
		{"Control+Backspace deletes the word before", "one two", 7, 7, {Control(kBackspace)},
			{"one ", 4, 4}},
		{"Control+Delete deletes the word after", "one two", 3, 3, {Control(kDelete)},
			{"one", 3, 3}},
		{"Word moves go by letters of any script", Cat({"x ", namaste, " y"}), 0, 0,
			{Control(kRight), Control(kRight)},
			{Cat({"x ", namaste, " y"}), 2 + namasteEnd, 2 + namasteEnd}},
		{"Control+A selects everything", "abc", 1, 1, {ControlLetter('a')}, {"abc", 0, 3}},
		{"a letter with Control types nothing", "abc", 3, 3, {ControlLetter('b'), {"b",
			B_CONTROL_KEY}}, {"abc", 3, 3}},
		{"Escape and the page keys type nothing", "abc", 3, 3,
			{{"\x1b", 0}, {"\x0b", 0}, {"\x0c", 0}}, {"abc", 3, 3}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Prepare replaces text, selection and focus, so no case depends on what the one before it
		// left in the field.
		Prepare(fFirst, c.text.c_str(), c.start, c.end);
		Press(c.keys);
		EXPECT_EQ(State(fFirst), c.expected);
	}
}

TEST_F(TextViewTest, ANonEditableViewMovesAndSelectsButDoesNotChange)
{
	Prepare(fFirst, "read only", 9, 9);
	{
		ScopedLock lock(fWindow);
		fFirst->TextView()->MakeEditable(false);
	}
	// The caret starts at 9 and the two Shift+Left take the selection back to 7. Delete, cut and
	// paste follow while there is a selection, so each would show in the text if it were let
	// through.
	Press({{"x", 0}, kBackspace, Shift(kLeft), Shift(kLeft), kDelete, ControlLetter('x'),
		ControlLetter('v')});
	EXPECT_EQ(State(fFirst), (FieldState{"read only", 7, 9}));
}

TEST_F(TextViewTest, MaxBytesCutsInsertionsBetweenWholeCharacters)
{
	Prepare(fFirst, "", 0, 0);
	{
		ScopedLock lock(fWindow);
		fFirst->TextView()->SetMaxBytes(4);
	}
	Type("abc");
	// One byte left: the two bytes of a-umlaut do not fit, and are not split.
	Type("\xc3\xa4");
	// One byte is still free: "d" takes it and "e" is dropped. An insertion that is too long is
	// thus cut, not refused as a whole.
	Type("de");
	EXPECT_EQ(State(fFirst), (FieldState{"abcd", 4, 4}));

	// Lowering the maximum cuts the text, again between characters.
	Prepare(fFirst, "a\xc3\xa4", 3, 3);
	{
		ScopedLock lock(fWindow);
		// The text has 3 bytes and the umlaut covers offsets 1 to 3. A cut at 2 would split it, so
		// it goes entirely and the caret moves from 3 back to 1.
		fFirst->TextView()->SetMaxBytes(2);
	}
	EXPECT_EQ(State(fFirst), (FieldState{"a", 1, 1}));
}

TEST_F(TextViewTest, DisallowedCharactersAreNotTyped)
{
	Prepare(fFirst, "", 0, 0);
	{
		ScopedLock lock(fWindow);
		fFirst->TextView()->DisallowChar('x');
		// A code point, not a byte: U+00E4 is typed as the two bytes c3 a4 below.
		fFirst->TextView()->DisallowChar(0xe4);
	}
	Press({{"a", 0}, {"x", 0}, {"\xc3\xa4", 0}, {"b", 0}});
	EXPECT_EQ(State(fFirst).text, "ab");
	{
		ScopedLock lock(fWindow);
		// Lifts the ban for this one character; the same key that was dropped above now goes in.
		fFirst->TextView()->AllowChar('x');
	}
	Type("x");
	EXPECT_EQ(State(fFirst).text, "abx");
}

TEST_F(TextViewTest, ProgrammaticEditsKeepWholeCharactersAndMoveTheSelection)
{
	// Held throughout: the view is called directly here, with no keys or messages to wait for.
	ScopedLock lock(fWindow);
	BTextView* view = fFirst->TextView();
	view->Select(0, 0);
	view->Insert("old");
	view->SetText("h\xc3\xa9llo");
	// Five characters but 6 bytes, as the accented letter takes two.
	EXPECT_EQ(view->TextLength(), 6);
	// New text comes with the caret before it.
	int32 start = -1;
	// No valid offset is -1, so the checks would fail if GetSelection left the values alone.
	int32 end = -1;
	view->GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 0);
	view->Select(4, 6);
	// Insertion before the selection moves it behind the inserted text.
	view->Insert(0, ">>", 2);
	// Two bytes went in at 0, so the selection of 4 to 6 is now 6 to 8 and still covers "lo".
	view->GetSelection(&start, &end);
	EXPECT_EQ(start, 6);
	EXPECT_EQ(end, 8);
	// Offsets inside a character fall back to its start.
	view->Delete(4, 5);
	// In ">>h\xc3\xa9llo" the accented letter covers bytes 3 and 4. The start, 4, falls back to 3
	// while the end, 5, is a boundary already, so the letter goes as a whole.
	EXPECT_STREQ(view->Text(), ">>hllo");
	view->Select(0, 0);
	view->Insert("[");
	EXPECT_STREQ(view->Text(), "[>>hllo");
	char buffer[8];
	// Takes an offset and a length, not two offsets: two bytes from 1 on. The comparison below
	// relies on the terminating null, so the buffer needs room for one byte more.
	view->GetText(1, 2, buffer);
	EXPECT_STREQ(buffer, ">>");
	EXPECT_EQ(view->ByteAt(0), '[');
	// Past the end of the 7 bytes the answer is 0.
	EXPECT_EQ(view->ByteAt(99), 0);
	view->SelectAll();
	// Without arguments it deletes the selection, here the whole text.
	view->Delete();
	EXPECT_EQ(view->TextLength(), 0);
}

TEST_F(TextViewTest, ClipboardRoundTrips)
{
	Prepare(fFirst, "hello world", 6, 11);
	Press(ControlLetter('c'));
	Idle();
	EXPECT_EQ(ClipboardText(), "world");

	// Pasted at the caret, in the same field and in another.
	Press({kEnd, ControlLetter('v')});
	// End drops the selection that was copied, so the paste adds at 11 instead of replacing
	// "world", and the caret ends up at 16.
	EXPECT_EQ(State(fFirst), (FieldState{"hello worldworld", 16, 16}));
	Prepare(fSecond, "<>", 1, 1);
	Press(ControlLetter('v'));
	EXPECT_EQ(State(fSecond), (FieldState{"<world>", 6, 6}));

	// Cut takes the selection to the clipboard.
	Prepare(fFirst, "cut this out", 4, 9);
	Press(ControlLetter('x'));
	// Bytes 4 to 9 are "this " with its space; the caret stays where the selection began.
	EXPECT_EQ(State(fFirst), (FieldState{"cut out", 4, 4}));
	EXPECT_EQ(ClipboardText(), "this ");

	// The classic keys do the same: Control+Insert, Shift+Delete, Shift+Insert.
	Prepare(fFirst, "abc", 0, 1);
	Press(Control(Key{"\x05", 0}));
	Idle();
	EXPECT_EQ(ClipboardText(), "a");
	Prepare(fFirst, "abc", 1, 2);
	// Step by step: the cut of "b" leaves "ac" with the caret at 1, End moves it to 2, and the
	// paste there gives "acb".
	Press({Shift(kDelete), kEnd, Shift(Key{"\x05", 0})});
	EXPECT_EQ(State(fFirst), (FieldState{"acb", 3, 3}));

	// Copying nothing leaves the clipboard as it was.
	Prepare(fFirst, "abc", 1, 1);
	// The selection is empty, and the clipboard still holds the "b" cut just above.
	Press(ControlLetter('c'));
	Idle();
	EXPECT_EQ(ClipboardText(), "b");
}

TEST_F(TextViewTest, EditingMessagesWorkAsTheShortcutsDo)
{
	Prepare(fFirst, "one two", 0, 0);
	// Addresses the text view itself, so the messages reach it without passing through the
	// keyboard shortcuts.
	BMessenger field(fFirst->TextView());
	ASSERT_EQ(field.SendMessage(B_SELECT_ALL), B_OK);
	ASSERT_EQ(field.SendMessage(B_COPY), B_OK);
	// SendMessage returning B_OK only says that the message was delivered. Waiting makes sure that
	// it was also handled, in the order sent: select, then copy.
	Idle();
	EXPECT_EQ(ClipboardText(), "one two");
	ASSERT_EQ(field.SendMessage(B_CUT), B_OK);
	Idle();
	EXPECT_EQ(State(fFirst), (FieldState{"", 0, 0}));
	ASSERT_EQ(field.SendMessage(B_PASTE), B_OK);
	// Pasting does not use up the clipboard, so the second paste adds the same text again after
	// the first.
	ASSERT_EQ(field.SendMessage(B_PASTE), B_OK);
	Idle();
	EXPECT_EQ(State(fFirst).text, "one twoone two");
}

TEST_F(TextViewTest, PastedLinesBecomeOneLine)
{
	SetClipboardText("first\nsecond\tthird\r\n");
	Prepare(fFirst, "", 0, 0);
	Press(ControlLetter('v'));
	// Newline, tab and carriage return become one space each and are not merged or trimmed, so the
	// final \r\n leaves two spaces.
	EXPECT_EQ(State(fFirst).text, "first second third  ");
}

TEST_F(TextViewTest, ClicksPlaceTheCaretAndDragsSelect)
{
	// Preparing the first field last leaves the focus there, so that the click at the end of the
	// test has a focus to move.
	Prepare(fSecond, "", 0, 0);
	Prepare(fFirst, "alpha beta gamma", 0, 0);

	// A click a little right of a character boundary lands on it.
	Click(AtOffset(fFirst, 6, 1));
	// Offset 6 is the start of "beta"; one pixel to the right of it is still nearer to 6 than to
	// 7.
	EXPECT_EQ(State(fFirst), (FieldState{"alpha beta gamma", 6, 6}));

	// Shift+click extends from the caret.
	qb::testing::MouseDown(fWindow, AtOffset(fFirst, 10), B_PRIMARY_MOUSE_BUTTON, 1, B_SHIFT_KEY);
	// The caret at 6 stays as the fixed end and the click supplies the other, 10.
	qb::testing::MouseUp(fWindow, AtOffset(fFirst, 10));
	Idle();
	EXPECT_EQ(State(fFirst), (FieldState{"alpha beta gamma", 6, 10}));

	// A drag selects from the press to the pointer, backwards too.
	qb::testing::MouseDown(fWindow, AtOffset(fFirst, 11));
	// The pointer first goes right to 14, then left past the press. The fixed end stays at 11, so
	// only the last position counts: 2 to 11.
	qb::testing::MouseMove(fWindow, AtOffset(fFirst, 14));
	qb::testing::MouseMove(fWindow, AtOffset(fFirst, 2));
	qb::testing::MouseUp(fWindow, AtOffset(fFirst, 2));
	Idle();
	EXPECT_EQ(State(fFirst), (FieldState{"alpha beta gamma", 2, 11}));

	// The release ends the drag where it happens, with no move before it.
	qb::testing::MouseDown(fWindow, AtOffset(fFirst, 5));
	// With no move in between, the release itself has to extend the selection to 16, the end of
	// the text.
	qb::testing::MouseUp(fWindow, AtOffset(fFirst, 16));
	Idle();
	EXPECT_EQ(State(fFirst), (FieldState{"alpha beta gamma", 5, 16}));

	// A click in another field moves the focus there and places its caret.
	Click(AtOffset(fSecond, 0));
	{
		ScopedLock lock(fWindow);
		EXPECT_TRUE(fSecond->TextView()->IsFocus());
		EXPECT_FALSE(fFirst->TextView()->IsFocus());
	}
}

TEST_F(TextViewTest, DoubleClickSelectsAWordAndTripleClickEverything)
{
	Prepare(fFirst, "alpha beta, gamma", 0, 0);
	BPoint inBeta = AtOffset(fFirst, 7);
	// The click count is passed with each press, so the test does not depend on how fast the
	// presses follow each other.
	qb::testing::MouseDown(fWindow, inBeta, B_PRIMARY_MOUSE_BUTTON, 1);
	qb::testing::MouseUp(fWindow, inBeta);
	qb::testing::MouseDown(fWindow, inBeta, B_PRIMARY_MOUSE_BUTTON, 2);
	qb::testing::MouseUp(fWindow, inBeta);
	Idle();
	// "beta" covers 6 to 10; the comma after it is not part of the word.
	EXPECT_EQ(State(fFirst), (FieldState{"alpha beta, gamma", 6, 10}));

	// Dragging on after a double click selects whole words.
	qb::testing::MouseDown(fWindow, inBeta, B_PRIMARY_MOUSE_BUTTON, 2);
	// Offset 14 is inside "gamma", which covers 12 to 17. The selection runs on to the end of that
	// word and keeps all of "beta", giving 6 to 17.
	qb::testing::MouseMove(fWindow, AtOffset(fFirst, 14));
	qb::testing::MouseUp(fWindow, AtOffset(fFirst, 14));
	Idle();
	EXPECT_EQ(State(fFirst), (FieldState{"alpha beta, gamma", 6, 17}));

	qb::testing::MouseDown(fWindow, inBeta, B_PRIMARY_MOUSE_BUTTON, 3);
	qb::testing::MouseUp(fWindow, inBeta);
	Idle();
	EXPECT_EQ(State(fFirst), (FieldState{"alpha beta, gamma", 0, 17}));
}

TEST_F(TextViewTest, MiddleClickPastesTheLastSelectionWhereItClicks)
{
	// Prepared before the drag, because this sets a selection too and the one to be pasted has to
	// be the last one made.
	Prepare(fSecond, "[]", 0, 0);
	Prepare(fFirst, "take this word", 0, 0);
	qb::testing::MouseDown(fWindow, AtOffset(fFirst, 5));
	qb::testing::MouseMove(fWindow, AtOffset(fFirst, 9));
	qb::testing::MouseUp(fWindow, AtOffset(fFirst, 9));
	Idle();

	qb::testing::MouseDown(fWindow, AtOffset(fSecond, 1), B_TERTIARY_MOUSE_BUTTON);
	qb::testing::MouseUp(fWindow, AtOffset(fSecond, 1));
	Idle();
	// The four letters go in at the click, offset 1, not at the caret that was set at 0, and the
	// caret follows them to 5.
	EXPECT_EQ(State(fSecond), (FieldState{"[this]", 5, 5}));
	// The clipboard is another matter: a selection does not fill it.
	EXPECT_NE(ClipboardText(), "this");
}

TEST_F(TextViewTest, LongTextScrollsToKeepTheCaretInSight)
{
	std::string longText;
	for (int i = 0; i < 20; i++)
		longText += "word" + std::to_string(i) + " ";
	Prepare(fFirst, "", 0, 0);
	Type(longText.c_str());

	// Checks the horizontal position only: the point tested takes its height from the top of the
	// visible area. The end of the selection stands for the caret, which holds here as the
	// selection is empty at each call.
	auto caretInSight = [&]() {
		ScopedLock lock(fWindow);
		BTextView* view = fFirst->TextView();
		int32 start;
		int32 end;
		view->GetSelection(&start, &end);
		BPoint caret = view->PointAt(end);
		return view->Bounds().Contains(BPoint(caret.x, view->Bounds().top));
	};
	// The left edge of the bounds is how far the view is scrolled: 0 at rest, more once the start
	// of the text has moved out of sight.
	auto scroll = [&]() {
		ScopedLock lock(fWindow);
		return fFirst->TextView()->Bounds().left;
	};
	EXPECT_TRUE(caretInSight());
	EXPECT_GT(scroll(), 0);

	Press({kHome});
	EXPECT_TRUE(caretInSight());
	EXPECT_EQ(scroll(), 0);

	// The 130 bytes end in "word18 word19 ", so the two word moves put the caret at 123 and then
	// 116.
	Press({kEnd, Control(kLeft), Control(kLeft)});
	EXPECT_TRUE(caretInSight());

	// Deleting back to a short text leaves no blank scrolled into view.
	Press({kEnd, Shift(kHome), {"x", 0}});
	// The "x" replaced the whole selected text. Had the view kept its old scroll position, the
	// single letter would lie out of sight to the left.
	EXPECT_EQ(scroll(), 0);
	EXPECT_TRUE(caretInSight());
}

}  // namespace
