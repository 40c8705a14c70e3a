// SPDX-License-Identifier: MIT
// The demonstration shell: its window and views as built, the messages of
// its controls and its timer, the message dump and closing down.
#include "ListTestSupport.h"

// The shell is compiled into this test without its main.
#define QB_SAMPLE_NO_MAIN
#include "Sample.cpp"

#include <OS.h>

#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <iostream>

namespace {

// Runs the demonstration shell on a headless display and checks it from outside. The fixture
// creates the application anew for each test and looks up its window, top view and list; tests
// then post messages or click controls, wait until the window is idle and read the list under the
// window's lock. Printed messages are caught by sending standard output to a temporary file and
// are compared with dumps made in the test itself. The item counter outlives a single test, so
// tests compare it with a value read at their start.
typedef FastListView<TestListItem> ItemList;

// Collects what is written to standard output, whoever writes it.
class StandardOutputCapture {
public:
	StandardOutputCapture()
	{
		// Text still buffered from before must leave through the old descriptor, or it would turn
		// up in the capture.
		fflush(stdout);
		fFile = tmpfile();
		fSaved = dup(STDOUT_FILENO);
		dup2(fileno(fFile), STDOUT_FILENO);
	}

	~StandardOutputCapture()
	{
		Restore();
		fclose(fFile);
	}

	// What was written so far; the capture goes on.
	std::string Text()
	{
		fflush(stdout);
		std::cout.flush();
		std::string text;
		// The file and standard output share one file position, since dup2 copies the descriptor
		// and not the open file. Rewinding therefore moves the writers too, and the seek to the
		// end below puts them back. Nothing may print during the read, or it would land at the
		// reading position.
		rewind(fFile);
		char buffer[4096];
		size_t length;
		while ((length = fread(buffer, 1, sizeof(buffer), fFile)) > 0)
			text.append(buffer, length);
		fseek(fFile, 0, SEEK_END);
		return text;
	}

private:
	void Restore()
	{
		// Pending text is flushed while the descriptor still leads to the file; flushed after the
		// switch, it would appear on the real output.
		fflush(stdout);
		std::cout.flush();
		if (fSaved >= 0) {
			dup2(fSaved, STDOUT_FILENO);
			close(fSaved);
			fSaved = -1;
		}
	}

	FILE* fFile;
	int fSaved;
};

// The dump of a message with no fields.
std::string DumpOf(uint32 what)
{
	// May run inside another capture: this one saves the outer file as its standard output and
	// puts it back on return, so the dump does not show up in the outer text.
	StandardOutputCapture capture;
	BMessage(what).PrintToStream();
	return capture.Text();
}

std::string FirstLine(const std::string& text)
{
	return text.substr(0, text.find('\n'));
}

size_t Occurrences(const std::string& text, const std::string& part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		count++;
	return count;
}

class ShellTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		qb::testing::UseHeadlessDisplay();
		fApplication = new CApp;
		ASSERT_EQ(1, be_app->CountWindows());
		fWindow = be_app->WindowAt(0);
		ASSERT_TRUE(qb::testing::WaitForIdle(fWindow));
		fWindow->Lock();
		fTop = fWindow->FindView("The View");
		fList = dynamic_cast<ItemList*>(fWindow->FindView("a FastListView"));
		fWindow->Unlock();
		// Checked after unlocking, because a failed ASSERT returns at once and would leave the
		// window locked.
		ASSERT_NE(nullptr, fTop);
		ASSERT_NE(nullptr, fList);
	}

	// Touches the application alone, so it also works after a test in which the window has already
	// closed.
	void TearDown() override { delete fApplication; }

	void Post(uint32 what)
	{
		BMessage message(what);
		// The message is handled on the window's thread; waiting for idle makes its effects
		// visible to the caller.
		ASSERT_EQ(B_OK, fWindow->PostMessage(&message, fTop));
		ASSERT_TRUE(qb::testing::WaitForIdle(fWindow));
	}

	// Items are made on the window's thread, which holds the lock meanwhile.
	uint64 ItemsMade()
	{
		fWindow->Lock();
		const uint64 made = TestListItemInspector::NextNumber();
		fWindow->Unlock();
		return made;
	}

	int32 Count()
	{
		fWindow->Lock();
		const int32 count = Inspect::Count(*fList);
		fWindow->Unlock();
		return count;
	}

	BPoint CenterOf(const char* name)
	{
		fWindow->Lock();
		BView* view = fWindow->FindView(name);
		// Starts from the left top of the bounds, which is not the origin in a scrolled view, then
		// goes through screen coordinates to reach the window's own.
		BPoint center = view->Bounds().LeftTop()
			+ BPoint(view->Bounds().Width() / 2, view->Bounds().Height() / 2);
		center = fWindow->ConvertFromScreen(view->ConvertToScreen(center));
		fWindow->Unlock();
		return center;
	}

	void Click(const char* name)
	{
		const BPoint where = CenterOf(name);
		qb::testing::MouseDown(fWindow, where);
		qb::testing::MouseUp(fWindow, where);
		ASSERT_TRUE(qb::testing::WaitForIdle(fWindow));
	}

	CApp* fApplication = NULL;
	BWindow* fWindow = NULL;
	BView* fTop = NULL;
	ItemList* fList = NULL;
};

TEST_F(ShellTest, BuildsTheWindowAndItsViewsAsLaidOut)
{
	fWindow->Lock();
	EXPECT_STREQ("The Quellbrook Sample App", fWindow->Title());
	EXPECT_EQ(BRect(50, 50, 500, 200), fWindow->Frame());
	EXPECT_EQ(B_DOCUMENT_WINDOW, fWindow->Type());
	EXPECT_EQ(uint32(B_ASYNCHRONOUS_CONTROLS), fWindow->Flags());

	EXPECT_EQ(BRect(0, 0, 450, 150), fTop->Frame());
	EXPECT_TRUE(SameColor(make_color(255, 128, 128), fTop->ViewColor()));
	EXPECT_EQ(uint32(B_FOLLOW_ALL_SIDES), fTop->ResizingMode());
	EXPECT_EQ(uint32(B_PULSE_NEEDED), fTop->Flags());

	// The list view keeps its place in the top view inside its scroll view.
	BScrollView* scroller = dynamic_cast<BScrollView*>(fWindow->FindView("scroll_view"));
	ASSERT_NE(nullptr, scroller);
	EXPECT_EQ(fTop, scroller->Parent());
	EXPECT_EQ(fList, scroller->Target());
	EXPECT_NE(nullptr, scroller->ScrollBar(B_HORIZONTAL));
	EXPECT_NE(nullptr, scroller->ScrollBar(B_VERTICAL));
	EXPECT_EQ(B_FANCY_BORDER, scroller->Border());
	EXPECT_TRUE(SameColor(make_color(0, 0, 255), scroller->ViewColor()));
	EXPECT_EQ(uint32(B_FOLLOW_ALL_SIDES), scroller->ResizingMode());
	// The list's parent is the scroll view, so its place in the top view is found by way of the
	// screen.
	BRect listFrame = fTop->ConvertFromScreen(fList->ConvertToScreen(fList->Bounds()));
	EXPECT_EQ(BRect(10, 50, 410, 110), listFrame);
	EXPECT_EQ(35, Inspect::Capacity(*fList));
	EXPECT_EQ(uint32(B_FOLLOW_ALL_SIDES), fList->ResizingMode());
	EXPECT_EQ(uint32(B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE), fList->Flags());

	// The controls stand in one row, 20 pixels apart, aimed at the top view.
	const struct {
		const char* name;
		const char* label;
		uint32 what;
	} controls[] = {{"101", "Add an entry", 'adde'}, {"102", "ScrollToSelection", 'scts'},
		{"timer", "timer", 'timr'}};
	float left = 10;
	for (const auto& expected : controls) {
		SCOPED_TRACE(expected.name);
		BControl* control = dynamic_cast<BControl*>(fWindow->FindView(expected.name));
		ASSERT_NE(nullptr, control);
		EXPECT_EQ(fTop, control->Parent());
		EXPECT_STREQ(expected.label, control->Label());
		ASSERT_NE(nullptr, control->Message());
		EXPECT_EQ(expected.what, control->Message()->what);
		EXPECT_EQ(fTop, control->Target());
		EXPECT_EQ(BPoint(left, 10), control->Frame().LeftTop());
		float width;
		float height;
		control->GetPreferredSize(&width, &height);
		EXPECT_EQ(width, control->Frame().Width());
		EXPECT_EQ(height, control->Frame().Height());
		EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP), control->ResizingMode());
		EXPECT_EQ(uint32(B_WILL_DRAW | B_NAVIGABLE), control->Flags());
		left = control->Frame().right + 20;
	}
	EXPECT_TRUE(dynamic_cast<BButton*>(fWindow->FindView("101")) != NULL);
	EXPECT_TRUE(dynamic_cast<BCheckBox*>(fWindow->FindView("timer")) != NULL);
	EXPECT_EQ(fWindow->FindView("101"), fWindow->CurrentFocus());
	fWindow->Unlock();
}

TEST_F(ShellTest, PrintsEveryMessageBeforeActingOnIt)
{
	StandardOutputCapture capture;
	// 'adde' adds one item and 'auto' five, giving 1, 6, 7; 'scts' and the unknown 'zzzz' are
	// printed but leave the count at 7.
	const struct {
		uint32 what;
		int32 count;  // items in the list afterwards
	} messages[] = {{'adde', 1}, {'auto', 6}, {'adde', 7}, {'scts', 7}, {'zzzz', 7},
		{'auto', 12}};
	std::string expected;
	for (const auto& message : messages) {
		Post(message.what);
		EXPECT_EQ(message.count, Count()) << FirstLine(DumpOf(message.what));
		expected += DumpOf(message.what);
	}
	EXPECT_EQ(expected, capture.Text());
}

TEST_F(ShellTest, TheAddButtonAddsARowNumberedOneHigherOnTop)
{
	StandardOutputCapture capture;
	// Read before the clicks: the first new item takes this number, the second takes first + 1 and
	// lies on top.
	const uint64 first = ItemsMade();
	Click("101");
	Click("101");
	ASSERT_EQ(2, Count());
	fWindow->Lock();
	const int32 head = Inspect::HeadIndex(*fList);
	const std::string top = TestListItemInspector::Text(*Inspect::ItemAtRingIndex(*fList, head));
	const std::string next = TestListItemInspector::Text(*Inspect::ItemAtRingIndex(*fList, head - 1));
	fWindow->Unlock();
	const std::string sentence = "This is some nice text for us to draw - ";
	EXPECT_EQ(sentence + std::to_string(first + 1), top);
	EXPECT_EQ(sentence + std::to_string(first), next);
	EXPECT_EQ(2u, Occurrences(capture.Text(), FirstLine(DumpOf('adde'))));
}

TEST_F(ShellTest, TheScrollButtonBringsTheSelectionIntoSight)
{
	Post('auto');
	Post('auto');
	Post('auto');
	fWindow->Lock();
	ASSERT_EQ(B_OK, fList->Select(12));
	const int32 h = Inspect::RowHeight(*fList);
	fWindow->Unlock();

	Click("102");

	fWindow->Lock();
	const BRect bounds = fList->Bounds();
	fWindow->Unlock();
	// Row 12 ends at 13 * h - 1, below the view, so it must come to rest on the bottom edge; with
	// rows of 16 that is 207.
	EXPECT_EQ(float(13 * h - 1), bounds.bottom);
}

TEST_F(ShellTest, TheTimerAddsFiveEntriesATickUntilSwitchedOff)
{
	StandardOutputCapture capture;
	const std::string tick = FirstLine(DumpOf('auto'));
	const uint64 first = ItemsMade();
	Click("timer");
	// 50 items are ten batches of five, more than the 35 slots, so the count below must have
	// stopped at the capacity.
	ASSERT_TRUE(WaitFor([&] { return ItemsMade() >= first + 50; }))
		<< "the ring fills and goes on replacing its oldest items";
	EXPECT_EQ(35, Count());

	Click("timer");
	const uint64 made = ItemsMade();
	const size_t ticks = Occurrences(capture.Text(), tick);
	EXPECT_EQ(made - first, 5 * ticks) << "each tick is printed, then makes one batch of five";
	// A timer still running would tick meanwhile.
	ASSERT_TRUE(LetTicksPass(kTimerInterval));
	ASSERT_TRUE(qb::testing::WaitForIdle(fWindow));
	EXPECT_EQ(made, ItemsMade());

	Click("timer");
	EXPECT_TRUE(WaitFor([&] { return ItemsMade() > made; }))
		<< "switched on again, it starts anew";
}

TEST_F(ShellTest, ClosingTheWindowEndsTheApplication)
{
	Click("timer");
	// An item in the list proves that ticks are arriving, so the close below happens with the
	// timer running.
	ASSERT_TRUE(WaitFor([this] { return Count() > 0; }));

	// The timer is still on: its runner must not outlive the top view.
	qb::testing::RequestClose(fWindow);
	// Run returns once the application quits, so reaching the next line shows that closing the
	// window ended it. fWindow must not be used from here on.
	be_app->Run();
	EXPECT_EQ(0, be_app->CountWindows());
	ASSERT_TRUE(LetTicksPass(kTimerInterval));
}

}
