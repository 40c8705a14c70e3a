// SPDX-License-Identifier: MIT
// Row metrics, the drawing pass and the upkeep of the vertical scroll bar.
#include "ListTestSupport.h"

#include <Font.h>

#include <algorithm>

namespace {

// Fixture for tests that compare what the items log as they are drawn with the rows a pass should
// touch. Ids rise by one per item handed over, so the row at display offset r shows id fNextId - 1
// - r: after 39 items, row 0 is id 38 and row 4 is id 34, whatever the ring has pushed out.
class ListDrawTest : public HeadlessTest {
protected:
	void Fill(ListWindow<RecordingItem>& view, int32 count)
	{
		view.window->Lock();
		AddRecordingBatch(view.list, count, &fNextId, &fLog);
		view.window->Unlock();
		// Drops the draws the batch itself caused, so that a test sees only those of its own pass.
		fLog.draws.clear();
	}

	ItemLog fLog;
	int fNextId = 0;
};

TEST_F(ListDrawTest, RowHeightIsTheTruncatedAscentAndLeadingPlusTheTruncatedDescentPlusFour)
{
	RecordingList list(BRect(0, 0, 100, 100), "list", 35, B_FOLLOW_NONE, 0);
	font_height height;
	list.GetFontHeight(&height);

	// Ascent and leading are added before truncation, the descent is truncated apart: 11.6 + 0.5
	// and 3.9 give 12 + 3 + 4 = 19, where truncating the whole sum would give 20.
	EXPECT_EQ(int32(height.ascent + height.leading), Inspect::TextHeight(list));
	EXPECT_EQ(int32(height.ascent + height.leading) + int32(height.descent) + 4,
		Inspect::RowHeight(list));
	EXPECT_GE(Inspect::RowHeight(list), 4);
}

// An update rectangle in rows: top = topRow * h + topPixel, and so on.
struct PassCase {
	const char* name;
	int32 items;
	int32 topRow;
	int32 topPixel;
	int32 bottomRow;
	int32 bottomPixel;
	// The pass covers offsets from start up to but not including stop: start is one row above the
	// row of the top edge, not below 0, and stop is one past the row of the bottom edge, not above
	// the capacity.
	int32 start;
	int32 stop;
	std::vector<int32> rows;  // display offsets handed to items, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PassCase& c, std::ostream* os)
{
	*os << c.name;
}

class DrawPassTest : public ListDrawTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(DrawPassTest, HandsOnlyTheTouchedRowsToTheirItems)
{
	const PassCase& c = GetParam();
	ListWindow<RecordingItem> view(35, 400, 299);
	Fill(view, c.items);
	RecordingList* list = view.list;
	const int32 h = Inspect::RowHeight(*list);

	view.window->Lock();
	// Draw is called directly, with the window locked, so the rectangle reaches the pass exactly
	// as the case gives it and isn't merged with a pending update.
	list->Draw(BRect(0, float(c.topRow * h + c.topPixel), 400, float(c.bottomRow * h + c.bottomPixel)));
	const float right = list->Bounds().right;
	view.window->Unlock();

	EXPECT_EQ(c.start, Inspect::DrawStart(*list));
	EXPECT_EQ(c.stop, Inspect::DrawStop(*list));
	// Stops the test here on a mismatch, since the loop indexes the draws by the expected rows.
	ASSERT_EQ(c.rows.size(), fLog.draws.size());
	for (size_t i = 0; i < c.rows.size(); i++) {
		const ItemLog::Draw& draw = fLog.draws[i];
		const int32 row = c.rows[i];
		SCOPED_TRACE(::testing::Message() << "row " << row);
		// The newest item, the last id handed over, is the top row.
		EXPECT_EQ(fNextId - 1 - row, draw.id);
		EXPECT_EQ(list, draw.owner);
		// BRect includes both edges, so a row of h pixels ends at h - 1: with h = 16, row 2 runs
		// from 32 to 47.
		EXPECT_EQ(BRect(0, float(row * h), right, float(row * h + h - 1)), draw.bounds);
		EXPECT_EQ(9, draw.boxcount);
		EXPECT_FALSE(draw.complete);
		EXPECT_TRUE(draw.boxWasZero);
		// An invalid clip is accepted because a pass may reach rows outside the view: with h = 16,
		// row 29 starts at pixel 464 of a view 299 high.
		EXPECT_TRUE(!draw.clip.IsValid() || draw.bounds.Contains(draw.clip))
			<< "the item may paint outside its row";
	}
}

// Both ends are included; a first above last gives an empty vector.
std::vector<int32> Range(int32 first, int32 last)
{
	std::vector<int32> rows;
	for (int32 row = first; row <= last; row++)
		rows.push_back(row);
	return rows;
}

// With the top in row 2 and the bottom at 3h, start is 1 and stop 4, so a bottom edge on a row's
// first pixel still draws that row. From row 30 to row 40, stop would be 41 but is held at the
// capacity, 35. Stop doesn't depend on how many items there are: ten items still give 19, and the
// pass ends after row 9.
INSTANTIATE_TEST_SUITE_P(Updates, DrawPassTest,
	::testing::Values(
		PassCase{"whole_view", 30, 0, 0, 18, 11, 0, 19, Range(0, 18)},
		PassCase{"one_row_above_the_top", 30, 2, 3, 2, 15, 1, 3, Range(1, 2)},
		PassCase{"bottom_on_a_row_start", 30, 2, 3, 3, 0, 1, 4, Range(1, 3)},
		PassCase{"pass_ends_at_the_first_empty_slot", 10, 0, 0, 18, 11, 0, 19, Range(0, 9)},
		PassCase{"stop_capped_at_the_capacity", 35, 30, 0, 40, 0, 29, 35, Range(29, 34)},
		PassCase{"wrapped_ring", 39, 0, 0, 4, 0, 0, 5, Range(0, 4)},
		PassCase{"empty_list", 0, 0, 0, 18, 11, 0, 19, {}}),
	[](const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; });

TEST_F(ListDrawTest, APassBelowTheLastSlotReturnsAtOnce)
{
	ListWindow<RecordingItem> view(35, 400, 299);
	Fill(view, 35);
	RecordingList* list = view.list;
	const int32 h = Inspect::RowHeight(*list);

	view.window->Lock();
	// Leaves a known stop behind, 3 for a bottom edge at 2h, to show that the early return below
	// doesn't overwrite it.
	list->Draw(BRect(0, 0, 400, float(2 * h)));
	const int32 stop = Inspect::DrawStop(*list);
	fLog.draws.clear();
	BRegion narrowed(BRect(0, 0, 5, 5));
	list->ConstrainClippingRegion(&narrowed);

	// The start, 62 - 1 = 61, is stored before it is found to lie past the 35 slots; the stop and
	// the clipping stay as they were.
	list->Draw(BRect(0, float(62 * h + 8), 400, float(70 * h)));

	BRegion clip;
	list->GetClippingRegion(&clip);
	view.window->Unlock();
	EXPECT_TRUE(fLog.draws.empty());
	EXPECT_EQ(61, Inspect::DrawStart(*list));
	EXPECT_EQ(stop, Inspect::DrawStop(*list));
	EXPECT_EQ(narrowed, clip) << "the clipping is left alone";
}

TEST_F(ListDrawTest, APassLiftsTheClippingEvenWhenNothingIsDrawn)
{
	ListWindow<RecordingItem> view(35, 400, 299);
	RecordingList* list = view.list;

	view.window->Lock();
	BRegion unconstrained;
	list->GetClippingRegion(&unconstrained);
	BRegion narrowed(BRect(0, 0, 5, 5));
	list->ConstrainClippingRegion(&narrowed);
	list->Draw(BRect(0, 0, 400, 299));
	BRegion clip;
	list->GetClippingRegion(&clip);
	view.window->Unlock();

	EXPECT_TRUE(fLog.draws.empty());
	EXPECT_EQ(unconstrained, clip);
}

TEST_F(ListDrawTest, RowsKeepTheirLeftEdgeAtZeroWhenScrolledSideways)
{
	ListWindow<RecordingItem> view(35, 400, 299);
	Fill(view, 5);
	RecordingList* list = view.list;
	const int32 h = Inspect::RowHeight(*list);

	view.window->Lock();
	list->ScrollTo(BPoint(30, 0));
	// Scrolling may draw rows of its own, which must not be counted.
	fLog.draws.clear();
	list->Draw(BRect(30, float(2 * h), 430, float(2 * h + 3)));
	const BRect bounds = list->Bounds();
	view.window->Unlock();

	ASSERT_EQ(30.0f, bounds.left);
	ASSERT_FALSE(fLog.draws.empty());
	// The pass starts one row above the update, so row 1 is logged first and row 2 last.
	const ItemLog::Draw& row2 = fLog.draws.back();
	EXPECT_EQ(BRect(0, float(2 * h), bounds.right, float(3 * h - 1)), row2.bounds);
}

TEST_F(ListDrawTest, EveryRowIsClippedToItsOwnRectangle)
{
	ListWindow<RecordingItem> view(35, 400, 299);
	Fill(view, 6);
	RecordingList* list = view.list;
	const int32 h = Inspect::RowHeight(*list);

	view.window->Lock();
	list->Invalidate();
	view.window->UpdateIfNeeded();
	view.window->Unlock();
	view.Idle();

	// Each item fills only its row: every pixel row shows the colour of its own item.
	for (int32 row = 0; row < 6; row++) {
		// The first and last pixel rows are where a neighbour painting past its own rectangle
		// would show.
		for (int32 y : {row * h, row * h + h - 1}) {
			EXPECT_TRUE(SameColor(RecordingItem::ColorOf(fNextId - 1 - row),
				view.PixelOfView(200, float(y))))
				<< "row " << row << ", y " << y;
		}
	}
	// The first pixel row below the last item must keep the view colour, so row 5 has not spilled
	// downwards.
	EXPECT_TRUE(SameColor(view.list->ViewColor(), view.PixelOfView(200, float(6 * h))));
}

// The attach hook and the resize hook keep the bar and the page size in step.
class ListBarTest : public ListDrawTest {
protected:
	struct Bar {
		float min;
		float max;
		float proportion;
		float smallStep;
		float largeStep;
	};

	// Call with the window locked.
	static Bar ReadBar(BScrollBar* bar)
	{
		Bar state;
		bar->GetRange(&state.min, &state.max);
		state.proportion = bar->Proportion();
		bar->GetSteps(&state.smallStep, &state.largeStep);
		return state;
	}
};

TEST_F(ListBarTest, AttachingSetsTheFullContentHeightAsRangeAndRowSteps)
{
	RecordingList* list = new RecordingList(BRect(10, 10, 410, 309), "list", 35, B_FOLLOW_NONE,
		B_WILL_DRAW | B_FRAME_EVENTS);
	// The items go in before the list has a window or a bar, so the range checked below comes from
	// attaching alone.
	AddRecordingBatch(list, 3, &fNextId, &fLog);
	const int32 h = Inspect::RowHeight(*list);
	BScrollView* scroller = new BScrollView("scroll", list, B_FOLLOW_NONE, 0, true, true);
	BWindow* window = new BWindow(BRect(100, 100, 600, 500), "bars", B_TITLED_WINDOW, 0);
	window->AddChild(scroller);

	window->Lock();
	EXPECT_EQ(scroller->ScrollBar(B_VERTICAL), Inspect::VerticalBar(*list));
	EXPECT_EQ(scroller->ScrollBar(B_HORIZONTAL), Inspect::HorizontalBar(*list));
	Bar bar = ReadBar(Inspect::VerticalBar(*list));
	EXPECT_EQ(0.0f, bar.min);
	// On attaching, the maximum is the whole content; only a later resize or batch takes the
	// view's height off it.
	EXPECT_EQ(float(3 * h), bar.max);
	EXPECT_EQ(float(h), bar.smallStep);
	EXPECT_EQ(float(10 * h), bar.largeStep);
	EXPECT_EQ(299 / h + 1, Inspect::ItemsPerPage(*list));
	// Quit needs the lock held and deletes the window with its views, so neither an Unlock nor a
	// delete may follow.
	window->Quit();
}

struct ResizeCase {
	const char* name;
	int32 items;
	float newHeight;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
	*os << c.name;
}

class ListResizeTest : public ListBarTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ListResizeTest, SetsPageSizeProportionRangeAndSteps)
{
	const ResizeCase& c = GetParam();
	ListWindow<RecordingItem> view(200, 400, 299);
	Fill(view, c.items);
	RecordingList* list = view.list;
	const int32 h = Inspect::RowHeight(*list);

	view.window->Lock();
	list->ResizeTo(400, c.newHeight);
	view.window->Unlock();
	// The resize hook runs from a message in the window's own thread, so the lock is released and
	// the window left to catch up before the bar is read.
	view.Idle();

	view.window->Lock();
	ASSERT_EQ(c.newHeight, list->Bounds().Height());
	Bar bar = ReadBar(Inspect::VerticalBar(*list));
	view.window->Unlock();
	const float total = float(c.items * h);
	EXPECT_EQ(int32(c.newHeight) / h + 1, Inspect::ItemsPerPage(*list));
	// An empty list has no content height to divide by; its proportion is 1.
	EXPECT_FLOAT_EQ(c.items > 0 ? c.newHeight / total : 1.0f, bar.proportion);
	EXPECT_EQ(0.0f, bar.min);
	// A height of 47 covers 48 pixel rows, hence the extra 1: three rows of 16 fit it exactly and
	// give 0, while a height of 40 leaves 48 - 40 - 1 = 7 to scroll.
	EXPECT_EQ(std::max(0.0f, total - c.newHeight - 1), bar.max);
	EXPECT_EQ(float(h), bar.smallStep);
	EXPECT_EQ(float(10 * h), bar.largeStep);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListResizeTest,
	::testing::Values(ResizeCase{"long_list", 100, 299}, ResizeCase{"three_rows_in_47", 3, 47},
		ResizeCase{"three_rows_in_40", 3, 40}, ResizeCase{"shorter_than_a_row", 3, 15},
		ResizeCase{"exactly_a_row", 3, 16}, ResizeCase{"empty_list", 0, 120}),
	[](const ::testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

TEST_F(ListBarTest, ALongListResizedTo299ShowsAFifthOfItsContent)
{
	// Starts at another height, so that the resize to 299 is a real change and runs the hook.
	ListWindow<RecordingItem> view(200, 400, 100);
	Fill(view, 100);
	if (Inspect::RowHeight(*view.list) != 16)
		GTEST_SKIP() << "the worked example needs a row height of 16";

	view.window->Lock();
	view.list->ResizeTo(400, 299);
	view.window->Unlock();
	view.Idle();

	view.window->Lock();
	Bar bar = ReadBar(Inspect::VerticalBar(*view.list));
	view.window->Unlock();
	// 100 rows of 16 make 1600 pixels: 299 / 1600 = 0.186875, and the range ends at 1600 - 299 - 1
	// = 1300.
	EXPECT_FLOAT_EQ(0.186875f, bar.proportion);
	EXPECT_EQ(1300.0f, bar.max);
	EXPECT_EQ(16.0f, bar.smallStep);
	EXPECT_EQ(160.0f, bar.largeStep);
}

TEST_F(ListBarTest, AParentThatIsNotAScrollViewLeavesTheBarsUnused)
{
	ListWindow<RecordingItem> view(35, 400, 299, false);
	RecordingList* list = view.list;
	EXPECT_EQ(NULL, Inspect::VerticalBar(*list));
	EXPECT_EQ(NULL, Inspect::HorizontalBar(*list));

	view.window->Lock();
	// Batches, resizing, scrolling to the selection and the arrow keys each have to cope with null
	// bars; 40 items also overfill the 35 slots, so five are pushed out.
	AddRecordingBatch(list, 40, &fNextId, &fLog);
	list->ResizeTo(400, 150);
	ASSERT_EQ(B_OK, list->Select(30));
	list->ScrollToSelection();
	EXPECT_EQ(0.0f, list->Bounds().top) << "nothing scrolls without a bar";
	list->MakeFocus(true);
	view.window->Unlock();

	const char keys[] = {B_LEFT_ARROW, B_RIGHT_ARROW, B_DOWN_ARROW};
	for (char key : keys) {
		// The key's byte with a terminating zero, as a string.
		const char bytes[2] = {key, 0};
		qb::testing::KeyDown(view.window, bytes);
	}
	view.Idle();
	EXPECT_EQ(35, Inspect::Count(*list));
	EXPECT_EQ(150 / Inspect::RowHeight(*list) + 1, Inspect::ItemsPerPage(*list));
	view.window->Lock();
	EXPECT_EQ(0.0f, list->Bounds().left);
	// Down still moves the selection, from offset 30 to 31, though Left and Right can't scroll the
	// view.
	EXPECT_EQ(31, Inspect::OffsetOf(*list, Inspect::SelectedIndex(*list)));
	view.window->Unlock();
}

}
