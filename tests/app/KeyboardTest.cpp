// SPDX-License-Identifier: MIT
// Keyboard navigation and the focus highlight on the enclosing scroll view.
#include "ListTestSupport.h"

#include <Button.h>

#include <string>

namespace {

// Sends key bytes to a list view in a shown window, then checks where the selection, the scroll
// position, the horizontal bar or the focus ended up. The list is filled and focused first,
// because keys go to the focused view; after a key the test waits for the window to go idle and
// reads the result under the window lock. A second fixture builds on this one to follow the scroll
// view's border through changes of focus and activation. Item destructors write to the fixture's
// log, so the list must be gone before the fixture is.
class ListKeyboardTest : public HeadlessTest {
protected:
	void Fill(ListWindow<RecordingItem>& view, int32 count)
	{
		view.window->Lock();
		AddRecordingBatch(view.list, count, &fNextId, &fLog);
		view.list->MakeFocus(true);
		view.window->Unlock();
	}

	// The bytes travel as a C string and so end at the first zero byte. The wait lets the window's
	// thread handle the key before the caller looks.
	static void Press(ListWindow<RecordingItem>& view, const std::string& bytes)
	{
		qb::testing::KeyDown(view.window, bytes.c_str());
		view.Idle();
	}

	// The selection is stored as a ring index, which does not change when newer rows push the item
	// down; the tests compare display offsets, where 0 is the top row.
	static int32 SelectedOffset(ListWindow<RecordingItem>& view)
	{
		view.window->Lock();
		const int32 index = Inspect::SelectedIndex(*view.list);
		const int32 offset = index < 0 ? -1 : Inspect::OffsetOf(*view.list, index);
		view.window->Unlock();
		return offset;
	}

	ItemLog fLog;
	int fNextId = 0;
};

const std::string kUp(1, char(B_UP_ARROW));
const std::string kDown(1, char(B_DOWN_ARROW));
const std::string kPageUp(1, char(B_PAGE_UP));
const std::string kPageDown(1, char(B_PAGE_DOWN));

struct KeyCase {
	const char* name;
	int32 items;
	int32 pageRows;      // view height: this many rows, plus four pixels
	// A partly visible row counts, so six rows and four pixels make 7.
	int32 itemsPerPage;  // what that gives
	int32 from;          // selected display offset before the key, -1 for none
	std::string key;
	int32 to;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
	*os << c.name;
}

class KeyTableTest : public ListKeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, MovesTheSelectionAndScrollsItIntoView)
{
	const KeyCase& c = GetParam();
	// The view's height depends on the row height, so a throwaway list outside any window supplies
	// it first.
	const int32 h = Inspect::RowHeight(RecordingList(BRect(0, 0, 1, 1), "probe", 2, 0, 0));
	// Zero rows stands for a view half a row high, in which no row fits whole.
	const float viewHeight = c.pageRows > 0 ? float(c.pageRows * h + 4) : float(h / 2);
	ListWindow<RecordingItem> view(35, 400, viewHeight);
	Fill(view, c.items);
	ASSERT_EQ(c.itemsPerPage, Inspect::ItemsPerPage(*view.list));
	if (c.from >= 0) {
		view.window->Lock();
		ASSERT_EQ(B_OK, view.list->Select(c.from));
		view.window->Unlock();
	}

	Press(view, c.key);

	EXPECT_EQ(c.to, SelectedOffset(view));
	if (c.to >= 0) {
		view.window->Lock();
		const BRect bounds = view.list->Bounds();
		view.window->Unlock();
		// Both edges are inclusive: with h = 15, row 4 covers 60 to 74.
		const float rowTop = float(c.to * h);
		const float rowBottom = rowTop + h - 1;
		// Height() is one less than the number of pixel rows shown. A view at least one row high
		// must show the row whole; a lower one can just line up with its top or bottom edge.
		if (bounds.Height() + 1 >= h) {
			EXPECT_TRUE(bounds.top <= rowTop && rowBottom <= bounds.bottom)
				<< "row " << c.to << " is out of sight in " << ::testing::PrintToString(bounds);
		} else {
			EXPECT_TRUE(bounds.top == rowTop || bounds.bottom == rowBottom)
				<< "row " << c.to << " is not scrolled to in " << ::testing::PrintToString(bounds);
		}
	}
}

// A page key moves by itemsPerPage - 1 and stops at the ends: 2 + 6 = 8, 17 + 6 = 23 becomes 19,
// and 3 - 6 becomes 0. With one item a page the step is 0, so row 5 stays selected.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest,
	::testing::Values(
		KeyCase{"up_without_selection", 20, 6, 7, -1, kUp, 0},
		KeyCase{"down_without_selection", 20, 6, 7, -1, kDown, 0},
		KeyCase{"up", 20, 6, 7, 5, kUp, 4},
		KeyCase{"down", 20, 6, 7, 5, kDown, 6},
		KeyCase{"up_on_the_top_row", 20, 6, 7, 0, kUp, 0},
		KeyCase{"down_on_the_bottom_row", 20, 6, 7, 19, kDown, 19},
		KeyCase{"page_down", 20, 6, 7, 2, kPageDown, 8},
		KeyCase{"page_down_stops_at_the_bottom", 20, 6, 7, 17, kPageDown, 19},
		KeyCase{"page_up", 20, 6, 7, 8, kPageUp, 2},
		KeyCase{"page_up_stops_at_the_top", 20, 6, 7, 3, kPageUp, 0},
		KeyCase{"page_down_with_one_row_a_page", 20, 0, 1, 5, kPageDown, 5},
		KeyCase{"page_up_with_one_row_a_page", 20, 0, 1, 5, kPageUp, 5},
		// 36 items: the top row sits at ring index 0, the bottom row at 1.
		KeyCase{"down_onto_the_bottom_of_a_full_ring", 36, 6, 7, 33, kDown, 34},
		KeyCase{"down_never_wraps_to_the_top", 36, 6, 7, 34, kDown, 34},
		KeyCase{"page_down_never_wraps_to_the_top", 36, 6, 7, 30, kPageDown, 34},
		KeyCase{"up_on_an_empty_list", 0, 6, 7, -1, kUp, -1},
		KeyCase{"down_on_an_empty_list", 0, 6, 7, -1, kDown, -1},
		KeyCase{"page_up_on_an_empty_list", 0, 6, 7, -1, kPageUp, -1},
		KeyCase{"page_down_on_an_empty_list", 0, 6, 7, -1, kPageDown, -1},
		KeyCase{"home_goes_to_the_base_class", 20, 6, 7, 3, std::string(1, char(B_HOME)), 3},
		KeyCase{"end_goes_to_the_base_class", 20, 6, 7, 3, std::string(1, char(B_END)), 3},
		KeyCase{"a_letter", 20, 6, 7, 3, "j", 3},
		KeyCase{"a_digit", 20, 6, 7, 3, "2", 3},
		// Bytes from 0x80 on; 0x9e and 0x9f are the arrows' bytes with the high bit set.
		KeyCase{"multi_byte_character", 20, 6, 7, 3, "\xc3\xa9", 3},
		KeyCase{"byte_0x9e", 20, 6, 7, 3, "\x9e", 3},
		KeyCase{"byte_0x9f", 20, 6, 7, 3, "\x9f", 3}),
	[](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(ListKeyboardTest, HorizontalArrowsMoveTheHorizontalBarByItsLargeStep)
{
	ListWindow<RecordingItem> view(35, 400, 200);
	Fill(view, 10);
	view.window->Lock();
	BScrollBar* bar = Inspect::HorizontalBar(*view.list);
	ASSERT_NE(nullptr, bar);
	// Range and steps are set by hand, so the expected values do not depend on the items' width.
	bar->SetRange(0, 300);
	bar->SetSteps(5, 120);
	view.window->Unlock();

	const std::string right(1, char(B_RIGHT_ARROW));
	const std::string left(1, char(B_LEFT_ARROW));
	// The bar clamps to 0 and 300: 240 + 120 stops at 300, 60 - 120 stops at 0.
	const struct {
		const std::string* key;
		float value;
	} steps[] = {{&right, 120}, {&right, 240}, {&right, 300}, {&left, 180}, {&left, 60},
		{&left, 0}, {&left, 0}};
	for (const auto& step : steps) {
		Press(view, *step.key);
		view.window->Lock();
		EXPECT_EQ(step.value, bar->Value());
		EXPECT_EQ(step.value, view.list->Bounds().left) << "the list view scrolls sideways";
		view.window->Unlock();
	}
}

TEST_F(ListKeyboardTest, KeysTheListDoesNotUseReachTheBaseClass)
{
	// The base class moves the focus on Tab.
	ListWindow<RecordingItem> view(35, 400, 200);
	view.window->Lock();
	// Without a second view that takes the focus, Tab would have nowhere to move it.
	BButton* button = new BButton(BRect(10, 5, 90, 30), "next", "Next", NULL);
	view.window->AddChild(button);
	view.window->Unlock();
	Fill(view, 5);

	Press(view, std::string(1, char(B_TAB)));

	view.window->Lock();
	EXPECT_FALSE(view.list->IsFocus());
	EXPECT_EQ(button, view.window->CurrentFocus());
	view.window->Unlock();
}

// The border highlight follows the list view's focus, and the window's
// activation while the list view keeps the focus.
class FocusHighlightTest : public ListKeyboardTest {
protected:
	void SetUp() override
	{
		ListKeyboardTest::SetUp();
		fView = new ListWindow<RecordingItem>(35, 400, 200);
		fView->window->Lock();
		fOther = new BButton(BRect(10, 5, 90, 30), "other", "Other", NULL);
		fView->window->AddChild(fOther);
		fView->window->Unlock();
	}

	void TearDown() override
	{
		delete fView;
		ListKeyboardTest::TearDown();
	}

	// Waits for the window to handle the change, whereas Focus() calls the view directly under the
	// lock.
	void Activate(bool active)
	{
		qb::testing::SetWindowActive(fView->window, active);
		fView->Idle();
	}

	void Focus(BView* view, bool focused)
	{
		fView->window->Lock();
		view->MakeFocus(focused);
		fView->window->Unlock();
	}

	bool Highlighted()
	{
		fView->window->Lock();
		const bool highlighted = fView->scroller->IsBorderHighlighted();
		fView->window->Unlock();
		return highlighted;
	}

	ListWindow<RecordingItem>* fView = NULL;
	BButton* fOther = NULL;
};

TEST_F(FocusHighlightTest, FollowsFocusAndActivation)
{
	BView* list = fView->list;
	Activate(true);
	Focus(list, true);
	EXPECT_TRUE(Highlighted());
	Activate(false);
	EXPECT_FALSE(Highlighted()) << "deactivating the window removes it";
	Activate(true);
	EXPECT_TRUE(Highlighted()) << "reactivating restores it";
	Focus(list, false);
	EXPECT_FALSE(Highlighted()) << "losing the focus removes it in an active window";
	// Deactivated while the list lacks the focus, so the highlight checked next can come from
	// MakeFocus alone.
	Activate(false);
	Focus(list, true);
	EXPECT_TRUE(Highlighted()) << "taking the focus sets it in an inactive window";
}

TEST_F(FocusHighlightTest, ActivationLeavesItAloneWhileAnotherViewHasTheFocus)
{
	Activate(true);
	Focus(fOther, true);
	fView->window->Lock();
	// Set by hand: a list that reacted to activation without having the focus would clear it
	// below.
	fView->scroller->SetBorderHighlighted(true);
	fView->window->Unlock();

	Activate(false);
	EXPECT_TRUE(Highlighted());
	Activate(true);
	EXPECT_TRUE(Highlighted());
}

TEST_F(FocusHighlightTest, ANullScrollViewReportedIsIgnored)
{
	Activate(true);
	fView->window->Lock();
	// The list was already given its scroll view at construction. The calls below run the
	// highlight handling after the NULL report.
	fView->list->TargetedByScrollView(NULL);
	fView->window->Unlock();
	Focus(fView->list, true);
	Activate(false);
	Activate(true);
	Focus(fView->list, false);
	EXPECT_FALSE(Highlighted());
}

}
