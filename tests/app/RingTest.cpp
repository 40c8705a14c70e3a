// SPDX-License-Identifier: MIT
// The ring of item slots: capacity, links, head and count, the arithmetic
// between ring indexes and display offsets, overwriting and destruction.
#include "FailingAllocation.h"
#include "ListTestSupport.h"

#include <algorithm>
#include <deque>
#include <random>

namespace {

// Fills lists with numbered items and compares the ring's slots, links, head, tail and selection,
// read through Inspect, with expected values. A batch goes through AddRecordingBatch, which
// numbers the items from fNextId; closing the batch moves them from the queue into the ring, where
// the newest becomes the head and display offset 0. Once the ring is full, a new item takes the
// oldest one's slot and destroys it. Item destructors report to fLog, so the order of its entries
// shows what was overwritten and when, and lists must be deleted before the fixture goes away.
class RingTest : public HeadlessTest {
protected:
	// A list view that is in no window: batches only enter the ring.
	RecordingList* NewList(int32 length)
	{
		// The caller must delete the list, as no window owns it.
		return new RecordingList(BRect(0, 0, 400, 299), "ring", length, B_FOLLOW_NONE,
			B_WILL_DRAW);
	}

	void AddBatches(RecordingList* list, const std::vector<int32>& batches)
	{
		for (int32 count : batches)
			AddRecordingBatch(list, count, &fNextId, &fLog);
	}

	ItemLog fLog;
	int fNextId = 0;
};

struct CapacityCase {
	// Requested length; anything below 2, negative values included, yields a capacity of 2.
	int32 length;
	int32 capacity;
};

void PrintTo(const CapacityCase& c, std::ostream* os)
{
	*os << "length " << c.length;
}

class RingCapacityTest : public RingTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(RingCapacityTest, ClampsTheCapacityAndLinksOneCycle)
{
	const CapacityCase& c = GetParam();
	RecordingList* list = NewList(c.length);

	ASSERT_TRUE(Inspect::HasRing(*list));
	EXPECT_EQ(c.capacity, Inspect::Capacity(*list));
	EXPECT_EQ(0, Inspect::Count(*list));
	// The head starts on the last slot, so the first item advances it to index 0.
	EXPECT_EQ(c.capacity - 1, Inspect::HeadIndex(*list));
	for (int32 i = 0; i < c.capacity; i++) {
		EXPECT_EQ((i + 1) % c.capacity, Inspect::NextIndex(*list, i)) << "node " << i;
		// Adding the capacity first keeps the remainder from going negative: of 3 nodes, node 0
		// has (0 + 2) % 3 = 2 before it.
		EXPECT_EQ((i + c.capacity - 1) % c.capacity, Inspect::PrevIndex(*list, i))
			<< "node " << i;
		EXPECT_EQ(NULL, Inspect::ItemAtRingIndex(*list, i));
	}
	delete list;
}

INSTANTIATE_TEST_SUITE_P(Lengths, RingCapacityTest,
	::testing::Values(CapacityCase{0, 2}, CapacityCase{1, 2}, CapacityCase{-5, 2},
		CapacityCase{2, 2}, CapacityCase{3, 3}, CapacityCase{35, 35}));

struct FillCase {
	const char* name;
	std::vector<int32> batches;
	int32 head;
	int32 count;
	int32 tail;
	int headId;  // the item at the head, ids counted from 0
	int tailId;
	// Ids in the order they were overwritten, oldest first.
	std::vector<int> destroyed;
	std::vector<std::pair<int32, int32>> offsets;  // ring index, display offset
};

void PrintTo(const FillCase& c, std::ostream* os)
{
	*os << c.name;
}

class RingFillTest : public RingTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RingFillTest, PlacesTheItemsAndFindsTheTail)
{
	const FillCase& c = GetParam();
	RecordingList* list = NewList(35);
	AddBatches(list, c.batches);

	EXPECT_EQ(c.head, Inspect::HeadIndex(*list));
	EXPECT_EQ(c.count, Inspect::Count(*list));
	EXPECT_EQ(c.tail, Inspect::TailIndex(*list));
	EXPECT_EQ(c.headId, Inspect::ItemAtRingIndex(*list, c.head)->Id());
	EXPECT_EQ(c.tailId, Inspect::ItemAtRingIndex(*list, c.tail)->Id());
	// Checked before the list is deleted, since that adds the remaining items to the log.
	EXPECT_EQ(c.destroyed, fLog.destroyed);
	for (const auto& pair : c.offsets)
		EXPECT_EQ(pair.second, Inspect::OffsetOf(*list, pair.first)) << "ring index " << pair.first;
	EXPECT_EQ(0, Inspect::Queued(*list));
	delete list;
}

std::vector<int32> Ones(int32 count)
{
	// Batches of one item, as opposed to one batch of that many.
	return std::vector<int32>(size_t(count), 1);
}

// Item n lands in slot n % 35. After 40 items the head is 39 % 35 = 4 and the tail is the next
// slot, 5; ids 0 to 4 are overwritten. An offset counts back from the head: slot 34 is 4 - 34 + 35
// = 5 rows down.
INSTANTIATE_TEST_SUITE_P(Capacity35, RingFillTest,
	::testing::Values(
		FillCase{"one", Ones(1), 0, 1, 0, 0, 0, {}, {{0, 0}}},
		FillCase{"ten", Ones(10), 9, 10, 0, 9, 0, {}, {{0, 9}, {9, 0}}},
		FillCase{"full", Ones(35), 34, 35, 0, 34, 0, {}, {{0, 34}, {34, 0}}},
		FillCase{"one_over", Ones(36), 0, 35, 1, 35, 1, {0}, {{34, 1}, {1, 34}, {0, 0}}},
		FillCase{"head_at_4", Ones(40), 4, 35, 5, 39, 5, {0, 1, 2, 3, 4},
			{{34, 5}, {4, 0}, {5, 34}}},
		FillCase{"batch_of_40", {40}, 4, 35, 5, 39, 5, {0, 1, 2, 3, 4}, {{34, 5}}},
		FillCase{"batches_across_the_wrap", {30, 7}, 1, 35, 2, 36, 2, {0, 1}, {{1, 0}, {2, 34}}}),
	[](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

// The ring against a bounded deque, newest first, over many random batches.
class RingModelTest : public RingTest, public ::testing::WithParamInterface<int32> {};

TEST_P(RingModelTest, MatchesABoundedQueue)
{
	const int32 capacity = GetParam();
	ListWindow<RecordingItem> view(capacity, 400, 299);
	RecordingList* list = view.list;
	// A fixed seed per capacity makes a failing round repeatable.
	std::mt19937 random(uint32(capacity) * 7919u);
	std::deque<int> model;
	int selectedId = -1;
	std::vector<int> expectedDestroyed;

	view.window->Lock();
	for (int round = 0; round < 300; round++) {
		// From 0 to twice the capacity, so a batch may be empty or overwrite some of its own
		// items.
		const int32 count = int32(random() % uint32(2 * capacity + 1));
		// The model is updated before the batch is added, because AddRecordingBatch advances
		// fNextId past the ids predicted here.
		for (int32 i = 0; i < count; i++) {
			model.push_front(fNextId + i);
			if (int32(model.size()) > capacity) {
				// Overwriting the selected item also clears the selection.
				if (model.back() == selectedId)
					selectedId = -1;
				expectedDestroyed.push_back(model.back());
				model.pop_back();
			}
		}
		AddRecordingBatch(list, count, &fNextId, &fLog);

		// An empty model is ruled out first, as the remainder below would divide by zero. The
		// model's position equals the display offset.
		if (!model.empty() && random() % 3 == 0) {
			int32 offset = int32(random() % model.size());
			ASSERT_EQ(B_OK, list->Select(offset));
			selectedId = model[size_t(offset)];
		}

		ASSERT_EQ(int32(model.size()), Inspect::Count(*list)) << "round " << round;
		std::vector<RecordingItem*> items = Inspect::ItemsByLinks(*list);
		ASSERT_EQ(model.size(), items.size()) << "round " << round;
		for (size_t d = 0; d < items.size(); d++) {
			ASSERT_EQ(model[d], items[d]->Id()) << "round " << round << ", offset " << d;
			// Turns an offset back into a ring index: with head 4 and capacity 35, offset 5 gives
			// -1, hence slot 34.
			int32 ringIndex = Inspect::HeadIndex(*list) - int32(d);
			if (ringIndex < 0)
				ringIndex += capacity;
			ASSERT_EQ(int32(d), Inspect::OffsetOf(*list, ringIndex));
		}
		if (!model.empty()) {
			ASSERT_EQ(model.back(),
				Inspect::ItemAtRingIndex(*list, Inspect::TailIndex(*list))->Id());
		}
		// Comparing the whole log catches an item destroyed too early, twice or out of order.
		ASSERT_EQ(expectedDestroyed, fLog.destroyed) << "round " << round;

		RecordingItem* selected = Inspect::SelectedItem(*list);
		if (selectedId < 0) {
			ASSERT_EQ(-1, Inspect::SelectedIndex(*list));
			ASSERT_EQ(NULL, selected);
		} else {
			ASSERT_NE(nullptr, selected);
			ASSERT_EQ(selectedId, selected->Id());
			ASSERT_EQ(selected, Inspect::ItemAtRingIndex(*list, Inspect::SelectedIndex(*list)));
		}
	}
	view.window->Unlock();

	// Every item ever entered is destroyed exactly once, the last ones with the view.
	view.window->Lock();
	// Quit deletes the window and the list in it; the NULL keeps ~ListWindow from quitting it
	// again.
	view.window->Quit();
	view.window = NULL;
	std::vector<int> destroyed = fLog.destroyed;
	// The log is not in id order, as the last items go by ring index. Sorted, it must read 0 to
	// fNextId - 1 without gaps or repeats.
	std::sort(destroyed.begin(), destroyed.end());
	ASSERT_EQ(size_t(fNextId), destroyed.size());
	for (int id = 0; id < fNextId; id++)
		ASSERT_EQ(id, destroyed[size_t(id)]);
}

INSTANTIATE_TEST_SUITE_P(Capacities, RingModelTest, ::testing::Values(2, 3, 35, 64));

TEST_F(RingTest, OverwritingTheSelectedItemClearsTheSelectionWithoutDeselecting)
{
	ListWindow<RecordingItem> view(35, 400, 299);
	view.window->Lock();
	AddRecordingBatch(view.list, 35, &fNextId, &fLog);

	// Not overwritten: the selection follows its item down the list.
	ASSERT_EQ(B_OK, view.list->Select(20));
	// Offset 20 is slot 34 - 20 = 14. Three more items fill slots 0 to 2, so slot 14 keeps its
	// item, now 23 rows down.
	const int32 selectedIndex = Inspect::SelectedIndex(*view.list);
	RecordingItem* selected = Inspect::SelectedItem(*view.list);
	AddRecordingBatch(view.list, 3, &fNextId, &fLog);
	EXPECT_EQ(selectedIndex, Inspect::SelectedIndex(*view.list));
	EXPECT_EQ(selected, Inspect::SelectedItem(*view.list));

	// At the bottom row of a full ring, the next item takes its slot.
	ASSERT_EQ(B_OK, view.list->Select(34));
	// The id is saved now because the item will be destroyed below.
	const int oldestId = Inspect::SelectedItem(*view.list)->Id();
	// Moving the selection to row 34 may have logged a deselection of the previous item, which is
	// not under test.
	fLog.deselected.clear();
	AddRecordingBatch(view.list, 1, &fNextId, &fLog);
	EXPECT_EQ(-1, Inspect::SelectedIndex(*view.list));
	EXPECT_EQ(NULL, Inspect::SelectedItem(*view.list));
	EXPECT_EQ(oldestId, fLog.destroyed.back());
	EXPECT_TRUE(fLog.deselected.empty());
	view.window->Unlock();
}

TEST_F(RingTest, DestroyingTheViewDestroysItsItemsInRingIndexOrderButNotTheQueued)
{
	RecordingList* list = NewList(35);
	AddBatches(list, Ones(39));
	// Added outside a batch, these stay queued and remain the test's to delete.
	RecordingItem* queued[2] = {new RecordingItem(1000, &fLog), new RecordingItem(1001, &fLog)};
	list->AddItem(queued[0]);
	list->AddItem(queued[1]);
	// Drops ids 0 to 3, overwritten while filling.
	fLog.destroyed.clear();

	delete list;

	// Ring indexes 0 to 3 hold the four newest items, 4 to 34 the rest.
	std::vector<int> expected = {35, 36, 37, 38};
	for (int id = 4; id <= 34; id++)
		expected.push_back(id);
	EXPECT_EQ(expected, fLog.destroyed);
	delete queued[0];
	delete queued[1];
}

TEST_F(RingTest, OpeningABatchForgetsQueuedItemsWithoutDestroyingThem)
{
	RecordingList* list = NewList(35);
	AddBatches(list, {3});
	// Objects on the stack: a list that deleted what it forgets would free memory it must not.
	RecordingItem first(100, &fLog);
	RecordingItem second(101, &fLog);
	list->AddItem(&first);
	list->AddItem(&second);

	list->DisableForAdd(true);
	EXPECT_EQ(0, Inspect::Queued(*list));
	list->DisableForAdd(false);

	EXPECT_EQ(3, Inspect::Count(*list));
	EXPECT_TRUE(fLog.destroyed.empty());
	delete list;
}

TEST_F(RingTest, NullItemsAreIgnored)
{
	RecordingList* list = NewList(35);
	list->DisableForAdd(true);
	list->AddItem(new RecordingItem(0, &fLog));
	list->AddItem(NULL);
	list->AddItem(new RecordingItem(1, &fLog));
	EXPECT_EQ(2, Inspect::Queued(*list));
	list->DisableForAdd(false);

	std::vector<RecordingItem*> items = Inspect::ItemsByLinks(*list);
	ASSERT_EQ(2u, items.size());
	EXPECT_EQ(1, items[0]->Id());
	EXPECT_EQ(0, items[1]->Id());
	delete list;
}

TEST_F(RingTest, ABatchOutsideAWindowEntersTheRing)
{
	ListWindow<RecordingItem> view(35, 400, 299);
	view.window->Lock();
	AddRecordingBatch(view.list, 2, &fNextId, &fLog);
	BScrollBar* bar = Inspect::VerticalBar(*view.list);
	ASSERT_NE(nullptr, bar);
	// Takes the scroll view, the list and the bars out of the window together; until they are
	// added back, the window does not own them.
	view.scroller->RemoveSelf();
	view.window->Unlock();

	// The bar came along with the scroll view and still follows the content.
	AddRecordingBatch(view.list, 30, &fNextId, &fLog);
	EXPECT_EQ(32, Inspect::Count(*view.list));
	const int32 h = Inspect::RowHeight(*view.list);
	float min;
	float max;
	bar->GetRange(&min, &max);
	// The range is the content height less the 300 pixel rows in view: with 15-pixel rows, 480 -
	// 300 = 180. The proportion uses the height 299, giving 299 / 480.
	EXPECT_FLOAT_EQ(std::max(0.0f, float(32 * h) - 299 - 1), max);
	EXPECT_FLOAT_EQ(299.0f / float(32 * h), bar->Proportion());

	// Once back in a window, the rows show up.
	fLog.draws.clear();
	view.window->Lock();
	view.window->AddChild(view.scroller);
	view.list->Invalidate();
	// Draws at once while the lock is held, so the log can be checked right after.
	view.window->UpdateIfNeeded();
	view.window->Unlock();
	EXPECT_FALSE(fLog.draws.empty());
	EXPECT_EQ(fNextId - 1, fLog.draws.front().id);
}

TEST_F(RingTest, AViewWithoutANodeArrayDestroysWhatItIsGivenAndDrawsNothing)
{
	// Must precede the list's construction and match its array size exactly, or the failure stays
	// armed for a later allocation.
	FailNextNothrowArrayAllocation(Inspect::NodeArrayBytes<RecordingItem>(35));
	ListWindow<RecordingItem> view(35, 400, 299);
	RecordingList* list = view.list;
	ASSERT_FALSE(Inspect::HasRing(*list));

	view.window->Lock();
	// The failure is used up by now, so this list gets its array and serves as the reference for
	// the row height.
	RecordingList withRing(BRect(0, 0, 10, 10), "other", 35, B_FOLLOW_NONE, 0);
	EXPECT_EQ(Inspect::RowHeight(withRing), Inspect::RowHeight(*list));
	list->MakeFocus(true);
	AddRecordingBatch(list, 3, &fNextId, &fLog);
	EXPECT_EQ((std::vector<int>{0, 1, 2}), fLog.destroyed);
	EXPECT_EQ(0, Inspect::Count(*list));
	EXPECT_EQ(0, Inspect::Queued(*list));
	EXPECT_EQ(B_BAD_INDEX, list->Select(0));
	list->Invalidate();
	view.window->Unlock();

	const char keys[] = {B_DOWN_ARROW, B_UP_ARROW, B_PAGE_DOWN, B_PAGE_UP};
	for (char key : keys) {
		// KeyDown takes a C string, so the key byte needs a terminating zero.
		const char bytes[2] = {key, 0};
		qb::testing::KeyDown(view.window, bytes);
	}
	qb::testing::MouseDown(view.window, view.InWindow(BPoint(20, 5)));
	qb::testing::MouseUp(view.window, view.InWindow(BPoint(20, 5)));
	view.Idle();

	EXPECT_TRUE(fLog.draws.empty());
	EXPECT_EQ(-1, Inspect::SelectedIndex(*list));
}

}
