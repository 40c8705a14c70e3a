// SPDX-License-Identifier: MIT
// Mouse selection and the drag auto-scroll with its runner.
#include "ListTestSupport.h"

#include <OS.h>

#include <functional>

namespace {

// Drives a list view with synthetic presses, moves and releases and checks the selection and the
// state of the drag. Positions are computed in the list's coordinates, converted to the window's,
// sent, and followed by a wait for idle. Dragging outside the view starts a message runner whose
// ticks move the selection on the window's thread, so tests either poll for a result or read state
// under the window lock. The view is created after the base fixture's setup and deleted before its
// teardown, while the log its items write to still exists.
class ListMouseTest : public HeadlessTest {
protected:
	void SetUp() override
	{
		HeadlessTest::SetUp();
		fView = new ListWindow<RecordingItem>(35, 400, 299);
		fList = fView->list;
		fH = Inspect::RowHeight(*fList);
	}

	void TearDown() override
	{
		delete fView;
		HeadlessTest::TearDown();
	}

	void Fill(int32 count)
	{
		fView->window->Lock();
		AddRecordingBatch(fList, count, &fNextId, &fLog);
		fView->window->Unlock();
	}

	// Pointer positions in the list view's coordinates, as its bounds stand.
	BPoint Row(int32 row, float x = 100) const { return BPoint(x, float(row * fH + fH / 2)); }
	// Bounds are read anew on each call, as ticks may have scrolled the view in the meantime.
	BPoint Above(float distance) const { return BPoint(100, Bounds().top - distance); }
	BPoint Below(float distance) const { return BPoint(100, Bounds().bottom + distance); }

	BRect Bounds() const
	{
		fView->window->Lock();
		BRect bounds = fList->Bounds();
		fView->window->Unlock();
		return bounds;
	}

	void Press(BPoint where)
	{
		qb::testing::MouseDown(fView->window, fView->InWindow(where));
		fView->Idle();
	}
	void Move(BPoint where)
	{
		qb::testing::MouseMove(fView->window, fView->InWindow(where));
		fView->Idle();
	}
	void Release(BPoint where)
	{
		qb::testing::MouseUp(fView->window, fView->InWindow(where));
		fView->Idle();
	}

	int32 SelectedOffset()
	{
		fView->window->Lock();
		const int32 index = Inspect::SelectedIndex(*fList);
		const int32 offset = index < 0 ? -1 : Inspect::OffsetOf(*fList, index);
		fView->window->Unlock();
		return offset;
	}

	BMessageRunner* Runner()
	{
		fView->window->Lock();
		BMessageRunner* runner = Inspect::Runner(*fList);
		fView->window->Unlock();
		return runner;
	}

	// Waits until the condition holds with the window locked.
	bool Eventually(const std::function<bool()>& condition)
	{
		// The lock is taken for one check at a time, so the window's thread can handle ticks
		// between checks.
		return WaitFor([&] {
			ScopedLock lock(fView->window);
			return condition();
		});
	}

	ItemLog fLog;
	int fNextId = 0;
	ListWindow<RecordingItem>* fView = NULL;
	RecordingList* fList = NULL;
	int32 fH = 0;
};

TEST_F(ListMouseTest, APressSelectsTheRowTakesTheFocusAndTracks)
{
	Fill(30);
	Press(Row(4));
	EXPECT_EQ(4, SelectedOffset());
	fView->window->Lock();
	EXPECT_TRUE(fList->IsFocus());
	EXPECT_TRUE(fView->scroller->IsBorderHighlighted());
	EXPECT_TRUE(Inspect::Tracking(*fList));
	fView->window->Unlock();

	// Moves within the view's height select without scrolling, also beside the view.
	const struct {
		BPoint where;
		int32 selected;
	} moves[] = {{Row(7), 7}, {Row(2, -6), 2}, {Row(9, 420), 9},
		{BPoint(100, Bounds().top), 0}, {BPoint(100, Bounds().bottom), 299 / fH}};
	// The bottom edge is y = 299, which with 15-pixel rows lies in row 299 / 15 = 19. The x values
	// -6 and 420 lie beside the view's 0 to 400.
	for (const auto& move : moves) {
		Move(move.where);
		EXPECT_EQ(move.selected, SelectedOffset()) << "y " << move.where.y;
		EXPECT_EQ(NULL, Runner());
	}
	EXPECT_EQ(0.0f, Bounds().top);

	Release(Row(9));
	fView->window->Lock();
	EXPECT_FALSE(Inspect::Tracking(*fList));
	fView->window->Unlock();
}

TEST_F(ListMouseTest, APressBelowTheLastRowSelectsNothingButTracks)
{
	Fill(5);
	Press(Row(3));
	Release(Row(3));
	// Five rows end above row 8, so nothing is hit, yet the drag starts and the moves below take
	// effect.
	Press(Row(8));
	EXPECT_EQ(3, SelectedOffset()) << "the selection stays";
	Move(Row(1));
	EXPECT_EQ(1, SelectedOffset());
	Move(Below(5));
	EXPECT_NE(nullptr, Runner());
	Release(Below(5));
}

TEST_F(ListMouseTest, MovesAndReleasesWithoutAPressDoNothing)
{
	Fill(10);
	Move(Row(3));
	Move(Below(20));
	Release(Below(20));
	EXPECT_EQ(-1, SelectedOffset());
	EXPECT_EQ(NULL, Runner());
}

TEST_F(ListMouseTest, TheDistanceFromTheEdgeSetsTheRowsPerTick)
{
	Fill(30);
	Press(Row(10));
	// Rows per tick are the distance divided by the row height, plus one: fH - 6 gives 0 + 1, fH
	// gives 1 + 1, and 2 * fH + 8 gives 2 + 1.
	const struct {
		float distance;
		int32 incBy;
	} distances[] = {{1, 1}, {float(fH) - 6, 1}, {float(fH), 2}, {float(2 * fH) - 1, 2},
		{float(2 * fH) + 8, 3}};
	for (const auto& above : distances) {
		Move(Above(above.distance));
		fView->window->Lock();
		EXPECT_TRUE(Inspect::MouseAbove(*fList));
		EXPECT_EQ(above.incBy, Inspect::IncBy(*fList)) << above.distance << " pixels above";
		fView->window->Unlock();
		Move(Below(above.distance));
		fView->window->Lock();
		EXPECT_FALSE(Inspect::MouseAbove(*fList));
		EXPECT_EQ(above.incBy, Inspect::IncBy(*fList)) << above.distance << " pixels below";
		fView->window->Unlock();
	}
	Release(Row(10));
}

TEST_F(ListMouseTest, OneRunnerServesTheWholeTimeOutside)
{
	Fill(30);
	Press(Row(10));
	EXPECT_EQ(NULL, Runner());
	Move(Above(10));
	BMessageRunner* runner = Runner();
	ASSERT_NE(nullptr, runner);
	Move(Above(30));
	EXPECT_EQ(runner, Runner());
	Move(Below(12));
	EXPECT_EQ(runner, Runner()) << "jumping from above to below keeps the runner";

	Move(Row(5));
	EXPECT_EQ(NULL, Runner()) << "coming back inside stops it";
	Move(Below(12));
	EXPECT_NE(nullptr, Runner());

	// Ticks arriving between this read and the release can move the selection further down, hence
	// the less-or-equal check.
	const int32 selected = SelectedOffset();
	Release(Below(40));
	EXPECT_EQ(NULL, Runner()) << "releasing outside stops it";
	fView->window->Lock();
	EXPECT_FALSE(Inspect::Tracking(*fList));
	fView->window->Unlock();
	EXPECT_LE(selected, SelectedOffset()) << "the selection stays where the ticks left it";
}

TEST_F(ListMouseTest, MovesOutsideKeepTheRunnerTicking)
{
	// A runner made anew on every move would never reach its first tick.
	Fill(30);
	Press(Row(2));
	// Ten seconds, in microseconds, bound the loop if no tick arrives.
	const bigtime_t deadline = system_time() + 10000000;
	bool moved = false;
	for (int i = 0; !moved && system_time() < deadline; i++) {
		// The distance varies from 4 to 11 pixels, so the pointer keeps moving but stays outside.
		Move(Below(float(4 + i % 8)));
		moved = SelectedOffset() > 2;
		snooze(5000);
	}
	EXPECT_TRUE(moved);
	Release(Row(2));
}

TEST_F(ListMouseTest, HoldingAboveTheViewMovesTheSelectionToTheTopRow)
{
	Fill(30);
	fView->window->Lock();
	// Ten rows down, row 20 is in sight for the press and the view has room to scroll up.
	Inspect::VerticalBar(*fList)->SetValue(float(10 * fH));
	fView->window->Unlock();
	fView->Idle();
	Press(Row(20));
	ASSERT_EQ(20, SelectedOffset());

	// Three rows a tick: 20, 17 and so on to 2, then the top row instead of -1.
	Move(Above(2 * fH + 1));
	ASSERT_TRUE(Eventually([this] {
		const int32 index = Inspect::SelectedIndex(*fList);
		return Inspect::OffsetOf(*fList, index) == 0 && fList->Bounds().top == 0;
	})) << "the selection and the view reach the top";
	Release(Above(2 * fH + 1));
}

TEST_F(ListMouseTest, WithoutASelectionTheFirstTickBelowSelectsTheTopRow)
{
	Fill(10);
	Press(Row(12));
	ASSERT_EQ(-1, SelectedOffset());
	fView->window->Lock();
	// Drawing appends to the log on the window's thread, hence the lock.
	fLog.draws.clear();
	fView->window->Unlock();

	Move(Below(2 * fH + 3));
	ASSERT_TRUE(Eventually([this] {
		const int32 index = Inspect::SelectedIndex(*fList);
		return index >= 0 && Inspect::OffsetOf(*fList, index) >= 6;
	}));
	Release(Below(2 * fH + 3));

	// Row 0 first, then three rows a tick.
	fView->window->Lock();
	std::vector<int32> selectedRows;
	for (const ItemLog::Draw& draw : fLog.draws) {
		// Rows redrawn on losing the selection are not marked selected and drop out. The newest
		// item is on top: of ids 0 to 9, id 9 is row 0 and id 3 is row 6.
		if (draw.complete && draw.selected)
			selectedRows.push_back(fNextId - 1 - draw.id);
	}
	fView->window->Unlock();
	ASSERT_GE(selectedRows.size(), 3u);
	EXPECT_EQ(0, selectedRows[0]);
	EXPECT_EQ(3, selectedRows[1]);
	EXPECT_EQ(6, selectedRows[2]);
}

TEST_F(ListMouseTest, AScrollMessageAfterTheDragStillMovesTheSelection)
{
	Fill(30);
	Press(Row(10));
	// This sets two rows a tick, downwards; both step and direction outlast the release.
	Move(Below(fH + 2));
	Release(Row(3));
	fView->window->Lock();
	// Read after the release, so that rows moved by ticks during the drag do not count.
	const int32 index = Inspect::SelectedIndex(*fList);
	const int32 before = Inspect::OffsetOf(*fList, index);
	fView->window->Unlock();

	BMessage scroll('scrl');
	// Posting copies the message, so it can be posted again below.
	ASSERT_EQ(B_OK, fView->window->PostMessage(&scroll, fList));
	fView->Idle();
	EXPECT_EQ(before + 2, SelectedOffset());

	Press(Row(8));
	// Now the step is one row, upwards, hence selected - 1.
	Move(Above(3));
	Release(Row(8));
	const int32 selected = SelectedOffset();
	ASSERT_EQ(B_OK, fView->window->PostMessage(&scroll, fList));
	fView->Idle();
	EXPECT_EQ(selected - 1, SelectedOffset());
}

TEST_F(ListMouseTest, ClosingTheWindowMidDragReleasesTheRunner)
{
	Fill(30);
	Press(Row(10));
	Move(Below(10));
	BMessageRunner* runner = Runner();
	ASSERT_NE(nullptr, runner);
	bigtime_t interval = 0;
	// The interval must be asked while the runner exists; the wait below needs it.
	ASSERT_EQ(B_OK, runner->GetInfo(&interval, NULL));

	fView->window->Lock();
	// Quit needs the lock and deletes the window with its views. The NULL keeps ~ListWindow from
	// touching it again.
	fView->window->Quit();
	fView->window = NULL;
	// Ticks that would still be sent reach no deleted view.
	ASSERT_TRUE(LetTicksPass(interval));
}

}
