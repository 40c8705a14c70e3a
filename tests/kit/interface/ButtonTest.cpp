// SPDX-License-Identifier: MIT
#include <Button.h>

#include <math.h>

#include "ControlsTestFixture.h"

namespace {

// How long a key press shows the button pressed.
const bigtime_t kKeyPressLook = 50000;

class ButtonTest : public ControlsTest {
protected:
	void SetUp() override
	{
		ControlsTest::SetUp();
		fButton = new BButton(BRect(20, 20, 119, 44), "button", "Press me",
			new BMessage(kTestCommand));
		fTop->AddChild(fButton);
		fOther = new BButton(BRect(20, 60, 119, 84), "other", "Other", new BMessage('othr'));
		fTop->AddChild(fOther);
		ShowAndWait();
	}

	int32 ButtonValue()
	{
		ScopedLock lock(fWindow);
		return fButton->Value();
	}

	// A key press's pressed look ends by itself a moment after the press.
	bool BecomesReleased(BButton* button)
	{
		return qbtest::WaitFor([&]() {
			ScopedLock lock(fWindow);
			return button->Value() == B_CONTROL_OFF;
		});
	}

	void Focus(BView* view)
	{
		ScopedLock lock(fWindow);
		view->MakeFocus(true);
	}

	BButton* fButton = nullptr;
	BButton* fOther = nullptr;
};

TEST_F(ButtonTest, ClickSendsACopyOfTheMessageWithWhenSourceAndValue)
{
	bigtime_t before = system_time();
	Click(CenterInWindow(fButton));

	std::vector<BMessage> received = TakeReceived();
	ASSERT_EQ(received.size(), 1u);
	const BMessage& message = received[0];
	int64 when = 0;
	void* source = nullptr;
	int32 value = -1;
	EXPECT_EQ(message.FindInt64("when", &when), B_OK);
	EXPECT_GE(when, before);
	EXPECT_EQ(message.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fButton);
	EXPECT_EQ(message.FindInt32("be:value", &value), B_OK);
	EXPECT_EQ(value, B_CONTROL_ON);

	// The button keeps its own message; each click sends a fresh copy.
	Click(CenterInWindow(fButton));
	EXPECT_EQ(TakeReceived().size(), 1u);
	ScopedLock lock(fWindow);
	EXPECT_FALSE(fButton->Message()->HasInt32("be:value"));
	EXPECT_EQ(fButton->Value(), B_CONTROL_OFF);
}

TEST_F(ButtonTest, InvokesOnlyWhenReleasedInside)
{
	BPoint inside = CenterInWindow(fButton);
	BPoint outside = InWindow(fButton, BPoint(200, 10));
	struct Case {
		const char* name;
		std::vector<BPoint> moves;
		BPoint release;
		size_t invocations;
	} cases[] = {
		{"released where pressed", {}, inside, 1},
		{"dragged off and released outside", {outside}, outside, 0},
		{"dragged off and back", {outside, inside}, inside, 1},
		{"released outside without a move", {}, outside, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		qb::testing::MouseDown(fWindow, inside);
		for (BPoint move : c.moves)
			qb::testing::MouseMove(fWindow, move);
		qb::testing::MouseUp(fWindow, c.release);
		Idle();
		EXPECT_EQ(TakeReceived().size(), c.invocations);
		EXPECT_EQ(ButtonValue(), B_CONTROL_OFF);
	}
}

TEST_F(ButtonTest, LooksPressedOnlyWhileHeldOverIt)
{
	BPoint inside = CenterInWindow(fButton);
	// A pixel of the face, clear of the label and the edges.
	BPoint face = InWindow(fButton, BPoint(4, 4));
	rgb_color released = qb::testing::PixelAt(fWindow, (int32)face.x, (int32)face.y);

	qb::testing::MouseDown(fWindow, inside);
	Idle();
	EXPECT_EQ(ButtonValue(), B_CONTROL_ON);
	rgb_color pressed = qb::testing::PixelAt(fWindow, (int32)face.x, (int32)face.y);
	EXPECT_NE(pressed, released);

	qb::testing::MouseMove(fWindow, InWindow(fButton, BPoint(-30, -10)));
	Idle();
	EXPECT_EQ(ButtonValue(), B_CONTROL_OFF);
	EXPECT_EQ(qb::testing::PixelAt(fWindow, (int32)face.x, (int32)face.y), released);

	qb::testing::MouseMove(fWindow, inside);
	Idle();
	EXPECT_EQ(qb::testing::PixelAt(fWindow, (int32)face.x, (int32)face.y), pressed);
	qb::testing::MouseUp(fWindow, inside);
	Idle();
	EXPECT_EQ(qb::testing::PixelAt(fWindow, (int32)face.x, (int32)face.y), released);
}

TEST_F(ButtonTest, SpaceAndEnterInvokeTheFocusedButtonOnly)
{
	{
		ScopedLock lock(fWindow);
		fButton->MakeFocus(true);
	}
	struct Case {
		const char* bytes;
		size_t invocations;
	} cases[] = {{" ", 1}, {"\n", 1}, {"a", 0}, {"\x1e", 0}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "key byte " << (int)c.bytes[0]);
		qb::testing::KeyDown(fWindow, c.bytes);
		Idle();
		EXPECT_EQ(TakeReceived().size(), c.invocations);
		EXPECT_TRUE(BecomesReleased(fButton));
	}

	// The keys go to the focus: with the other button focused, ours stays quiet.
	{
		ScopedLock lock(fWindow);
		fOther->MakeFocus(true);
	}
	qb::testing::KeyDown(fWindow, " ");
	Idle();
	EXPECT_TRUE(TakeReceived().empty());
}

// Records the value each drawing showed.
class DrawRecordingButton : public BButton {
public:
	DrawRecordingButton(BRect frame)
		: BButton(frame, "recording", "Keys", new BMessage(kTestCommand))
	{
	}

	void Draw(BRect updateRect) override
	{
		drawnValues.push_back(Value());
		BButton::Draw(updateRect);
	}

	// Read with the window locked.
	std::vector<int32> drawnValues;
};

// A key press is handled at once, without holding up the window's thread:
// the button is drawn pressed, invokes, and is drawn released a moment later
// by itself. A flood of presses is served as fast as it comes (50 ms a press
// made 200 take 10 s), one invocation per press, each sent while pressed.
TEST_F(ButtonTest, KeyPressesShowThePressedLookWithoutHoldingUpTheWindow)
{
	DrawRecordingButton* button = new DrawRecordingButton(BRect(150, 20, 249, 44));
	{
		ScopedLock lock(fWindow);
		fTop->AddChild(button);
		button->MakeFocus(true);
	}
	Idle();
	auto drawn = [&]() {
		ScopedLock lock(fWindow);
		std::vector<int32> values;
		values.swap(button->drawnValues);
		return values;
	};
	drawn();

	qb::testing::KeyDown(fWindow, " ");
	Idle();
	EXPECT_EQ(TakeReceived().size(), 1u);
	ASSERT_TRUE(BecomesReleased(button));
	Idle();
	std::vector<int32> values = drawn();
	ASSERT_FALSE(values.empty());
	EXPECT_EQ(values.front(), B_CONTROL_ON) << "the press was never drawn";
	EXPECT_EQ(values.back(), B_CONTROL_OFF) << "the release was never drawn";

	const size_t presses = 200;
	for (size_t i = 0; i < presses; i++)
		qb::testing::KeyDown(fWindow, i % 2 == 0 ? " " : "\n");
	ASSERT_TRUE(qb::testing::WaitForIdle(fWindow)) << "the presses held up the window";
	std::vector<BMessage> received = TakeReceived();
	EXPECT_EQ(received.size(), presses);
	for (const BMessage& message : received) {
		int32 value = -1;
		message.FindInt32("be:value", &value);
		EXPECT_EQ(value, B_CONTROL_ON);
	}
	EXPECT_TRUE(BecomesReleased(button));
}

// The end of a key press's look leaves a mouse press in progress alone.
TEST_F(ButtonTest, AKeyPressDuringAMousePressLeavesTheButtonHeld)
{
	Focus(fButton);
	BPoint inside = CenterInWindow(fButton);
	qb::testing::MouseDown(fWindow, inside);
	qb::testing::KeyDown(fWindow, " ");
	Idle();
	EXPECT_EQ(TakeReceived().size(), 1u);
	// Past the look's end: its runner has fired.
	ASSERT_TRUE(qbtest::LetTicksPass(kKeyPressLook));
	Idle();
	EXPECT_EQ(ButtonValue(), B_CONTROL_ON);
	qb::testing::MouseUp(fWindow, inside);
	Idle();
	EXPECT_EQ(TakeReceived().size(), 1u);
	EXPECT_EQ(ButtonValue(), B_CONTROL_OFF);
}

// Taken out of its window while a key press shows, the button comes back
// released: the message that ends the look can no longer reach it there.
TEST_F(ButtonTest, AButtonRemovedWhileAKeyPressShowsComesBackReleased)
{
	Focus(fButton);
	qb::testing::KeyDown(fWindow, " ");
	Idle();
	{
		ScopedLock lock(fWindow);
		fButton->RemoveSelf();
		EXPECT_EQ(fButton->Value(), B_CONTROL_OFF);
		fTop->AddChild(fButton);
	}
	ASSERT_TRUE(qbtest::LetTicksPass(kKeyPressLook));
	Idle();
	EXPECT_EQ(ButtonValue(), B_CONTROL_OFF);
	EXPECT_EQ(TakeReceived().size(), 1u);
}

TEST_F(ButtonTest, DisabledButtonIgnoresMouseAndKeys)
{
	{
		ScopedLock lock(fWindow);
		fButton->SetEnabled(false);
		fButton->MakeFocus(true);
	}
	Click(CenterInWindow(fButton));
	qb::testing::KeyDown(fWindow, " ");
	Idle();
	EXPECT_TRUE(TakeReceived().empty());
	EXPECT_EQ(ButtonValue(), B_CONTROL_OFF);

	{
		ScopedLock lock(fWindow);
		fButton->SetEnabled(true);
	}
	Click(CenterInWindow(fButton));
	EXPECT_EQ(TakeReceived().size(), 1u);
}

TEST_F(ButtonTest, ResizeToPreferredFitsTheLabelAndKeepsTheLeftTop)
{
	// Built as programs do: only the left-top of the frame is meant.
	BButton* shortButton = new BButton(BRect(30, 100, 0, 0), "short", "OK", NULL);
	BButton* longButton = new BButton(BRect(130, 100, 0, 0), "long",
		"A considerably longer label", NULL);
	shortButton->ResizeToPreferred();
	longButton->ResizeToPreferred();
	ScopedLock lock(fWindow);
	fTop->AddChild(shortButton);
	fTop->AddChild(longButton);

	font_height metrics;
	longButton->GetFontHeight(&metrics);
	BRect shortFrame = shortButton->Frame();
	BRect longFrame = longButton->Frame();
	EXPECT_EQ(shortFrame.LeftTop(), BPoint(30, 100));
	EXPECT_EQ(longFrame.LeftTop(), BPoint(130, 100));
	EXPECT_GT(longFrame.Width(), longButton->StringWidth("A considerably longer label"));
	EXPECT_GT(longFrame.Width(), shortFrame.Width());
	EXPECT_EQ(longFrame.Height(), shortFrame.Height());
	EXPECT_GE(longFrame.Height(), ceilf(metrics.ascent + metrics.descent));
	EXPECT_LT(longFrame.Height(), 3 * (metrics.ascent + metrics.descent));

	// The label changes the preferred width, the resize keeps the corner.
	float width = 0;
	float height = 0;
	longButton->SetLabel("OK");
	longButton->GetPreferredSize(&width, &height);
	EXPECT_EQ(width, shortFrame.Width());
	longButton->ResizeToPreferred();
	EXPECT_EQ(longButton->Frame(), shortFrame.OffsetToCopy(130, 100));
}

TEST_F(ButtonTest, DefaultButtonIsDrawnDifferently)
{
	BPoint corner = InWindow(fButton, BPoint(1, 1));
	rgb_color plain = qb::testing::PixelAt(fWindow, (int32)corner.x, (int32)corner.y);
	{
		ScopedLock lock(fWindow);
		fButton->MakeDefault(true);
		EXPECT_TRUE(fButton->IsDefault());
	}
	Idle();
	EXPECT_NE(qb::testing::PixelAt(fWindow, (int32)corner.x, (int32)corner.y), plain);
}

}  // namespace
