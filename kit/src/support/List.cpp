// SPDX-License-Identifier: MIT
#include <List.h>

#include <stdlib.h>
#include <string.h>

// Keeps an array of untyped pointers that grows in whole blocks of fBlockSize slots. Insertions
// reserve room through EnsureCapacity before they shift anything, so a failed allocation leaves
// the items as they were. Removals close the gap and keep the capacity. The list owns its array
// but not what the items point to.
BList::BList(int32 blockSize)
	: fItems(NULL),
	  fCount(0),
	  fCapacity(0),
	  fBlockSize(blockSize > 0 ? blockSize : 1)
{
}

BList::BList(const BList& other)
	: fItems(NULL),
	  fCount(0),
	  fCapacity(0),
	  fBlockSize(other.fBlockSize)
{
	*this = other;
}

BList::~BList()
{
	free(fItems);
}

// The count drops to 0 first, so a failed allocation leaves an empty list. The block size is not
// assigned; the copy constructor sets it itself.
BList& BList::operator=(const BList& other)
{
	if (this == &other)
		return *this;
	fCount = 0;
	if (EnsureCapacity(other.fCount)) {
		if (other.fCount > 0)
			memcpy(fItems, other.fItems, other.fCount * sizeof(void*));
		fCount = other.fCount;
	}
	return *this;
}

bool BList::EnsureCapacity(int32 count)
{
	if (count <= fCapacity)
		return true;
	// Rounds up to whole blocks: with a block size of 20, a count of 21 gives 40 slots.
	int32 blocks = (count + fBlockSize - 1) / fBlockSize;
	int32 capacity = blocks * fBlockSize;
	void** items = (void**)realloc(fItems, capacity * sizeof(void*));
	// A failed realloc leaves the old array valid, so fItems must not be overwritten before this
	// test.
	if (items == NULL)
		return false;
	fItems = items;
	fCapacity = capacity;
	return true;
}

bool BList::AddItem(void* item)
{
	return AddItem(item, fCount);
}

// An index equal to fCount appends; the tail to move is then empty.
bool BList::AddItem(void* item, int32 index)
{
	if (index < 0 || index > fCount || !EnsureCapacity(fCount + 1))
		return false;
	memmove(fItems + index + 1, fItems + index, (fCount - index) * sizeof(void*));
	fItems[index] = item;
	fCount++;
	return true;
}

bool BList::AddList(const BList* list)
{
	return list != NULL && AddList(list, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == NULL || index < 0 || index > fCount)
		return false;
	int32 added = list->fCount;
	if (added == 0)
		return true;
	if (!EnsureCapacity(fCount + added))
		return false;
	// list may be this list: its items are still in place until the move.
	memmove(fItems + index + added, fItems + index, (fCount - index) * sizeof(void*));
	// The move has split this list's own items around the gap, so they are copied in two parts.
	// Inserting A B C into itself at 1 first gives A, three free slots, B C; then A goes to slot 1
	// and B C to slots 2 and 3, making A A B C B C.
	if (list == this) {
		memcpy(fItems + index, fItems, index * sizeof(void*));
		memcpy(fItems + 2 * index, fItems + index + added, (added - index) * sizeof(void*));
	} else {
		memcpy(fItems + index, list->fItems, added * sizeof(void*));
	}
	fCount += added;
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= fCount)
		return NULL;
	void* item = fItems[index];
	RemoveItems(index, 1);
	return item;
}

// Removes just the first slot that holds this pointer.
bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItems(index, 1);
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fCount || count < 0)
		return false;
	// A count past the end is cut to the tail: with 5 items, index 3 and count 10 remove two.
	// Comparing with the difference avoids overflow in index + count.
	if (count > fCount - index)
		count = fCount - index;
	memmove(fItems + index, fItems + index + count, (fCount - index - count) * sizeof(void*));
	fCount -= count;
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= fCount)
		return false;
	fItems[index] = item;
	return true;
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
	if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
		return false;
	void* item = fItems[indexA];
	fItems[indexA] = fItems[indexB];
	fItems[indexB] = item;
	return true;
}

// toIndex is the item's place after the move: taking A B C D from 0 to 2 gives B C A D.
bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0 || toIndex >= fCount)
		return false;
	void* item = fItems[fromIndex];
	if (fromIndex < toIndex)
		memmove(fItems + fromIndex, fItems + fromIndex + 1, (toIndex - fromIndex) * sizeof(void*));
	else
		memmove(fItems + toIndex + 1, fItems + toIndex, (fromIndex - toIndex) * sizeof(void*));
	fItems[toIndex] = item;
	return true;
}

// The array stays allocated for reuse, and the items themselves are not freed.
void BList::MakeEmpty()
{
	fCount = 0;
}

// As with qsort, compare receives pointers to the slots, not the items, so it must dereference
// once to reach an item.
void BList::SortItems(int (*compare)(const void*, const void*))
{
	if (compare != NULL && fCount > 1)
		qsort(fItems, fCount, sizeof(void*), compare);
}

void BList::DoForEach(bool (*func)(void* item))
{
	if (func == NULL)
		return;
	// A true result from func ends the walk. fCount is read again at each step, so a callback that
	// removes the current item makes the walk skip the one after it.
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i]))
			break;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == NULL)
		return;
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i], arg))
			break;
	}
}

// NULL means a bad index or a stored NULL; the result alone cannot tell them apart.
void* BList::ItemAt(int32 index) const
{
	return index >= 0 && index < fCount ? fItems[index] : NULL;
}

void* BList::FirstItem() const
{
	return fCount > 0 ? fItems[0] : NULL;
}

void* BList::LastItem() const
{
	return fCount > 0 ? fItems[fCount - 1] : NULL;
}

bool BList::HasItem(void* item) const
{
	return IndexOf(item) >= 0;
}

int32 BList::IndexOf(void* item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}
