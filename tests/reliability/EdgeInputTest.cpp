// SPDX-License-Identifier: MIT
// Bad input at the edges of the list view: capacities below two, a node array
// that could not be allocated, batches many times the capacity, a view in no
// window, and every selection move on an empty list.
#include "FailingAllocation.h"
#include "ReliabilitySupport.h"

#include <math.h>

#include <functional>

namespace {

class EdgeInputTest : public HeadlessTest {
protected:
	void AddBatch(RecordingList* list, int32 count)
	{
		AddRecordingBatch(list, count, &fNextId, &fLog);
	}

	std::vector<int> IdsByLinks(const RecordingList& list) const
	{
		std::vector<int> ids;
		for (RecordingItem* item : Inspect::ItemsByLinks(list))
			ids.push_back(item->Id());
		return ids;
	}

	// Every id handed over so far destroyed exactly once.
	void ExpectEveryItemDestroyedOnce()
	{
		std::vector<int> destroyed = fLog.destroyed;
		std::sort(destroyed.begin(), destroyed.end());
		std::vector<int> all;
		for (int id = 0; id < fNextId; id++)
			all.push_back(id);
		EXPECT_EQ(all, destroyed);
	}

	static void Close(ListWindow<RecordingItem>& view)
	{
		view.window->Lock();
		view.window->Quit();
		view.window = NULL;
	}

	ItemLog fLog;
	int fNextId = 0;
};

// A capacity below two is two, and the ring of two stays whole through
// wrapping batches, selection, keys, a drag with ticks and the window closing.
class TinyCapacityTest : public EdgeInputTest, public ::testing::WithParamInterface<int32> {};

TEST_P(TinyCapacityTest, ARingOfTwoTakesEverything)
{
	ListWindow<RecordingItem> view(GetParam(), 400, 100);
	RecordingList* list = view.list;
	view.window->Lock();
	ASSERT_EQ(2, Inspect::Capacity(*list));
	AddBatch(list, 1);
	AddBatch(list, 3);
	AddBatch(list, 0);
	EXPECT_EQ((std::vector<int>{3, 2}), IdsByLinks(*list));
	EXPECT_EQ((std::vector<int>{0, 1}), fLog.destroyed);
	EXPECT_EQ(B_BAD_INDEX, list->Select(2));
	ASSERT_EQ(B_OK, list->Select(1));
	list->Down(1);
	EXPECT_EQ(0, Inspect::SelectedIndex(*list)) << "the bottom row stays selected";
	list->Up(5);
	EXPECT_EQ(1, Inspect::SelectedIndex(*list)) << "the walk stops at the top row";
	// Both slots overwritten, the selected one first.
	AddBatch(list, 2);
	EXPECT_EQ(-1, Inspect::SelectedIndex(*list));
	list->MakeFocus(true);
	view.window->Unlock();

	const char keys[] = {B_DOWN_ARROW, B_PAGE_DOWN, B_DOWN_ARROW, B_UP_ARROW, B_PAGE_UP};
	for (char key : keys) {
		const char bytes[2] = {key, 0};
		qb::testing::KeyDown(view.window, bytes);
	}
	const BPoint row = view.InWindow(BPoint(20, 3));
	qb::testing::MouseDown(view.window, row);
	qb::testing::MouseMove(view.window, view.InWindow(BPoint(20, 140)));
	view.Idle();
	for (int i = 0; i < 3; i++)
		BMessenger(list).SendMessage('scrl');
	view.Idle();

	view.window->Lock();
	EXPECT_EQ(2, Inspect::Count(*list));
	EXPECT_EQ((std::vector<int>{5, 4}), IdsByLinks(*list));
	EXPECT_EQ(0, Inspect::SelectedIndex(*list)) << "the ticks moved the selection to the bottom";
	EXPECT_NE(nullptr, Inspect::Runner(*list));
	view.window->Unlock();
	EXPECT_EQ("", DifferenceFromRepaint(view.window, list));

	// Closed mid-drag, its runner still running.
	Close(view);
	ExpectEveryItemDestroyedOnce();
}

INSTANTIATE_TEST_SUITE_P(Lengths, TinyCapacityTest, ::testing::Values(0, 1, -5),
	[](const ::testing::TestParamInfo<int32>& info) {
		return info.param < 0 ? "minus_" + std::to_string(-info.param)
			: std::to_string(info.param);
	});

// Without a node array every operation refuses quietly, from every input path.
TEST_F(EdgeInputTest, AViewWithoutARingTakesEveryInputQuietly)
{
	FailNextNothrowArrayAllocation(Inspect::NodeArrayBytes<RecordingItem>(35));
	ListWindow<RecordingItem> view(35, 400, 100);
	RecordingList* list = view.list;
	ASSERT_FALSE(Inspect::HasRing(*list));

	view.window->Lock();
	const float scrolledTo = list->Bounds().top;
	list->MakeFocus(true);
	list->Up(3);
	list->Down(3);
	list->ScrollToSelection();
	list->ResizeBy(0, 40);
	AddBatch(list, 50);
	view.window->Unlock();

	qb::testing::Wheel(view.window, view.InWindow(BPoint(20, 20)), 3);
	qb::testing::MouseDown(view.window, view.InWindow(BPoint(20, 3)));
	qb::testing::MouseMove(view.window, view.InWindow(BPoint(20, 200)));
	view.Idle();
	for (int i = 0; i < 3; i++)
		BMessenger(list).SendMessage('scrl');
	qb::testing::MouseMove(view.window, view.InWindow(BPoint(20, -30)));
	view.Idle();

	view.window->Lock();
	EXPECT_NE(nullptr, Inspect::Runner(*list)) << "the drag went above the view";
	view.window->Unlock();
	qb::testing::MouseUp(view.window, view.InWindow(BPoint(20, -30)));
	view.Idle();

	view.window->Lock();
	EXPECT_EQ(nullptr, Inspect::Runner(*list));
	EXPECT_EQ(0, Inspect::Count(*list));
	EXPECT_EQ(-1, Inspect::SelectedIndex(*list));
	EXPECT_EQ(scrolledTo, list->Bounds().top);
	view.window->Unlock();
	EXPECT_TRUE(fLog.draws.empty());
	ExpectEveryItemDestroyedOnce();
}

// A pointer absurdly far off, as a display may report, is still just far off:
// the auto-scroll runs towards it at full speed, and no row lies there.
TEST_F(EdgeInputTest, APointerAbsurdlyFarOffAutoScrollsTowardsIt)
{
	ListWindow<RecordingItem> view(35, 400, 100);
	RecordingList* list = view.list;
	view.window->Lock();
	AddBatch(list, 35);
	for (float y : {1e10f, -1e10f, 1e20f, -1e20f, NAN, INFINITY})
		EXPECT_EQ(-1, list->IndexOf(BPoint(10, y))) << "y " << y;
	view.window->Unlock();

	const struct {
		float y;
		bool above;
		int32 selected;  // the display offset the ticks reach
	} moves[] = {{1e20f, false, 34}, {-1e20f, true, 0}, {3e9f, false, 34}, {-3e9f, true, 0}};
	qb::testing::MouseDown(view.window, view.InWindow(BPoint(20, 40)));
	for (const auto& move : moves) {
		SCOPED_TRACE(::testing::Message() << "pointer at y " << move.y);
		qb::testing::MouseMove(view.window, BPoint(30, move.y));
		view.Idle();
		BMessenger(list).SendMessage('scrl');
		view.Idle();
		view.window->Lock();
		EXPECT_EQ(move.above, Inspect::MouseAbove(*list));
		EXPECT_GE(Inspect::IncBy(*list), 35) << "the rows a tick moves";
		EXPECT_EQ(move.selected, Inspect::OffsetOf(*list, Inspect::SelectedIndex(*list)));
		view.window->Unlock();
	}
	qb::testing::MouseUp(view.window, BPoint(30, 1e20f));
	view.Idle();
}

struct HugeBatch {
	int32 capacity;
	int32 batch;
	float viewHeight;
};

void PrintTo(const HugeBatch& c, std::ostream* os)
{
	*os << c.batch << " into " << c.capacity;
}

class HugeBatchTest : public EdgeInputTest, public ::testing::WithParamInterface<HugeBatch> {};

// The ring keeps the batch's newest items, destroys the others in the order
// they were overwritten, loses the selection and shows what a repaint shows.
TEST_P(HugeBatchTest, KeepsTheNewestAndDestroysTheRestOnce)
{
	const HugeBatch& c = GetParam();
	ListWindow<RecordingItem> view(c.capacity, 400, c.viewHeight);
	RecordingList* list = view.list;
	view.window->Lock();
	AddBatch(list, c.capacity);
	ASSERT_EQ(B_OK, list->Select(c.capacity / 2));
	fLog.destroyed.clear();
	const int first = fNextId;

	AddBatch(list, c.batch);

	std::vector<int> kept;
	for (int id = fNextId - 1; id >= fNextId - c.capacity; id--)
		kept.push_back(id);
	EXPECT_EQ(kept, IdsByLinks(*list));
	std::vector<int> destroyed;
	for (int id = 0; id < c.capacity; id++)
		destroyed.push_back(id);
	for (int id = first; id < fNextId - c.capacity; id++)
		destroyed.push_back(id);
	EXPECT_EQ(destroyed, fLog.destroyed);
	EXPECT_EQ(-1, Inspect::SelectedIndex(*list));
	EXPECT_EQ(0, Inspect::Queued(*list));
	float min;
	float max;
	Inspect::VerticalBar(*list)->GetRange(&min, &max);
	EXPECT_EQ(std::max(0.0f, float(c.capacity * Inspect::RowHeight(*list)) - c.viewHeight - 1),
		max);
	view.window->Unlock();
	EXPECT_EQ("", DifferenceFromRepaint(view.window, list));

	Close(view);
	ExpectEveryItemDestroyedOnce();
}

INSTANTIATE_TEST_SUITE_P(Batches, HugeBatchTest,
	::testing::Values(HugeBatch{35, 350, 299}, HugeBatch{35, 3500, 299},
		HugeBatch{2, 200, 100}, HugeBatch{3, 1000, 20},
		// The view is taller than the new rows: the shift path, with nothing to copy.
		HugeBatch{35, 70, 1200}, HugeBatch{2, 20, 400}),
	[](const ::testing::TestParamInfo<HugeBatch>& info) {
		return std::to_string(info.param.batch) + "_into_" + std::to_string(info.param.capacity)
			+ "_in_" + std::to_string(int(info.param.viewHeight));
	});

// A list view that no window holds: selection, keys, the mouse and resizing
// work on the ring alone, and nothing is drawn anywhere.
TEST_F(EdgeInputTest, AViewInNoWindowKeepsItsRingAndSelection)
{
	RecordingList* list = new RecordingList(BRect(0, 0, 400, 99), "alone", 35, B_FOLLOW_NONE,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	AddBatch(list, 3);
	EXPECT_EQ(3, Inspect::Count(*list));
	ASSERT_EQ(B_OK, list->Select(1));
	const char down[2] = {B_DOWN_ARROW, 0};
	list->KeyDown(down, 1);
	EXPECT_EQ(0, Inspect::SelectedIndex(*list)) << "the bottom row";
	list->Up(1);
	list->ScrollToSelection();
	EXPECT_EQ(1, Inspect::SelectedIndex(*list));
	list->Draw(list->Bounds());

	// A drag beyond the view starts a runner that can reach no window.
	list->MouseDown(BPoint(10, 40));
	EXPECT_EQ(0, Inspect::SelectedIndex(*list));
	list->MouseMoved(BPoint(10, 400), B_OUTSIDE_VIEW, NULL);
	EXPECT_NE(nullptr, Inspect::Runner(*list));
	list->MouseUp(BPoint(10, 400));
	EXPECT_EQ(nullptr, Inspect::Runner(*list));
	list->ResizeTo(300, 50);
	list->MouseDown(BPoint(10, 5));
	list->MouseMoved(BPoint(10, -50), B_OUTSIDE_VIEW, NULL);

	// Destroyed mid-drag: its runner and its items go with it.
	delete list;
	ExpectEveryItemDestroyedOnce();
}

// Every way of moving the selection on an empty list selects nothing, draws
// nothing and scrolls nothing: in a window, in none, and without a ring.
TEST_F(EdgeInputTest, MovingTheSelectionOnAnEmptyListDoesNothing)
{
	const struct {
		const char* name;
		std::function<void(RecordingList*)> move;
	} moves[] = {
		{"Select(-1)", [](RecordingList* list) { EXPECT_EQ(B_BAD_INDEX, list->Select(-1)); }},
		{"Select(0)", [](RecordingList* list) { EXPECT_EQ(B_BAD_INDEX, list->Select(0)); }},
		{"Select(1)", [](RecordingList* list) { EXPECT_EQ(B_BAD_INDEX, list->Select(1)); }},
		{"Up(1)", [](RecordingList* list) { list->Up(1); }},
		{"Up(0)", [](RecordingList* list) { list->Up(0); }},
		{"Down(1)", [](RecordingList* list) { list->Down(1); }},
		{"Down(1000)", [](RecordingList* list) { list->Down(1000); }},
		{"ScrollToSelection", [](RecordingList* list) { list->ScrollToSelection(); }},
		{"page down", [](RecordingList* list) {
			const char key[2] = {B_PAGE_DOWN, 0};
			list->KeyDown(key, 1);
		}},
		{"a click", [](RecordingList* list) {
			list->MouseDown(BPoint(10, 5));
			list->MouseUp(BPoint(10, 5));
		}},
	};
	enum Setup { kInAWindow, kInNoWindow, kWithoutARing };
	for (Setup setup : {kInAWindow, kInNoWindow, kWithoutARing}) {
		SCOPED_TRACE(setup == kInAWindow ? "in a window"
			: setup == kInNoWindow ? "in no window" : "without a ring");
		if (setup == kWithoutARing)
			FailNextNothrowArrayAllocation(Inspect::NodeArrayBytes<RecordingItem>(35));
		ListWindow<RecordingItem> view(35, 400, 100);
		RecordingList* list = view.list;
		view.window->Lock();
		if (setup == kInNoWindow)
			view.scroller->RemoveSelf();
		fLog.draws.clear();
		for (const auto& move : moves) {
			SCOPED_TRACE(move.name);
			move.move(list);
			EXPECT_EQ(-1, Inspect::SelectedIndex(*list));
			EXPECT_EQ(nullptr, Inspect::SelectedItem(*list));
			EXPECT_EQ(0.0f, list->Bounds().top);
		}
		EXPECT_TRUE(fLog.draws.empty());
		if (setup == kInNoWindow)
			delete view.scroller;
		view.window->Unlock();
	}
}

}  // namespace
