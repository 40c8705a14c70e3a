// SPDX-License-Identifier: MIT
// Batched insertion: which path a batch takes, what it repaints, where the
// old rows end up on screen, and the vertical bar afterwards.
#include "ListTestSupport.h"

#include <algorithm>

namespace {

// Records the update rectangles the window hands to Draw.
class UpdateRecordingList : public RecordingList {
public:
	UpdateRecordingList(BRect frame, const char* name, int32 length, uint32 resizeMask,
		uint32 flags)
		: RecordingList(frame, name, length, resizeMask, flags)
	{
	}

	virtual void Draw(BRect updateRect)
	{
		updates.push_back(updateRect);
		RecordingList::Draw(updateRect);
	}

	std::vector<BRect> updates;
};

typedef ListWindow<RecordingItem, UpdateRecordingList> BatchWindow;

class ListBatchTest : public HeadlessTest {
protected:
	void AddBatch(BatchWindow& view, int32 count)
	{
		AddRecordingBatch(view.list, count, &fNextId, &fLog);
	}

	// Every visible pixel row shows the item of its display offset, or the
	// view colour below the last item: what a repaint from scratch shows.
	void ExpectRowsInPlace(BatchWindow& view)
	{
		view.Idle();
		view.window->Lock();
		const BRect bounds = view.list->Bounds();
		const int32 h = Inspect::RowHeight(*view.list);
		const int32 count = Inspect::Count(*view.list);
		const rgb_color viewColor = view.list->ViewColor();
		view.window->Unlock();

		for (int32 y = int32(bounds.top); y <= int32(bounds.bottom); y++) {
			const int32 row = y / h;
			const rgb_color expected
				= row < count ? RecordingItem::ColorOf(fNextId - 1 - row) : viewColor;
			const rgb_color actual = view.PixelOfView(200, float(y));
			ASSERT_TRUE(SameColor(expected, actual))
				<< "pixel row " << y << " (display offset " << row << ")";
		}
	}

	ItemLog fLog;
	int fNextId = 0;
};

// Sizes in rows of height h: a value v stands for v.rows * h + v.pixels.
struct Span {
	int32 rows;
	int32 pixels;
	float In(int32 h) const { return float(rows * h + pixels); }
};

struct BatchCase {
	const char* name;
	Span viewHeight;
	int32 before;       // items in the list before the batch
	Span scrollTop;
	int32 batch;
	bool wholeView;     // repainted whole instead of shifted
	Span bandTop;       // the repainted band, when shifted
	Span bandBottom;
	int32 firstRow;     // display offsets handed to items by the repaint
	int32 lastRow;
	int32 destroyed;
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
	*os << c.name;
}

class BatchPathTest : public ListBatchTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchPathTest, ShiftsTheOldRowsAndRepaintsOnlyTheBand)
{
	const BatchCase& c = GetParam();
	const int32 h = Inspect::RowHeight(RecordingList(BRect(0, 0, 1, 1), "probe", 2, 0, 0));

	BatchWindow view(35, 400, c.viewHeight.In(h));
	UpdateRecordingList* list = view.list;
	view.window->Lock();
	AddBatch(view, c.before);
	if (c.scrollTop.In(h) > 0)
		Inspect::VerticalBar(*list)->SetValue(c.scrollTop.In(h));
	view.window->UpdateIfNeeded();
	const BRect bounds = list->Bounds();
	ASSERT_EQ(c.scrollTop.In(h), bounds.top);
	list->updates.clear();
	fLog.draws.clear();
	fLog.destroyed.clear();

	AddBatch(view, c.batch);

	const BRect expectedUpdate = c.wholeView
		? bounds
		: BRect(bounds.left, c.bandTop.In(h), bounds.right, c.bandBottom.In(h));
	ASSERT_EQ(1u, list->updates.size());
	EXPECT_EQ(expectedUpdate, list->updates[0]);
	std::vector<int32> rows;
	for (const ItemLog::Draw& draw : fLog.draws)
		rows.push_back(fNextId - 1 - draw.id);
	std::vector<int32> expectedRows;
	for (int32 row = c.firstRow; row <= c.lastRow; row++)
		expectedRows.push_back(row);
	EXPECT_EQ(expectedRows, rows) << "the old rows are moved, not redrawn";
	EXPECT_EQ(size_t(c.destroyed), fLog.destroyed.size());

	const int32 count = std::min(c.before + c.batch, int32(35));
	EXPECT_EQ(count, Inspect::Count(*list));
	BScrollBar* bar = Inspect::VerticalBar(*list);
	const float height = list->Bounds().Height();
	EXPECT_FLOAT_EQ(height / float(count * h), bar->Proportion());
	float min;
	float max;
	bar->GetRange(&min, &max);
	EXPECT_EQ(0.0f, min);
	EXPECT_EQ(std::max(0.0f, float(count * h) - height - 1), max);
	view.window->Unlock();

	ExpectRowsInPlace(view);
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchPathTest,
	::testing::Values(
		BatchCase{"one_into_ten", {18, 11}, 10, {0, 0}, 1, false, {0, 0}, {1, 0}, 0, 1, 0},
		// The rows the batch destroys end above the bottom edge: they are not copied.
		BatchCase{"five_into_a_full_ring_in_a_tall_view", {37, 7}, 35, {0, 0}, 5, false, {0, 0},
			{5, 0}, 0, 5, 5},
		// They end exactly one pixel row above it: that row stays blank.
		BatchCase{"five_into_a_full_ring_ending_a_pixel_above_the_bottom", {35, 0}, 35, {0, 0}, 5,
			false, {0, 0}, {5, 0}, 0, 5, 5},
		BatchCase{"five_into_a_full_ring_scrolled", {18, 11}, 35, {6, 4}, 5, false, {6, 4},
			{11, 4}, 5, 11, 5},
		BatchCase{"five_filling_the_view", {5, 0}, 10, {0, 0}, 5, true, {0, 0}, {0, 0}, 0, 5, 0},
		BatchCase{"five_one_pixel_short_of_the_view", {5, 1}, 10, {0, 0}, 5, false, {0, 0},
			{5, 0}, 0, 5, 0},
		// More than the capacity: nothing survives to be copied.
		BatchCase{"forty_into_an_empty_ring", {62, 7}, 0, {0, 0}, 40, false, {0, 0}, {40, 0}, 0,
			34, 5}),
	[](const ::testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

// An update still pending when a batch closes: on the shift path it is drawn
// first, with the old items, so the copy moves current pixels; when the new
// rows fill the view it is drawn once, with the new items.
TEST_F(ListBatchTest, APendingUpdateIsDrawnBeforeTheCopyOnly)
{
	const int32 h = Inspect::RowHeight(RecordingList(BRect(0, 0, 1, 1), "probe", 2, 0, 0));
	const struct {
		float viewHeight;
		size_t updates;
	} cases[] = {{float(5 * h + 1), 2}, {float(5 * h), 1}};
	for (const auto& c : cases) {
		SCOPED_TRACE(::testing::Message() << "view height " << c.viewHeight);
		BatchWindow view(35, 400, c.viewHeight);
		view.window->Lock();
		AddBatch(view, 10);
		view.window->UpdateIfNeeded();
		const BRect pending(0, float(2 * h), 400, float(4 * h));
		view.list->Invalidate(pending);
		view.list->updates.clear();
		fLog.draws.clear();
		const int oldest = fNextId;

		AddBatch(view, 5);

		ASSERT_EQ(c.updates, view.list->updates.size());
		ASSERT_FALSE(fLog.draws.empty());
		if (c.updates == 2) {
			EXPECT_EQ(pending, view.list->updates[0]);
			EXPECT_LT(fLog.draws.front().id, oldest) << "drawn before the items entered";
		} else {
			EXPECT_EQ(fNextId - 1, fLog.draws.front().id) << "drawn after the items entered";
		}
		view.window->Unlock();
		ExpectRowsInPlace(view);
	}
}

TEST_F(ListBatchTest, TheWorkedExamplesWithRowsOf16)
{
	struct Example {
		float viewHeight;
		int32 before;
		float scrollTop;
		int32 batch;
		float proportion;
		float rangeMax;
	};
	const Example examples[] = {
		{299, 10, 0, 1, 299.0f / 176, 0},
		{599, 35, 0, 5, 599.0f / 560, 0},
		{299, 35, 100, 5, 299.0f / 560, 260},
		{999, 0, 0, 40, 999.0f / 560, 0},
	};
	for (const Example& example : examples) {
		SCOPED_TRACE(::testing::Message() << "view height " << example.viewHeight << ", "
			<< example.before << " + " << example.batch << " items");
		BatchWindow view(35, 400, example.viewHeight);
		if (Inspect::RowHeight(*view.list) != 16)
			GTEST_SKIP() << "the worked examples need a row height of 16";
		view.window->Lock();
		AddBatch(view, example.before);
		if (example.scrollTop > 0)
			Inspect::VerticalBar(*view.list)->SetValue(example.scrollTop);
		AddBatch(view, example.batch);
		BScrollBar* bar = Inspect::VerticalBar(*view.list);
		float min;
		float max;
		bar->GetRange(&min, &max);
		EXPECT_FLOAT_EQ(example.proportion, bar->Proportion());
		EXPECT_EQ(example.rangeMax, max);
		view.window->Unlock();
	}
}

TEST_F(ListBatchTest, TenSingleBatchesStackNewestFirst)
{
	BatchWindow view(35, 400, 99);
	const int32 h = Inspect::RowHeight(*view.list);
	view.window->Lock();
	for (int i = 0; i < 10; i++)
		AddBatch(view, 1);
	float min;
	float max;
	Inspect::VerticalBar(*view.list)->GetRange(&min, &max);
	EXPECT_EQ(10, Inspect::Count(*view.list));
	EXPECT_EQ(std::max(0.0f, float(10 * h) - 99 - 1), max);
	view.window->Unlock();

	ExpectRowsInPlace(view);
}

TEST_F(ListBatchTest, ClosingAnEmptyBatchChangesNothing)
{
	BatchWindow view(35, 400, 299);
	view.window->Lock();
	AddBatch(view, 3);
	BScrollBar* bar = Inspect::VerticalBar(*view.list);
	bar->SetProportion(0.125f);
	view.window->UpdateIfNeeded();
	view.list->updates.clear();

	view.list->DisableForAdd(true);
	view.list->DisableForAdd(false);
	view.list->DisableForAdd(false);
	view.window->UpdateIfNeeded();

	EXPECT_TRUE(view.list->updates.empty());
	EXPECT_EQ(0.125f, bar->Proportion());
	EXPECT_EQ(3, Inspect::Count(*view.list));
	view.window->Unlock();
}

TEST_F(ListBatchTest, ItemsHandedOverWithoutOpeningABatchWaitForTheNextClose)
{
	BatchWindow view(35, 400, 299);
	view.window->Lock();
	view.list->AddItem(new RecordingItem(fNextId++, &fLog));
	view.list->AddItem(new RecordingItem(fNextId++, &fLog));
	EXPECT_EQ(0, Inspect::Count(*view.list));
	view.list->DisableForAdd(false);
	EXPECT_EQ(2, Inspect::Count(*view.list));
	view.window->Unlock();

	ExpectRowsInPlace(view);
}

}
