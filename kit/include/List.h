// SPDX-License-Identifier: MIT
// An ordered list of untyped pointers. The list never owns what it points to.
#ifndef _LIST_H
#define _LIST_H

#include <SupportDefs.h>

class BList {
public:
	// The storage grows by blockSize items at a time and is kept until the
	// list is destroyed, so refilling an emptied list does not allocate.
	explicit BList(int32 blockSize = 20);
	BList(const BList& other);
	virtual ~BList();

	BList& operator=(const BList& other);

	// False when the index is out of range or memory runs out.
	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool AddList(const BList* list, int32 index);

	// The removed item, NULL when the index is out of range.
	void* RemoveItem(int32 index);
	bool RemoveItem(void* item);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	bool SwapItems(int32 indexA, int32 indexB);
	bool MoveItem(int32 fromIndex, int32 toIndex);
	// Forgets every item; frees neither the items nor the storage.
	void MakeEmpty();

	void SortItems(int (*compare)(const void*, const void*));
	// Calls func on each item until it returns true.
	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

	// NULL when the index is out of range.
	void* ItemAt(int32 index) const;
	// No range check.
	void* ItemAtFast(int32 index) const { return fItems[index]; }
	void* FirstItem() const;
	void* LastItem() const;
	void* Items() const { return fItems; }

	bool HasItem(void* item) const;
	int32 IndexOf(void* item) const;
	int32 CountItems() const { return fCount; }
	bool IsEmpty() const { return fCount == 0; }

private:
	bool EnsureCapacity(int32 count);

	void** fItems;
	int32 fCount;
	int32 fCapacity;
	int32 fBlockSize;
};

#endif
