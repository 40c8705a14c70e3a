// SPDX-License-Identifier: MIT
// Selection: the rows repainted, the row under a point, scrolling the
// selected row into view.
#include "ListTestSupport.h"

namespace {

// Checks selection in the list view: what Select repaints, how a point is turned into a row and
// how ScrollToSelection moves the view. The fixture fills a list with recording items whose paint
// calls land in fLog, so a test clears the log, acts and compares the entries left with the
// expected rows. NewView returns with the window locked, and Close unlocks and deletes it, so the
// code between them runs under the lock. Tests name rows from the newest item at the top, while
// the list holds its selection as a ring index.
class ListSelectionTest : public HeadlessTest {
protected:
	void SetUp() override
	{
		HeadlessTest::SetUp();
		// Taken from a throwaway list instead of being fixed, so the expected rectangles follow
		// the height the list works out.
		fH = Inspect::RowHeight(RecordingList(BRect(0, 0, 1, 1), "probe", 2, 0, 0));
	}

	ListWindow<RecordingItem>* NewView(int32 items, float height = 299)
	{
		ListWindow<RecordingItem>* view = new ListWindow<RecordingItem>(35, 400, height);
		view->window->Lock();
		AddRecordingBatch(view->list, items, &fNextId, &fLog);
		// Painting caused by filling the list is dropped, so draw counts in the tests start at
		// zero.
		fLog.draws.clear();
		return view;
	}

	int32 SelectedOffset(RecordingList* list)
	{
		const int32 index = Inspect::SelectedIndex(*list);
		return index < 0 ? -1 : Inspect::OffsetOf(*list, index);
	}

	// The row rectangle of display offset row.
	BRect RowRect(RecordingList* list, int32 row)
	{
		// BRect edges are inclusive, hence the - 1: with rows of 16, row 2 runs from 32 to 47.
		return BRect(0, float(row * fH), list->Bounds().right, float(row * fH + fH - 1));
	}

	void ExpectRepaint(const ItemLog::Draw& draw, RecordingList* list, int32 row, bool selected)
	{
		SCOPED_TRACE(::testing::Message() << "repaint of row " << row);
		// Ids rise as items are added and the newest lies on top: with fNextId at 30, row 2 must
		// show id 27.
		EXPECT_EQ(fNextId - 1 - row, draw.id);
		EXPECT_EQ(list, draw.owner);
		EXPECT_EQ(RowRect(list, row), draw.bounds);
		EXPECT_EQ(9, draw.boxcount);
		EXPECT_TRUE(draw.complete);
		EXPECT_TRUE(draw.boxWasZero);
		EXPECT_EQ(selected, draw.selected);
		EXPECT_TRUE(!draw.clip.IsValid() || draw.bounds.Contains(draw.clip));
	}

	void Close(ListWindow<RecordingItem>* view)
	{
		view->window->Unlock();
		delete view;
	}

	ItemLog fLog;
	int fNextId = 0;
	int32 fH = 0;
};

TEST_F(ListSelectionTest, MovingTheSelectionRepaintsTheOldAndTheNewRowOnly)
{
	ListWindow<RecordingItem>* view = NewView(30);
	RecordingList* list = view->list;

	EXPECT_EQ(B_OK, list->Select(2));
	ASSERT_EQ(1u, fLog.draws.size());
	ExpectRepaint(fLog.draws[0], list, 2, true);
	EXPECT_TRUE(Inspect::SelectedItem(*list)->IsSelected());

	fLog.draws.clear();
	EXPECT_EQ(B_OK, list->Select(7));
	ASSERT_EQ(2u, fLog.draws.size());
	ExpectRepaint(fLog.draws[0], list, 2, false);
	ExpectRepaint(fLog.draws[1], list, 7, true);
	// Clearing the draws leaves this list alone, so it covers both calls: the first had nothing to
	// deselect, the second drops id 30 - 1 - 2 = 27.
	EXPECT_EQ(std::vector<int>{fNextId - 1 - 2}, fLog.deselected);
	EXPECT_EQ(fNextId - 1 - 7, Inspect::SelectedItem(*list)->Id());

	// Rows out of sight are repainted too, clipped away.
	fLog.draws.clear();
	EXPECT_EQ(B_OK, list->Select(29));
	ASSERT_EQ(2u, fLog.draws.size());
	ExpectRepaint(fLog.draws[1], list, 29, true);
	EXPECT_EQ(0.0f, list->Bounds().top) << "selecting never scrolls";
	Close(view);
}

TEST_F(ListSelectionTest, OutOfRangeOrAlreadySelectedChangesNothing)
{
	ListWindow<RecordingItem>* view = NewView(10);
	RecordingList* list = view->list;
	ASSERT_EQ(B_OK, list->Select(4));
	const int32 selectedIndex = Inspect::SelectedIndex(*list);
	fLog.draws.clear();

	const struct {
		int32 offset;
		status_t status;
	} cases[] = {{-1, B_BAD_INDEX}, {10, B_BAD_INDEX}, {1000, B_BAD_INDEX}, {4, B_OK}};
	for (const auto& c : cases) {
		EXPECT_EQ(c.status, list->Select(c.offset)) << "offset " << c.offset;
		EXPECT_EQ(selectedIndex, Inspect::SelectedIndex(*list));
	}
	EXPECT_TRUE(fLog.draws.empty());
	EXPECT_TRUE(fLog.deselected.empty());
	Close(view);
}

TEST_F(ListSelectionTest, TheSelectionIsHeldByRingIndex)
{
	// 40 items in 35 slots: the top row sits at ring index 4.
	ListWindow<RecordingItem>* view = NewView(40);
	RecordingList* list = view->list;
	ASSERT_EQ(4, Inspect::HeadIndex(*list));

	// Offsets count back from the head: 4 - 5 = -1 wraps around the 35 slots to index 34.
	EXPECT_EQ(B_OK, list->Select(5));
	EXPECT_EQ(34, Inspect::SelectedIndex(*list));
	ASSERT_EQ(1u, fLog.draws.size());
	ExpectRepaint(fLog.draws[0], list, 5, true);

	// Row 3 is ring index 4 - 3 = 1. Two more items move the head to 6, so index 1 becomes row 5
	// and selecting row 5 has nothing to repaint.
	ASSERT_EQ(B_OK, list->Select(3));
	const int32 selectedIndex = Inspect::SelectedIndex(*list);
	AddRecordingBatch(list, 2, &fNextId, &fLog);
	EXPECT_EQ(selectedIndex, Inspect::SelectedIndex(*list));
	EXPECT_EQ(5, SelectedOffset(list));
	fLog.draws.clear();
	EXPECT_EQ(B_OK, list->Select(5));
	EXPECT_TRUE(fLog.draws.empty());

	// Once the ring overwrites the selected item, the next selection paints one row.
	ASSERT_EQ(B_OK, list->Select(34));
	// With the head at 6, row 34 is index 6 - 34 + 35 = 7, the oldest item and the next slot
	// written, so one more item removes the selection.
	AddRecordingBatch(list, 1, &fNextId, &fLog);
	ASSERT_EQ(-1, Inspect::SelectedIndex(*list));
	fLog.draws.clear();
	EXPECT_EQ(B_OK, list->Select(8));
	ASSERT_EQ(1u, fLog.draws.size());
	ExpectRepaint(fLog.draws[0], list, 8, true);
	Close(view);
}

TEST_F(ListSelectionTest, IndexOfMapsAPointToItsRow)
{
	ListWindow<RecordingItem>* view = NewView(10);
	RecordingList* list = view->list;
	const float h = float(fH);
	// Both sides of each edge are probed: h - 0.1 is still row 0, h is row 1. Less than one row
	// above the top counts as row 0, a full row above gives -1, and so does 10 * h, just past the
	// last of 10 rows.
	const struct {
		float y;
		int32 row;
	} cases[] = {{0, 0}, {h - 0.1f, 0}, {h, 1}, {10 * h - 0.1f, 9}, {10 * h, -1},
		{-(h - 0.1f), 0}, {-h, -1}, {40 * h, -1}};
	for (const auto& c : cases) {
		for (float x : {0.0f, -50.0f, 1000.0f})
			EXPECT_EQ(c.row, list->IndexOf(BPoint(x, c.y))) << "x " << x << ", y " << c.y;
	}
	Close(view);

	RecordingList empty(BRect(0, 0, 100, 100), "empty", 35, B_FOLLOW_NONE, 0);
	for (float y : {-h + 1, 0.0f, h, 100.0f})
		EXPECT_EQ(-1, empty.IndexOf(BPoint(0, y)));
}

struct ScrollCase {
	const char* name;
	int32 selected;  // -1: nothing selected
	enum { kUnchanged, kRowAtTop, kRowAtBottom } expect;
};

void PrintTo(const ScrollCase& c, std::ostream* os)
{
	*os << c.name;
}

class ScrollToSelectionTest : public ListSelectionTest,
	public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollToSelectionTest, ScrollsJustFarEnoughToShowTheRow)
{
	const ScrollCase& c = GetParam();
	ListWindow<RecordingItem>* view = NewView(35);
	RecordingList* list = view->list;
	BScrollBar* bar = Inspect::VerticalBar(*list);
	// With rows of 16 the view now shows 160 to 459: row 10 starts at the top edge, row 27 ends at
	// 447 and fits, row 28 ends at 463 and is cut.
	bar->SetValue(float(10 * fH));
	if (c.selected >= 0) {
		ASSERT_EQ(B_OK, list->Select(c.selected));
	}
	const BRect before = list->Bounds();

	list->ScrollToSelection();

	const BRect after = list->Bounds();
	EXPECT_EQ(bar->Value(), after.top);
	switch (c.expect) {
		case ScrollCase::kUnchanged:
			EXPECT_EQ(before, after);
			break;
		case ScrollCase::kRowAtTop:
			EXPECT_EQ(float(c.selected * fH), after.top);
			break;
		case ScrollCase::kRowAtBottom:
			EXPECT_EQ(float((c.selected + 1) * fH - 1), after.bottom);
			break;
	}
	Close(view);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollToSelectionTest,
	::testing::Values(ScrollCase{"above", 5, ScrollCase::kRowAtTop},
		ScrollCase{"just_above", 9, ScrollCase::kRowAtTop},
		ScrollCase{"first_in_sight", 10, ScrollCase::kUnchanged},
		ScrollCase{"last_wholly_in_sight", 27, ScrollCase::kUnchanged},
		ScrollCase{"cut_by_the_bottom_edge", 28, ScrollCase::kRowAtBottom},
		ScrollCase{"the_bottom_row", 34, ScrollCase::kRowAtBottom},
		ScrollCase{"nothing_selected", -1, ScrollCase::kUnchanged}),
	[](const ::testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

TEST_F(ListSelectionTest, TheWorkedScrollExamplesWithRowsOf16)
{
	if (fH != 16)
		GTEST_SKIP() << "the worked examples need a row height of 16";
	// A row above the view sets the scroll value to its top, 5 * 16 = 80; one below sets it to its
	// last pixel minus the height, 35 * 16 - 1 - 299 = 260. In the last case the view is lower
	// than a row, and the bottom edge decides: 15 - 9 = 6.
	const struct {
		float height;
		float scroll;
		int32 selected;
		float value;
	} cases[] = {{299, 160, 5, 80}, {299, 160, 34, 260}, {299, 160, 28, 164},
		{299, 160, 20, 160}, {9, 0, 0, 6}};
	for (const auto& c : cases) {
		ListWindow<RecordingItem>* view = NewView(35, c.height);
		BScrollBar* bar = Inspect::VerticalBar(*view->list);
		bar->SetValue(c.scroll);
		ASSERT_EQ(B_OK, view->list->Select(c.selected));
		view->list->ScrollToSelection();
		EXPECT_EQ(c.value, bar->Value()) << "row " << c.selected;
		Close(view);
	}
}

TEST_F(ListSelectionTest, AnEmptyListDoesNotScroll)
{
	ListWindow<RecordingItem>* view = NewView(0);
	view->list->ScrollToSelection();
	EXPECT_EQ(0.0f, view->list->Bounds().top);
	EXPECT_EQ(B_BAD_INDEX, view->list->Select(0));
	Close(view);
}

}
