// SPDX-License-Identifier: MIT
#include <CheckBox.h>

#include "ControlsTestFixture.h"

namespace {

// Drives a check box in a shown window with simulated mouse and keys, then checks its value, the
// messages it sends and what it draws. Input is handled on the window's thread, so a test waits
// for the window to settle before it looks, and touches the box itself under the window's lock.
// Taking the received messages also empties them, so each count covers only the steps since the
// last take.
class CheckBoxTest : public ControlsTest {
protected:
	void SetUp() override
	{
		ControlsTest::SetUp();
		fBox = new BCheckBox(BRect(20, 20, 159, 39), "box", "timer", new BMessage(kTestCommand));
		fTop->AddChild(fBox);
		ShowAndWait();
	}

	int32 BoxValue()
	{
		ScopedLock lock(fWindow);
		return fBox->Value();
	}

	BCheckBox* fBox = nullptr;
};

TEST_F(CheckBoxTest, EachClickFlipsTheValueAndSendsIt)
{
	// The box starts off, and each message must carry the value after the flip, not the one
	// before.
	const int32 expected[] = {B_CONTROL_ON, B_CONTROL_OFF, B_CONTROL_ON};
	for (int32 value : expected) {
		Click(CenterInWindow(fBox));
		EXPECT_EQ(BoxValue(), value);
		std::vector<BMessage> received = TakeReceived();
		ASSERT_EQ(received.size(), 1u);
		int32 sent = -1;
		void* source = nullptr;
		EXPECT_EQ(received[0].FindInt32("be:value", &sent), B_OK);
		EXPECT_EQ(sent, value);
		EXPECT_EQ(received[0].FindPointer("source", &source), B_OK);
		EXPECT_EQ(source, fBox);
		EXPECT_TRUE(received[0].HasInt64("when"));
	}
}

TEST_F(CheckBoxTest, ReleaseOutsideLeavesTheValue)
{
	qb::testing::MouseDown(fWindow, CenterInWindow(fBox));
	// The box is 20 pixels tall, so y 60 in its own coordinates lies well below it.
	qb::testing::MouseMove(fWindow, InWindow(fBox, BPoint(10, 60)));
	qb::testing::MouseUp(fWindow, InWindow(fBox, BPoint(10, 60)));
	Idle();
	EXPECT_EQ(BoxValue(), B_CONTROL_OFF);
	EXPECT_TRUE(TakeReceived().empty());
}

TEST_F(CheckBoxTest, SpaceFlipsTheFocusedBox)
{
	{
		ScopedLock lock(fWindow);
		fBox->MakeFocus(true);
	}
	qb::testing::KeyDown(fWindow, " ");
	Idle();
	EXPECT_EQ(BoxValue(), B_CONTROL_ON);
	std::vector<BMessage> received = TakeReceived();
	ASSERT_EQ(received.size(), 1u);
	int32 sent = -1;
	EXPECT_EQ(received[0].FindInt32("be:value", &sent), B_OK);
	EXPECT_EQ(sent, B_CONTROL_ON);

	qb::testing::KeyDown(fWindow, "x");
	Idle();
	EXPECT_EQ(BoxValue(), B_CONTROL_ON);
	EXPECT_TRUE(TakeReceived().empty());
}

TEST_F(CheckBoxTest, CheckMarkShownOnlyWhenOn)
{
	rgb_color mark = ui_color(B_CONTROL_TEXT_COLOR);
	// The label is black too: count the mark's pixels in the box alone.
	BRect box;
	{
		ScopedLock lock(fWindow);
		font_height metrics;
		fBox->GetFontHeight(&metrics);
		float side = metrics.ascent + metrics.descent;
		// BRect edges are inclusive, hence side - 1. The capture takes window coordinates, so the
		// box's own are converted by way of the screen.
		box = fWindow->ConvertFromScreen(fBox->ConvertToScreen(BRect(0, 0, side - 1,
			fBox->Bounds().bottom)));
	}
	auto darkPixelsInBox = [&]() {
		qb::testing::Snapshot snapshot = qb::testing::Capture(fWindow, box);
		int32 count = 0;
		for (uint32 pixel : snapshot.pixels)
			count += (pixel & 0xffffff) == ((uint32)mark.red << 16 | mark.green << 8 | mark.blue);
		return count;
	};
	// Zero at first shows that the outline does not use the mark's colour, so later matches come
	// from the mark.
	EXPECT_EQ(darkPixelsInBox(), 0);
	{
		ScopedLock lock(fWindow);
		fBox->SetValue(B_CONTROL_ON);
	}
	Idle();
	EXPECT_GT(darkPixelsInBox(), 6);
}

TEST_F(CheckBoxTest, ResizeToPreferredFitsBoxAndLabelAndKeepsTheLeftTop)
{
	// Only the left-top of this frame counts; ResizeToPreferred() supplies the size.
	BCheckBox* box = new BCheckBox(BRect(40, 60, 0, 0), "fitted", "timer", NULL);
	box->ResizeToPreferred();
	ScopedLock lock(fWindow);
	fTop->AddChild(box);
	BRect frame = box->Frame();
	font_height metrics;
	box->GetFontHeight(&metrics);
	EXPECT_EQ(frame.LeftTop(), BPoint(40, 60));
	// The box, about as wide as the text is tall, then the label.
	EXPECT_GT(frame.Width(), box->StringWidth("timer") + metrics.ascent);
	EXPECT_LT(frame.Width(), box->StringWidth("timer") + 3 * (metrics.ascent + metrics.descent));
	// Height() is bottom minus top, one less than the rows covered: a height of 19 spans 20 rows.
	EXPECT_GE(frame.Height() + 1, metrics.ascent + metrics.descent);
	EXPECT_LT(frame.Height(), 3 * (metrics.ascent + metrics.descent));
}

}  // namespace
