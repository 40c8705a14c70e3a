// SPDX-License-Identifier: MIT
// The text control as a control: its messages, the focus and its frame,
// keyboard navigation, the blinking caret and what it draws.
#include <ScrollView.h>
#include <Window.h>

#include "TextEntryTestFixture.h"

#include <math.h>

namespace {

// Half a blink of the caret.
const bigtime_t kCaretBlinkInterval = 500000;

const char kArabic[] = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";            // marhaba
const char kDevanagari[] = "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87";
const char kChinese[] = "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c";  // ni hao shi jie

class TextControlTest : public TextEntryTest {
protected:
	BView* FocusedView()
	{
		ScopedLock lock(fWindow);
		return fWindow->CurrentFocus();
	}

	// A pixel on the top ring of the control's field frame, in window coordinates.
	BPoint OnFieldFrame(BTextControl* control)
	{
		float divider;
		{
			ScopedLock lock(fWindow);
			divider = control->Divider();
		}
		return InWindow(control, BPoint(divider + 10, 0));
	}

	uint32 PixelAt(BPoint point)
	{
		return qbtest::Pixel(qb::testing::PixelAt(fWindow, (int32)point.x, (int32)point.y));
	}

	// Pixels of the view near black: where text is drawn in the text colour.
	int32 DarkPixels(BView* view)
	{
		BRect area;
		{
			ScopedLock lock(fWindow);
			area = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		}
		int32 count = 0;
		for (uint32 pixel : qb::testing::Capture(fWindow, area).pixels) {
			rgb_color color = {uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel), 255};
			count += color.red < 64 && color.green < 64 && color.blue < 64;
		}
		return count;
	}

	// The caret's column, halfway down the line, before offset.
	BPoint CaretPoint(BTextControl* control, int32 offset) { return AtOffset(control, offset); }
};

TEST_F(TextControlTest, EveryChangeSendsTheModificationMessage)
{
	Prepare(fFirst, "", 0, 0);
	Press({{"a", 0}, {"b", 0}});
	std::vector<BMessage> modified = Received(kTestModified);
	ASSERT_EQ(modified.size(), 2u);
	void* source = nullptr;
	EXPECT_EQ(modified[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fFirst);

	// Moving and selecting change nothing.
	Press({kLeft, Shift(kHome), kEnd});
	EXPECT_TRUE(Received(kTestModified).empty());

	Press({kBackspace});
	EXPECT_EQ(Received(kTestModified).size(), 1u);
	Press({ControlLetter('a'), ControlLetter('x')});
	EXPECT_EQ(Received(kTestModified).size(), 1u);
	EXPECT_EQ(State(fFirst).text, "");

	// An edit that deletes and inserts is one change: typing over a
	// selection, pasting over it, setting the text.
	Prepare(fFirst, "replace me", 0, 7);
	Type("R");
	EXPECT_EQ(Received(kTestModified).size(), 1u);
	Press({ControlLetter('a'), ControlLetter('c'), ControlLetter('v')});
	EXPECT_EQ(Received(kTestModified).size(), 1u);
	{
		ScopedLock lock(fWindow);
		fFirst->SetText("new text");
	}
	Idle();
	EXPECT_EQ(Received(kTestModified).size(), 1u);
	EXPECT_EQ(State(fFirst).text, "new text");

	// A key that changes nothing sends nothing, nor does a field without the message.
	Press({kHome, kBackspace});
	EXPECT_TRUE(Received(kTestModified).empty());
	Prepare(fSecond, "", 0, 0);
	Type("z");
	EXPECT_TRUE(TakeReceived().empty());
}

TEST_F(TextControlTest, EnterAndLeavingAChangedFieldSendTheControlsMessage)
{
	Prepare(fFirst, "text", 4, 4);
	Press({kEnter});
	std::vector<BMessage> invoked = Received(kTestCommand);
	ASSERT_EQ(invoked.size(), 1u);
	void* source = nullptr;
	EXPECT_EQ(invoked[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fFirst);
	EXPECT_EQ(State(fFirst).text, "text");

	// Leaving without a change since: nothing; after a change: the message.
	Press({kTab});
	EXPECT_TRUE(Received(kTestCommand).empty());
	Prepare(fFirst, "text", 4, 4);
	Press({{"s", 0}, kTab});
	EXPECT_EQ(Received(kTestCommand).size(), 1u);

	// Enter sends it once, and leaving after that has nothing new to send.
	Prepare(fFirst, "", 0, 0);
	Press({{"x", 0}, kEnter, kTab});
	EXPECT_EQ(Received(kTestCommand).size(), 1u);
}

TEST_F(TextControlTest, TabMovesThroughTheFieldsAndSelectsWhatItEnters)
{
	{
		ScopedLock lock(fWindow);
		fFirst->SetText("first");
		fSecond->SetText("second");
	}
	// The fields take part in navigation, not the controls around them.
	Press({kTab});
	EXPECT_EQ(FocusedView(), fFirst->TextView());
	EXPECT_EQ(State(fFirst), (FieldState{"first", 0, 5}));
	Press({kTab});
	EXPECT_EQ(FocusedView(), fSecond->TextView());
	EXPECT_EQ(State(fSecond), (FieldState{"second", 0, 6}));
	Press({kTab});
	EXPECT_EQ(FocusedView(), fButton);
	Press({Shift(kTab)});
	EXPECT_EQ(FocusedView(), fSecond->TextView());

	// A disabled field is passed over, and its control will not take the focus.
	{
		ScopedLock lock(fWindow);
		fSecond->SetEnabled(false);
		EXPECT_FALSE(fSecond->TextView()->IsFocus());
		fFirst->MakeFocus(true);
	}
	Press({kTab});
	EXPECT_EQ(FocusedView(), fButton);
	{
		ScopedLock lock(fWindow);
		fSecond->SetEnabled(true);
		fSecond->MakeFocus(true);
		EXPECT_TRUE(fSecond->TextView()->IsFocus());
	}
}

TEST_F(TextControlTest, ADisabledFieldTakesNoInput)
{
	Prepare(fFirst, "fixed", 5, 5);
	{
		ScopedLock lock(fWindow);
		fFirst->SetEnabled(false);
	}
	Idle();
	Click(AtOffset(fFirst, 2));
	Press({{"x", 0}, kBackspace, kEnter});
	EXPECT_EQ(State(fFirst).text, "fixed");
	EXPECT_TRUE(TakeReceived().empty());
	EXPECT_NE(FocusedView(), fFirst->TextView());

	// Its text is drawn greyed: no pixel of the field is near black.
	EXPECT_EQ(DarkPixels(fFirst->TextView()), 0);
	{
		ScopedLock lock(fWindow);
		fFirst->SetEnabled(true);
	}
	Idle();
	EXPECT_GT(DarkPixels(fFirst->TextView()), 0);
}

TEST_F(TextControlTest, TheFrameShowsTheFocusInAnActiveWindowOnly)
{
	const uint32 navigation = qbtest::Pixel(keyboard_navigation_color());
	BPoint first = OnFieldFrame(fFirst);
	BPoint second = OnFieldFrame(fSecond);
	EXPECT_NE(PixelAt(first), navigation);

	Prepare(fFirst, "", 0, 0);
	EXPECT_EQ(PixelAt(first), navigation);
	EXPECT_NE(PixelAt(second), navigation);

	Press({kTab});
	EXPECT_NE(PixelAt(first), navigation);
	EXPECT_EQ(PixelAt(second), navigation);

	qb::testing::SetWindowActive(fWindow, false);
	Idle();
	EXPECT_NE(PixelAt(second), navigation);
	qb::testing::SetWindowActive(fWindow, true);
	Idle();
	EXPECT_EQ(PixelAt(second), navigation);
	EXPECT_EQ(qbtest::DifferenceFromRepaint(fWindow, fSecond), "");
}

TEST_F(TextControlTest, AScrollViewAroundATextViewShowsItsFocus)
{
	BTextView* view = new BTextView(BRect(12, 112, 111, 131), "framed", BRect(2, 2, 97, 17),
		B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	BScrollView* frame = new BScrollView("frame", view);
	auto highlighted = [&] {
		ScopedLock lock(fWindow);
		return frame->IsBorderHighlighted();
	};
	{
		ScopedLock lock(fWindow);
		fTop->AddChild(frame);
		view->MakeFocus(true);
	}
	EXPECT_TRUE(highlighted());
	qb::testing::SetWindowActive(fWindow, false);
	Idle();
	EXPECT_FALSE(highlighted());
	qb::testing::SetWindowActive(fWindow, true);
	Idle();
	EXPECT_TRUE(highlighted());
	Press({kTab});
	EXPECT_FALSE(highlighted());
}

TEST_F(TextControlTest, TheFieldLooksAsARepaintAfterEveryEdit)
{
	std::string longText;
	for (int i = 0; i < 12; i++)
		longText += "scrolling text " + std::to_string(i) + " ";
	struct Step {
		const char* name;
		std::vector<Key> keys;
	} steps[] = {
		{"typed", {{"hello", 0}, {" world", 0}}},
		{"selected backwards", {Shift(kLeft), Shift(kLeft), Shift(Control(kLeft))}},
		{"typed over the selection", {{"X", 0}}},
		{"scrolled by long text", {{longText.c_str(), 0}}},
		{"moved home", {kHome}},
		{"selected to the end", {Shift(kEnd)}},
		{"deleted", {kBackspace}},
		{"typed beyond Latin", {{kArabic, 0}, {" ", 0}, {kDevanagari, 0}, {" ", 0},
			{kChinese, 0}}},
		{"stepped into the text", {kLeft, kLeft, kLeft}},
		{"left", {kTab}},
	};
	Prepare(fFirst, "", 0, 0);
	for (const Step& step : steps) {
		SCOPED_TRACE(step.name);
		Press(step.keys);
		EXPECT_EQ(qbtest::DifferenceFromRepaint(fWindow, fFirst), "");
	}
}

// A plain view drawing a string where the field draws its text, as the field does.
class ReferenceText : public BView {
public:
	ReferenceText(BRect frame, const char* text, BPoint where)
		: BView(frame, "reference", B_FOLLOW_NONE, B_WILL_DRAW),
		  fText(text),
		  fWhere(where)
	{
		SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	}

	void Draw(BRect) override
	{
		SetDrawingMode(B_OP_OVER);
		SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
		DrawString(fText.c_str(), fWhere);
	}

private:
	std::string fText;
	BPoint fWhere;
};

TEST_F(TextControlTest, TextBeyondLatinDrawsAsTheKitDrawsStringsWithCaretsBetweenClusters)
{
	for (const char* text : {kArabic, kDevanagari, kChinese}) {
		SCOPED_TRACE(text);
		BRect field;
		BPoint where;
		ReferenceText* reference = nullptr;
		{
			ScopedLock lock(fWindow);
			fFirst->SetText(text);
			BTextView* view = fFirst->TextView();
			field = view->Bounds();
			font_height metrics;
			view->GetFontHeight(&metrics);
			where = BPoint(view->TextRect().left, view->TextRect().top + ceilf(metrics.ascent));
			reference = new ReferenceText(BRect(10, 100, 10 + field.Width(), 100 + field.Height()),
				text, where);
			fTop->AddChild(reference);
		}
		Idle();
		BRect shownField;
		BRect shownReference;
		{
			ScopedLock lock(fWindow);
			BTextView* view = fFirst->TextView();
			shownField = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
			shownReference = fWindow->ConvertFromScreen(reference->ConvertToScreen(
				reference->Bounds()));
		}
		qb::testing::Snapshot drawn = qb::testing::Capture(fWindow, shownField);
		EXPECT_EQ(qbtest::FirstDifference(drawn, qb::testing::Capture(fWindow, shownReference)),
			"");
		EXPECT_GT(DarkPixels(fFirst->TextView()), 0);

		// Each caret stop is where the text before it ends when drawn alone.
		{
			ScopedLock lock(fWindow);
			BTextView* view = fFirst->TextView();
			view->Select(0, 0);
			int32 length = view->TextLength();
			for (int32 step = 0; step < length; step++) {
				int32 before;
				view->GetSelection(&before, NULL);
				int32 after = before;
				view->KeyDown("\x1d", 1);
				view->GetSelection(&after, NULL);
				ASSERT_GT(after, before);
				EXPECT_FLOAT_EQ(view->PointAt(after).x,
					view->TextRect().left + view->StringWidth(text, after));
				if (after == length)
					break;
			}
			reference->RemoveSelf();
			delete reference;
		}
	}
}

TEST_F(TextControlTest, TheCaretBlinksOnlyWhileTheFieldIsFocusedInAnActiveWindow)
{
	Prepare(fFirst, "blink ", 6, 6);
	BPoint caret = CaretPoint(fFirst, 6);
	const uint32 ink = qbtest::Pixel(ui_color(B_DOCUMENT_TEXT_COLOR));
	const uint32 paper = qbtest::Pixel(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	// It shows, goes off and comes back by itself.
	EXPECT_TRUE(qbtest::WaitFor([&] { return PixelAt(caret) == ink; }));
	EXPECT_TRUE(qbtest::WaitFor([&] { return PixelAt(caret) == paper; }));
	EXPECT_TRUE(qbtest::WaitFor([&] { return PixelAt(caret) == ink; }));

	// Inactive, it is hidden and stays so.
	qb::testing::SetWindowActive(fWindow, false);
	Idle();
	EXPECT_EQ(PixelAt(caret), paper);
	ASSERT_TRUE(qbtest::LetTicksPass(kCaretBlinkInterval));
	Idle();
	EXPECT_EQ(PixelAt(caret), paper);

	// Back, it blinks again; unfocused, it is gone.
	qb::testing::SetWindowActive(fWindow, true);
	EXPECT_TRUE(qbtest::WaitFor([&] { return PixelAt(caret) == ink; }));
	Press({kTab});
	EXPECT_EQ(PixelAt(caret), paper);
	ASSERT_TRUE(qbtest::LetTicksPass(kCaretBlinkInterval));
	Idle();
	EXPECT_EQ(PixelAt(caret), paper);
}

// Counts its drawings, to show that a caret that is not shown costs none.
class CountingTextView : public BTextView {
public:
	explicit CountingTextView(BRect frame)
		: BTextView(frame, "counting", BRect(2, 2, frame.Width() - 2, 18), B_FOLLOW_NONE,
			B_WILL_DRAW | B_NAVIGABLE)
	{
	}

	void Draw(BRect updateRect) override
	{
		draws++;
		BTextView::Draw(updateRect);
	}

	int32 draws = 0;  // read with the window locked
};

TEST_F(TextControlTest, NoBlinkRedrawsTheViewWhileItIsUnfocusedOrTheWindowInactive)
{
	CountingTextView* view = new CountingTextView(BRect(10, 110, 109, 130));
	{
		ScopedLock lock(fWindow);
		fTop->AddChild(view);
		view->SetText("quiet");
	}
	Idle();
	auto draws = [&] {
		ScopedLock lock(fWindow);
		return view->draws;
	};
	struct Case {
		const char* name;
		bool focused;
		bool active;
	} cases[] = {
		{"unfocused", false, true},
		{"focused in an inactive window", true, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		{
			ScopedLock lock(fWindow);
			view->MakeFocus(c.focused);
		}
		qb::testing::SetWindowActive(fWindow, c.active);
		Idle();
		int32 before = draws();
		ASSERT_TRUE(qbtest::LetTicksPass(kCaretBlinkInterval));
		Idle();
		EXPECT_EQ(draws(), before);
	}
	// Focused in an active window, it does blink.
	qb::testing::SetWindowActive(fWindow, true);
	Idle();
	int32 before = draws();
	EXPECT_TRUE(qbtest::WaitFor([&] { return draws() > before; }));
}

// A plain view that counts its drawings.
class CountingView : public BView {
public:
	explicit CountingView(BRect frame)
		: BView(frame, "counting", B_FOLLOW_NONE, B_WILL_DRAW)
	{
	}

	void Draw(BRect) override { draws++; }

	int32 draws = 0;  // read with the window locked
};

// A text control that counts the drawings of its label and frame.
class CountingTextControl : public BTextControl {
public:
	explicit CountingTextControl(BRect frame)
		: BTextControl(frame, "counted", "Count:", "", NULL)
	{
	}

	void Draw(BRect updateRect) override
	{
		draws++;
		BTextControl::Draw(updateRect);
	}

	int32 draws = 0;  // read with the window locked
};

TEST_F(TextControlTest, EditingRedrawsTheTextAloneAndFocusTheFrameToo)
{
	CountingView* sibling = new CountingView(BRect(220, 10, 289, 60));
	CountingTextControl* control = new CountingTextControl(BRect(10, 100, 209, 120));
	{
		ScopedLock lock(fWindow);
		fTop->AddChild(sibling);
		fTop->AddChild(control);
	}
	Idle();
	auto draws = [&] {
		ScopedLock lock(fWindow);
		return std::make_pair(sibling->draws, control->draws);
	};
	Click(AtOffset(control, 0));
	auto focused = draws();
	EXPECT_GT(focused.second, 0);

	Press({{"some text", 0}, Shift(kLeft), Shift(Control(kLeft)), kBackspace, kEnd,
		ControlLetter('a')});
	// The caret's blink draws the field alone too.
	ASSERT_TRUE(qbtest::LetTicksPass(kCaretBlinkInterval));
	Idle();
	EXPECT_EQ(draws(), focused);

	Press({kTab});
	auto left = draws();
	EXPECT_EQ(left.first, focused.first);
	EXPECT_GT(left.second, focused.second);
}

TEST_F(TextControlTest, TheDividerAndAlignmentPlaceTheLabelAndText)
{
	ScopedLock lock(fWindow);
	// By default the field starts just after the label.
	float labelWidth = fFirst->StringWidth("Name:");
	EXPECT_GT(fFirst->Divider(), labelWidth);
	EXPECT_LT(fFirst->Divider(), labelWidth + 20);
	BTextView* view = fFirst->TextView();
	EXPECT_GT(view->Frame().left, fFirst->Divider());

	fFirst->SetDivider(80);
	EXPECT_EQ(fFirst->Divider(), 80);
	EXPECT_GT(view->Frame().left, 80);
	EXPECT_LT(view->Frame().left, 84);
	EXPECT_LE(view->Frame().right, fFirst->Bounds().right);

	fFirst->SetText("right");
	float leftAligned = view->PointAt(0).x;
	fFirst->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_RIGHT);
	alignment label;
	alignment text;
	fFirst->GetAlignment(&label, &text);
	EXPECT_EQ(label, B_ALIGN_RIGHT);
	EXPECT_EQ(text, B_ALIGN_RIGHT);
	EXPECT_GT(view->PointAt(0).x, leftAligned);
	EXPECT_NEAR(view->PointAt(view->TextLength()).x, view->TextRect().right + 1, 1);

	// A control built without a size, as programs do before
	// ResizeToPreferred, fits its field in once sized.
	BTextControl* unsized = new BTextControl(BRect(10, 100, 10, 100), "unsized", "Label:", "",
		NULL);
	fTop->AddChild(unsized);
	unsized->ResizeToPreferred();
	unsized->ResizeTo(150, unsized->Bounds().Height());
	BRect field = unsized->TextView()->Frame();
	EXPECT_GT(field.left, unsized->Divider());
	EXPECT_LT(field.right, unsized->Bounds().right);
	EXPECT_GT(field.right, unsized->Bounds().right - 4);
	EXPECT_GT(field.Height(), unsized->TextView()->LineHeight());
	EXPECT_LT(field.bottom, unsized->Bounds().bottom);

	// The preferred height holds one line in the frame.
	float width;
	float height;
	fFirst->GetPreferredSize(&width, &height);
	EXPECT_GE(height, view->LineHeight() + 4);
	EXPECT_EQ(width, fFirst->Bounds().Width());
}

}  // namespace
