// SPDX-License-Identifier: MIT
// The testing interface itself: waiting for idle, reading pixels, PNG files.
#include "WindowTestFixture.h"

#include <Message.h>

#include <stdio.h>
#include <unistd.h>

using namespace windowtest;

namespace {

// Answers each 'hop' by posting the next one to itself, `hops` deep.
class ChainView : public BView {
public:
	ChainView() : BView(BRect(0, 0, 9, 9), "chain", B_FOLLOW_NONE, 0) {}

	// Runs in the window's thread. One 'hop ' from outside starts the chain: with hops at 3, the
	// first two deliveries raise reached to 1 and 2 and post again, the third raises it to 3 and
	// ends the chain.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'hop ') {
			BView::MessageReceived(message);
			return;
		}
		reached++;
		if (reached < hops) {
			Looper()->PostMessage('hop ', this);
			return;
		}
		// The colour changes on the last hop only, so a red pixel shows both that the chain ran
		// out and that the repaint was done.
		SetViewColor(kRed);
		Invalidate();
	}

	int hops = 3;
	int reached = 0;
};

class TestingInterfaceTest : public HeadlessTest {};

TEST_F(TestingInterfaceTest, WaitForIdleWaitsForWhatTheWindowPostsItselfAndItsDrawing)
{
	ChainView* view = new ChainView;
	BWindow* window = ShowWindow(99, 99, view);
	{
		ScopedLock lock(window);
		window->PostMessage('hop ', view);
	}
	// Called without the lock, which the window needs to handle its messages. The test posted the
	// first hop only; the view posts the others.
	ASSERT_TRUE(qb::testing::WaitForIdle(window));
	{
		ScopedLock lock(window);
		EXPECT_EQ(view->reached, 3);
	}
	EXPECT_EQ(PixelOf(window, 5, 5), Pixel(kRed));
}

TEST_F(TestingInterfaceTest, CaptureReadsTheAreaAskedForInsideTheWindow)
{
	BView* view = new BView(BRect(0, 0, 99, 49), "view", B_FOLLOW_NONE, 0);
	view->SetViewColor(kBlue);
	BWindow* window = ShowWindow(99, 49, view);
	{
		ScopedLock lock(window);
		view->SetHighColor(kRed);
		view->FillRect(BRect(10, 10, 10, 10));
	}
	qb::testing::Snapshot whole = qb::testing::Capture(window);
	// The edges of a BRect are inclusive, so 0 to 99 is 100 pixels.
	EXPECT_EQ(whole.width, 100);
	EXPECT_EQ(whole.height, 50);
	qb::testing::Snapshot part = qb::testing::Capture(window, BRect(10, 10, 19, 14));
	ASSERT_EQ(part.width, 10);
	ASSERT_EQ(part.height, 5);
	// A snapshot counts from its own corner: window pixel (10, 10) is At(0, 0) here.
	EXPECT_EQ(part.At(0, 0), Pixel(kRed));
	EXPECT_EQ(part.At(1, 0), Pixel(kBlue));
	// Clipped to the window; wholly outside it is empty.
	EXPECT_EQ(qb::testing::Capture(window, BRect(90, 40, 200, 200)).width, 10);
	EXPECT_EQ(qb::testing::Capture(window, BRect(500, 500, 600, 600)).pixels.size(), 0u);
	EXPECT_EQ(qb::testing::PixelAt(window, 10, 10), kRed);
	// Outside the window the alpha is 0. Column 100 is the first one past the last, 99.
	EXPECT_EQ(qb::testing::PixelAt(window, -1, 10).alpha, 0);
	EXPECT_EQ(qb::testing::PixelAt(window, 100, 10).alpha, 0);
}

TEST_F(TestingInterfaceTest, SaveWindowPNGWritesThePictureOfTheWindow)
{
	BWindow* window = ShowWindow(63, 31);
	std::string path = ::testing::TempDir() + "quellbrook-window-test.png";
	ASSERT_EQ(qb::testing::SaveWindowPNG(window, path.c_str()), B_OK);
	FILE* file = fopen(path.c_str(), "rb");
	ASSERT_NE(file, (FILE*)NULL);
	// Eight bytes of signature, four of chunk length and four of chunk type put the width at byte
	// 16 and the height at byte 20.
	unsigned char header[24];
	ASSERT_EQ(fread(header, 1, sizeof(header), file), sizeof(header));
	fclose(file);
	unlink(path.c_str());
	EXPECT_EQ(memcmp(header, "\x89PNG\r\n\x1a\n", 8), 0);
	// IHDR: width and height, big-endian.
	EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19], 64);
	EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], 32);

	EXPECT_NE(qb::testing::SaveWindowPNG(window, NULL), B_OK);
	EXPECT_NE(qb::testing::SaveWindowPNG(window, "/nonexistent-directory/x.png"), B_OK);
}

}  // namespace
