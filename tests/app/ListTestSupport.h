// SPDX-License-Identifier: MIT
// Shared by the list view's tests: a window around a list view in a scroll
// view, an item type that records what the list view does to it, and read
// access to the list view's ring and selection.
#ifndef LIST_TEST_SUPPORT_H
#define LIST_TEST_SUPPORT_H

#include <Application.h>
#include <GraphicsDefs.h>
#include <Region.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <View.h>
#include <Window.h>

#include <KitTesting.h>

#include "TestSupport.h"

#include <stddef.h>
#include <ostream>
#include <string>
#include <vector>

#include "FastListView.h"
#include "TestListItem.h"

inline void PrintTo(const BRect& rect, std::ostream* os)
{
	*os << "BRect(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
		<< ")";
}

inline void PrintTo(const BRegion& region, std::ostream* os)
{
	*os << region.CountRects() << " rects in ";
	PrintTo(region.Frame(), os);
}

class FastListViewInspector {
public:
	template <class T>
	static bool HasRing(const FastListView<T>& view) { return view.m_array != NULL; }
	template <class T>
	static int32 Capacity(const FastListView<T>& view) { return view.m_ArraySize; }
	template <class T>
	static int32 Count(const FastListView<T>& view) { return view.m_ItemCount; }
	template <class T>
	static int32 HeadIndex(const FastListView<T>& view) { return view.m_Head->index; }
	template <class T>
	static int32 TailIndex(FastListView<T>& view) { return view.GetTail()->index; }
	template <class T>
	static int32 OffsetOf(FastListView<T>& view, int32 ringIndex) { return view.OffsetOf(ringIndex); }
	template <class T>
	static T* ItemAtRingIndex(const FastListView<T>& view, int32 ringIndex)
	{
		return view.m_array[ringIndex].pObject;
	}
	template <class T>
	static int32 PrevIndex(const FastListView<T>& view, int32 ringIndex)
	{
		return view.m_array[ringIndex].prev->index;
	}
	template <class T>
	static int32 NextIndex(const FastListView<T>& view, int32 ringIndex)
	{
		return view.m_array[ringIndex].next->index;
	}
	// The items from the top row down, found by following the links.
	template <class T>
	static std::vector<T*> ItemsByLinks(const FastListView<T>& view)
	{
		std::vector<T*> items;
		if (view.m_Head == NULL)
			return items;
		const typename FastListView<T>::Node* node = view.m_Head;
		for (int32 i = 0; i < view.m_ArraySize && node->pObject != NULL; i++) {
			items.push_back(node->pObject);
			node = node->prev;
		}
		return items;
	}
	template <class T>
	static int32 SelectedIndex(const FastListView<T>& view) { return view.m_SelectedIndex; }
	template <class T>
	static T* SelectedItem(const FastListView<T>& view) { return view.m_SelectedItem; }
	template <class T>
	static int32 RowHeight(const FastListView<T>& view) { return view.m_thTotal; }
	template <class T>
	static int32 TextHeight(const FastListView<T>& view) { return view.m_th; }
	template <class T>
	static int32 ItemsPerPage(const FastListView<T>& view) { return view.m_ItemsPerPage; }
	template <class T>
	static int32 DrawStart(const FastListView<T>& view) { return view.m_start; }
	template <class T>
	static int32 DrawStop(const FastListView<T>& view) { return view.m_stop; }
	template <class T>
	static BScrollBar* VerticalBar(const FastListView<T>& view) { return view.m_pVBar; }
	template <class T>
	static BScrollBar* HorizontalBar(const FastListView<T>& view) { return view.m_pHBar; }
	template <class T>
	static int32 Queued(const FastListView<T>& view) { return view.m_NewItemsToAddList.CountItems(); }
	template <class T>
	static bool Tracking(const FastListView<T>& view) { return view.m_Tracking; }
	template <class T>
	static bool MouseAbove(const FastListView<T>& view) { return view.m_MouseAbove; }
	template <class T>
	static int32 IncBy(const FastListView<T>& view) { return view.m_IncBy; }
	template <class T>
	static BMessageRunner* Runner(const FastListView<T>& view) { return view.m_runner; }
	template <class T>
	static size_t NodeArrayBytes(int32 capacity)
	{
		return sizeof(typename FastListView<T>::Node) * size_t(capacity);
	}
};

typedef FastListViewInspector Inspect;

class TestListItemInspector {
public:
	static std::string Text(const TestListItem& item) { return item.m_pchar; }
	static uint64 NextNumber() { return TestListItem::m_count; }
	static void SetNextNumber(uint64 number) { TestListItem::m_count = number; }
};

// What the list view did to the items of one test.
struct ItemLog {
	struct Draw {
		int id;
		BView* owner;
		BRect bounds;
		BRect clip;  // frame of the clipping in effect during the call
		int32 boxcount;
		bool complete;
		bool boxWasZero;
		bool selected;  // the item's state when it was drawn
	};
	std::vector<int> destroyed;
	std::vector<int> deselected;
	std::vector<Draw> draws;
};

// Paints its row in a colour of its own, so pixels tell which item is where,
// and records every call the list view makes.
class RecordingItem {
public:
	RecordingItem(int id, ItemLog* log) : fId(id), fLog(log), fSelected(false) {}
	~RecordingItem() { fLog->destroyed.push_back(fId); }

	void DrawItem(BView* owner, BRect bounds, BRect* pBoundingBox, int32 boxcount, bool complete)
	{
		BRegion clip;
		owner->GetClippingRegion(&clip);
		fLog->draws.push_back({fId, owner, bounds, clip.Frame(), boxcount, complete,
			*pBoundingBox == BRect(0, 0, 0, 0), fSelected});
		owner->SetHighColor(ColorOf(fId));
		owner->FillRect(bounds);
	}
	void Select() { fSelected = true; }
	void Deselect()
	{
		fSelected = false;
		fLog->deselected.push_back(fId);
	}

	int Id() const { return fId; }
	bool IsSelected() const { return fSelected; }

	// Distinct for every id a test uses, never the list view's white.
	static rgb_color ColorOf(int id)
	{
		rgb_color color = {uint8(40 + (id * 53) % 200), uint8(10 + (id * 97) % 230),
			uint8((id * 29) % 251), 255};
		return color;
	}

private:
	RecordingItem(const RecordingItem&);
	RecordingItem& operator=(const RecordingItem&);

	int fId;
	ItemLog* fLog;
	bool fSelected;
};

typedef FastListView<RecordingItem> RecordingList;

inline bool SameColor(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

using qbtest::HeadlessTest;
using qbtest::LetTicksPass;
using qbtest::ScopedLock;
using qbtest::WaitFor;

// Room around the list view, for the pointer to leave it.
const BPoint kListOrigin(10, 60);

// A shown window holding a list view, whose Bounds() start as (0, 0, width,
// height), inside a scroll view with both bars, as the demonstration has it.
template <class T, class List = FastListView<T>>
struct ListWindow {
	BWindow* window = NULL;
	BScrollView* scroller = NULL;
	List* list = NULL;

	ListWindow(int32 capacity, float width, float height, bool inScrollView = true)
	{
		window = new BWindow(BRect(100, 100, 100 + width + 60, 100 + height + 140), "list",
			B_TITLED_WINDOW, 0);
		BRect frame(kListOrigin.x, kListOrigin.y, kListOrigin.x + width,
			kListOrigin.y + height);
		list = new List(frame, "list", capacity, B_FOLLOW_NONE,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
		if (inScrollView) {
			scroller = new BScrollView("scroll", list, B_FOLLOW_NONE, 0, true, true,
				B_FANCY_BORDER);
			window->AddChild(scroller);
		} else {
			window->AddChild(list);
		}
		qbtest::Show(window);
	}

	~ListWindow()
	{
		if (window != NULL && window->Lock())
			window->Quit();
	}

	void Idle() { ASSERT_TRUE(qb::testing::WaitForIdle(window)); }

	// A point of the list view in the window's coordinates.
	BPoint InWindow(BPoint inView) const
	{
		ScopedLock lock(window);
		return window->ConvertFromScreen(list->ConvertToScreen(inView));
	}

	rgb_color PixelOfView(float x, float y) const
	{
		BPoint where = InWindow(BPoint(x, y));
		return qb::testing::PixelAt(window, int32(where.x), int32(where.y));
	}
};

// Hands count new items to the list in one batch, ids from nextId on.
inline void AddRecordingBatch(RecordingList* list, int32 count, int* nextId, ItemLog* log)
{
	list->DisableForAdd(true);
	for (int32 i = 0; i < count; i++)
		list->AddItem(new RecordingItem((*nextId)++, log));
	list->DisableForAdd(false);
}

#endif
