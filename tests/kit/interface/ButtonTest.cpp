#include <Button.h>

#include <math.h>

#include "ControlsTestFixture.h"

namespace {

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
		EXPECT_EQ(ButtonValue(), B_CONTROL_OFF);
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
