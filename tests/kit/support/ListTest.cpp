// SPDX-License-Identifier: MIT
#include <List.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items are addresses of these, so the test can tell them apart and check
// that the list never touches what they point to.
int gItems[32];

// Gives a distinct, stable pointer for each index from 0 to 31.
void* Item(int index)
{
	return &gItems[index];
}

// Reads through CountItems and ItemAt, so comparing two lists this way checks count, order and
// identity together.
std::vector<void*> Contents(const BList& list)
{
	std::vector<void*> items;
	for (int32 i = 0; i < list.CountItems(); i++)
		items.push_back(list.ItemAt(i));
	return items;
}

// The same index may be given twice, which puts the same pointer in the list twice. More than 4
// items make the list grow past the block size given here.
BList ListOf(std::initializer_list<int> indexes)
{
	BList list(4);
	for (int index : indexes)
		list.AddItem(Item(index));
	return list;
}

}

TEST(List, GrowsPastManyBlocksKeepingOrder)
{
	// With a block size of 3, the 32 items cannot fit without growing repeatedly, and each growth
	// has to carry the earlier items over in order.
	BList list(3);
	for (int i = 0; i < 32; i++)
		ASSERT_TRUE(list.AddItem(Item(i)));
	ASSERT_EQ(list.CountItems(), 32);
	for (int i = 0; i < 32; i++)
		EXPECT_EQ(list.ItemAt(i), Item(i)) << i;
	EXPECT_EQ(list.FirstItem(), Item(0));
	EXPECT_EQ(list.LastItem(), Item(31));
}

TEST(List, MakeEmptyForgetsItemsButKeepsTheStorageForRefilling)
{
	// 25 items go past the first 20, so the storage remembered below is the one the list has after
	// growing.
	BList list(20);
	for (int i = 0; i < 25; i++)
		list.AddItem(Item(i));
	void* storage = list.Items();

	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.ItemAt(0), nullptr);
	EXPECT_EQ(list.FirstItem(), nullptr);
	EXPECT_EQ(list.LastItem(), nullptr);

	for (int i = 0; i < 25; i++)
		list.AddItem(Item(i));
	// Compares addresses, which holds only because the refill has the same 25 items. More could
	// rightly need new storage.
	EXPECT_EQ(list.Items(), storage) << "refilling to the same size reallocated";
	EXPECT_EQ(list.ItemAt(24), Item(24));
}

TEST(List, OutOfRangeIndexesAreRefusedWithoutChangingTheList)
{
	BList list = ListOf({0, 1, 2});
	// Index 3 is the first one past the end of three items, and the negative ones check that the
	// lower bound is tested too.
	for (int32 index : {-1, 3, 1000, INT32_MIN}) {
		SCOPED_TRACE(index);
		EXPECT_EQ(list.ItemAt(index), nullptr);
		EXPECT_EQ(list.RemoveItem(index), nullptr);
		EXPECT_FALSE(list.ReplaceItem(index, Item(9)));
		EXPECT_FALSE(list.SwapItems(0, index));
		EXPECT_FALSE(list.MoveItem(index, 0));
		EXPECT_FALSE(list.RemoveItems(index, 1));
	}
	EXPECT_FALSE(list.AddItem(Item(9), -1));
	// Inserting at the count itself is allowed and appends, so for three items 4 is the first
	// index refused.
	EXPECT_FALSE(list.AddItem(Item(9), 4));
	EXPECT_EQ(Contents(list), Contents(ListOf({0, 1, 2})));
}

TEST(List, InsertsAndRemovesAtAnyPosition)
{
	BList list = ListOf({1, 3});
	// The list goes from {1, 3} to {0, 1, 3}, then {0, 1, 2, 3}, and the last insertion is at
	// index 4, equal to the count.
	EXPECT_TRUE(list.AddItem(Item(0), 0));
	EXPECT_TRUE(list.AddItem(Item(2), 2));
	EXPECT_TRUE(list.AddItem(Item(4), 4));
	EXPECT_EQ(Contents(list), Contents(ListOf({0, 1, 2, 3, 4})));

	// The cast selects the overload that takes an index and returns the removed item. The one that
	// takes a pointer returns whether it found it.
	EXPECT_EQ(list.RemoveItem((int32)2), Item(2));
	EXPECT_TRUE(list.RemoveItem(Item(4)));
	EXPECT_FALSE(list.RemoveItem(Item(4)));
	EXPECT_EQ(Contents(list), Contents(ListOf({0, 1, 3})));

	// A count past the end removes up to the end.
	EXPECT_TRUE(list.RemoveItems(1, 10));
	// The list held {0, 1, 3}, so removing ten from index 1 takes the two that are there and still
	// succeeds.
	EXPECT_EQ(Contents(list), Contents(ListOf({0})));
}

TEST(List, FindsItemsByIdentity)
{
	// Item 5 is in twice, so the lookup must report its first place, 0.
	BList list = ListOf({5, 6, 5});
	EXPECT_EQ(list.IndexOf(Item(5)), 0);
	EXPECT_EQ(list.IndexOf(Item(6)), 1);
	EXPECT_EQ(list.IndexOf(Item(7)), -1);
	EXPECT_TRUE(list.HasItem(Item(6)));
	EXPECT_FALSE(list.HasItem(NULL));

	// Removing by pointer takes the first occurrence only.
	list.RemoveItem(Item(5));
	EXPECT_EQ(Contents(list), Contents(ListOf({6, 5})));
}

TEST(List, AddsWholeListsIncludingItself)
{
	struct Case {
		const char* what;
		std::initializer_list<int> target;
		int32 index;
		bool self;
		std::initializer_list<int> expected;
	};
	const Case cases[] = {
		{"other at end", {0, 1}, 2, false, {0, 1, 7, 8}},
		{"other in middle", {0, 1}, 1, false, {0, 7, 8, 1}},
		{"self at end", {0, 1, 2}, 3, true, {0, 1, 2, 0, 1, 2}},
		{"self at start", {0, 1, 2}, 0, true, {0, 1, 2, 0, 1, 2}},
		{"self in middle", {0, 1, 2}, 1, true, {0, 0, 1, 2, 1, 2}},
	};
	BList other = ListOf({7, 8});
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BList list = ListOf(c.target);
		// When a list is added to itself, its own items move while they are being copied. For {0,
		// 1, 2} at index 1 the tail {1, 2} shifts to places 4 and 5, and the original {0, 1, 2}
		// must land in places 1 to 3, not what the shift left behind.
		EXPECT_TRUE(list.AddList(c.self ? &list : &other, c.index));
		EXPECT_EQ(Contents(list), Contents(ListOf(c.expected)));
	}
	BList list = ListOf({0});
	EXPECT_FALSE(list.AddList(NULL));
	// The list has one item, so index 2 is past the last allowed place, 1.
	EXPECT_FALSE(list.AddList(&other, 2));
}

TEST(List, ReordersItems)
{
	BList list = ListOf({0, 1, 2, 3});
	// The target is the item's place once the move is done: item 0 ends at index 3 and the others
	// close up to the left.
	EXPECT_TRUE(list.MoveItem(0, 3));
	EXPECT_EQ(Contents(list), Contents(ListOf({1, 2, 3, 0})));
	EXPECT_TRUE(list.MoveItem(3, 1));
	EXPECT_EQ(Contents(list), Contents(ListOf({1, 0, 2, 3})));
	EXPECT_TRUE(list.SwapItems(0, 3));
	EXPECT_EQ(Contents(list), Contents(ListOf({3, 0, 2, 1})));
	EXPECT_TRUE(list.ReplaceItem(2, Item(9)));
	EXPECT_EQ(Contents(list), Contents(ListOf({3, 0, 9, 1})));

	// The comparison gets pointers to the list's slots.
	list.SortItems([](const void* a, const void* b) {
		// Each argument is the address of a slot, so one dereference gives the stored pointer. The
		// pointers are compared, not the integers behind them, and as all point into one array
		// their order is that of the indexes.
		const int* left = *(int* const*)a;
		const int* right = *(int* const*)b;
		return left < right ? -1 : left > right ? 1 : 0;
	});
	EXPECT_EQ(Contents(list), Contents(ListOf({0, 1, 3, 9})));
}

TEST(List, DoForEachStopsWhenTheFunctionSaysSo)
{
	BList list = ListOf({0, 1, 2, 3});
	std::vector<void*> seen;
	// The lambda captures nothing, so it can be passed as a plain function, and the vector reaches
	// it through the argument. Returning true for item 1 ends the walk after that item, so 2 and 3
	// are not visited.
	list.DoForEach([](void* item, void* arg) {
		std::vector<void*>* seen = (std::vector<void*>*)arg;
		seen->push_back(item);
		return item == Item(1);
	}, &seen);
	EXPECT_EQ(seen, Contents(ListOf({0, 1})));
}

TEST(List, CopiesAreIndependent)
{
	BList original = ListOf({0, 1});
	BList copy(original);
	// Both lists are changed after the copy, one by adding and the other by removing, so sharing
	// storage in either direction would show.
	copy.AddItem(Item(2));
	original.RemoveItem((int32)0);
	EXPECT_EQ(Contents(copy), Contents(ListOf({0, 1, 2})));
	EXPECT_EQ(Contents(original), Contents(ListOf({1})));

	// Assignment must replace the three items already there, not add to them.
	copy = original;
	EXPECT_EQ(Contents(copy), Contents(ListOf({1})));
}
