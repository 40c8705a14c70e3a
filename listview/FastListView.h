// SPDX-License-Identifier: MIT
// FastListView<T>: a bounded first-in-first-out list view. The items live in
// a ring of fixed capacity; the newest item is the top row, and once the ring
// is full each new item overwrites, and destroys, the oldest. Items arrive in
// batches, so that a burst of additions costs one pixel copy and the repaint of
// the new rows at the top instead of one repaint per item.
//
// T must provide DrawItem(BView*, BRect, BRect*, int32, bool), Select(),
// Deselect(), and be created with new: the view deletes the items it holds.
#ifndef FAST_LIST_VIEW_H
#define FAST_LIST_VIEW_H

#include <new>

#include <Font.h>
#include <Invoker.h>
#include <List.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <Region.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <View.h>
#include <Window.h>

template <class T>
class FastListView : public BView, public BInvoker {
public:
	FastListView(BRect frame, const char* name, int32 length, uint32 resizeMask, uint32 flags)
		:
		BView(frame, name, resizeMask, flags),
		BInvoker(),
		m_Head(NULL),
		m_ArraySize(length),
		m_ItemCount(0),
		m_array(NULL),
		m_pVBar(NULL),
		m_pHBar(NULL),
		m_runner(NULL),
		m_th(0),
		m_thTotal(0),
		m_start(1),
		m_stop(1),
		m_lastpos(1),
		m_ItemsPerPage(1),
		m_Interval(0.0f),
		m_SelectedItem(NULL),
		m_SelectedIndex(-1),
		m_TargetByScrollView(false),
		m_OwnerScrollView(NULL),
		m_NewItemsToAddList(20),
		m_Tracking(false),
		m_MouseAbove(false),
		m_IncBy(0)
	{
		if (m_ArraySize < 2)
			m_ArraySize = 2;

		// Without exceptions a failed allocation leaves the view without a
		// ring; every operation below copes with that.
		m_array = new (std::nothrow) Node[m_ArraySize];
		if (m_array != NULL) {
			const int32 last = m_ArraySize - 1;
			for (int32 i = 0; i < m_ArraySize; i++) {
				m_array[i].index = i;
				m_array[i].pObject = NULL;
				m_array[i].prev = m_array + (i == 0 ? last : i - 1);
				m_array[i].next = m_array + (i == last ? 0 : i + 1);
			}
			// The first item then enters ring index 0.
			m_Head = m_array + last;
		}

		BFont font;
		GetFont(&font);
		font_height fh;
		font.GetHeight(&fh);
		m_th = int32(fh.ascent + fh.leading);
		m_thTotal = m_th + int32(fh.descent) + 4;
	}

	virtual ~FastListView()
	{
		// The window may close in the middle of a drag.
		delete m_runner;
		m_runner = NULL;

		if (m_array != NULL) {
			for (int32 i = 0; i < m_ArraySize; i++) {
				if (m_array[i].pObject != NULL) {
					delete m_array[i].pObject;
					m_array[i].pObject = NULL;
				}
			}
			delete[] m_array;
		}
	}

	virtual void MessageReceived(BMessage* msg)
	{
		if (msg->what == 'scrl') {
			if (m_MouseAbove)
				Up(m_IncBy);
			else
				Down(m_IncBy);
			return;
		}
		BView::MessageReceived(msg);
	}

	virtual void AttachedToWindow()
	{
		m_ItemsPerPage = RowsPerPage();

		// A list view outside a scroll view simply has no bars.
		BScrollView* scroller = dynamic_cast<BScrollView*>(Parent());
		if (scroller == NULL)
			return;
		m_pHBar = scroller->ScrollBar(B_HORIZONTAL);
		m_pVBar = scroller->ScrollBar(B_VERTICAL);
		if (m_pVBar == NULL)
			return;
		// The full content height: the first resize or batch subtracts the
		// view's height.
		m_pVBar->SetRange(0, float(m_ItemCount * m_thTotal));
		m_pVBar->SetSteps(float(m_thTotal), float(10 * m_thTotal));
	}

	virtual void Draw(BRect updateRect)
	{
		if (m_Head == NULL)
			return;

		m_start = int32(updateRect.top / m_thTotal) - 1;
		if (m_start < 0)
			m_start = 0;
		if (m_start >= m_ArraySize)
			return;
		m_stop = int32(updateRect.bottom / m_thTotal) + 1;
		if (m_stop > m_ArraySize)
			m_stop = m_ArraySize;

		int32 index = m_Head->index - m_start;
		if (index < 0)
			index += m_ArraySize;
		Node* pNode = m_array + index;

		BRect rc = Bounds();
		rc.left = 0;
		BRegion region;
		// The first empty node ends the pass: no row below the oldest item.
		for (int32 i = m_start; i < m_stop && pNode->pObject != NULL; i++) {
			rc.top = float(i * m_thTotal);
			rc.bottom = rc.top + m_thTotal - 1;
			DrawRow(pNode->pObject, rc, region, false);
			pNode = pNode->prev;
		}
		ConstrainClippingRegion(NULL);
		Sync();
	}

	virtual void MouseDown(BPoint where)
	{
		MakeFocus(true);
		Select(IndexOf(where));
		SetEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
		m_Tracking = true;
	}

	virtual void MouseUp(BPoint pt)
	{
		if (!m_Tracking)
			return;
		SetEventMask(0, 0);
		m_Tracking = false;
		if (m_runner != NULL) {
			delete m_runner;
			m_runner = NULL;
		}
	}

	virtual void MouseMoved(BPoint pt, uint32 transit, const BMessage* msg)
	{
		float Y = ConvertToScreen(pt).y;
		BRect rc = ConvertToScreen(Bounds());
		if (!m_Tracking)
			return;

		if (Y < rc.top) {
			m_MouseAbove = true;
			AutoScrollFrom(rc.top - Y);
		} else if (Y > rc.bottom) {
			m_MouseAbove = false;
			AutoScrollFrom(Y - rc.bottom);
		} else {
			if (m_runner != NULL) {
				delete m_runner;
				m_runner = NULL;
			}
			Select(IndexOf(pt));
		}
	}

	virtual void WindowActivated(bool state)
	{
		if (m_TargetByScrollView && m_OwnerScrollView != NULL && IsFocus())
			m_OwnerScrollView->SetBorderHighlighted(state);
	}

	virtual void KeyDown(const char* bytes, int32 numBytes)
	{
		// Signed, so the first byte of a multi-byte character matches no key.
		const int8 key = int8(bytes[0]);
		switch (key) {
			case B_UP_ARROW:
				Up(1);
				break;
			case B_DOWN_ARROW:
				Down(1);
				break;
			case B_PAGE_UP:
				Up(m_ItemsPerPage - 1);
				break;
			case B_PAGE_DOWN:
				Down(m_ItemsPerPage - 1);
				break;
			case B_RIGHT_ARROW:
			case B_LEFT_ARROW:
				if (m_pHBar != NULL) {
					float smallstep;
					float bigstep;
					m_pHBar->GetSteps(&smallstep, &bigstep);
					float val = m_pHBar->Value();
					m_pHBar->SetValue(key == B_RIGHT_ARROW ? val + bigstep : val - bigstep);
				}
				break;
			default:
				BView::KeyDown(bytes, numBytes);
				break;
		}
	}

	virtual void FrameResized(float new_width, float new_height)
	{
		BView::FrameResized(new_width, new_height);
		m_ItemsPerPage = RowsPerPage();
		if (m_pVBar == NULL)
			return;

		float total = float(m_ItemCount * m_thTotal);
		// An empty list shows all of its (no) content.
		m_pVBar->SetProportion(total > 0 ? new_height / total : 1.0f);
		float max = total - new_height - 1;
		if (max < 0)
			max = 0;
		m_pVBar->SetRange(0, max);
		m_pVBar->SetSteps(float(m_thTotal), float(m_thTotal * 10));
	}

	virtual void TargetedByScrollView(BScrollView* scroller)
	{
		BView::TargetedByScrollView(scroller);
		m_TargetByScrollView = true;
		m_OwnerScrollView = scroller;
	}

	virtual void ScrollTo(BPoint where)
	{
		BView::ScrollTo(where);
	}
	using BView::ScrollTo;

	virtual void MakeFocus(bool focusState = true)
	{
		BView::MakeFocus(focusState);
		if (m_TargetByScrollView && m_OwnerScrollView != NULL)
			m_OwnerScrollView->SetBorderHighlighted(focusState);
	}

	// Moves the vertical bar just far enough to show the whole selected row.
	virtual void ScrollToSelection()
	{
		if (m_SelectedIndex < 0 || m_pVBar == NULL)
			return;

		BRect b = Bounds();
		int32 realindex = OffsetOf(m_SelectedIndex);
		if (float(realindex * m_thTotal) < b.top) {
			m_pVBar->SetValue(float(realindex * m_thTotal));
			return;
		}
		if (float((realindex + 1) * m_thTotal) > b.bottom) {
			float diff = float((realindex + 1) * m_thTotal) - b.bottom;
			m_pVBar->SetValue(m_pVBar->Value() + diff - 1);
		}
	}

	// Queues the item for the next DisableForAdd(false).
	virtual void AddItem(T* NewObject)
	{
		// A null item would end every drawing pass early.
		if (NewObject == NULL)
			return;
		m_NewItemsToAddList.AddItem(NewObject);
	}

	// Moves the selection towards the top row; without one, selects the top row.
	virtual void Up(uint32 by)
	{
		if (m_Head == NULL)
			return;

		if (m_SelectedIndex < 0) {
			Select(OffsetOf(m_Head->index));
		} else if (m_array + m_SelectedIndex != m_Head) {
			Node* pNode = m_array + m_SelectedIndex;
			while (by != 0 && pNode != m_Head) {
				by--;
				pNode = pNode->next;
			}
			Select(OffsetOf(pNode->index));
		}
		ScrollToSelection();
	}

	// Moves the selection towards the bottom row; without one, selects the top row.
	virtual void Down(uint32 by)
	{
		if (m_Head == NULL)
			return;

		if (m_SelectedIndex < 0) {
			Select(OffsetOf(m_Head->index));
		} else {
			Node* Tail = GetTail();
			if (m_array + m_SelectedIndex != Tail) {
				Node* pNode = m_array + m_SelectedIndex;
				while (by != 0 && pNode != Tail) {
					by--;
					pNode = pNode->prev;
				}
				Select(OffsetOf(pNode->index));
			}
		}
		ScrollToSelection();
	}

	// true opens a batch, false enters the queued items: the rows on screen
	// are copied down by the new rows' height and only the band uncovered at
	// the top is repainted.
	void DisableForAdd(bool IsDisabled)
	{
		int32 OverFlow = 0;
		if (IsDisabled) {
			m_NewItemsToAddList.MakeEmpty();
			return;
		}
		if (m_NewItemsToAddList.CountItems() <= 0)
			return;
		if (m_array == NULL) {
			// No ring to hold them: the items are ours, so they go at once.
			DeleteQueuedItems();
			return;
		}

		int32 ItemsToBeAdded = m_NewItemsToAddList.CountItems();
		if (ItemsToBeAdded + m_ItemCount > m_ArraySize)
			OverFlow = ItemsToBeAdded + m_ItemCount - m_ArraySize;

		// Outside a window the batch only enters the ring.
		BWindow* window = Window();
		if (window != NULL) {
			BRect source = Bounds();
			const int32 newHeight = ItemsToBeAdded * m_thTotal;
			if (source.Height() > float(newHeight)) {
				// Rows that this batch destroys are not copied into sight: they
				// would show below the content whenever it ends above the bottom
				// pixel row, also when its last row is the one just above it.
				if (OverFlow > 0 && float(m_ItemCount * m_thTotal) <= source.bottom)
					source.bottom = float((m_ItemCount - OverFlow) * m_thTotal - 1);
				if (source.bottom > 0) {
					BRect destination = source.OffsetByCopy(0, float(newHeight));
					// The pixels about to be copied must be current.
					window->UpdateIfNeeded();
					Sync();
					CopyBits(source, destination);
				}
				BRect invalid(source.left, source.top, source.right,
					source.top + float(newHeight));
				Invalidate(invalid);
			} else {
				Invalidate();
			}
		}

		InternalAdd();

		if (m_pVBar != NULL) {
			float height = Bounds().Height();
			const int32 total = m_ItemCount * m_thTotal;
			float propH = height / float(total);
			m_pVBar->SetProportion(propH);
			float rangeH = float(total) - height - 1;
			if (rangeH < 0)
				rangeH = 0;
			m_pVBar->SetRange(0, rangeH);
		}

		if (window != NULL)
			window->UpdateIfNeeded();
		m_NewItemsToAddList.MakeEmpty();
		if (window != NULL)
			Sync();
	}

	// Selects the row at display offset selindex, repainting only the rows
	// whose state changes; never scrolls.
	status_t Select(int32 selindex)
	{
		if (selindex < 0 || selindex >= m_ItemCount)
			return B_BAD_INDEX;
		if (m_SelectedIndex >= 0 && OffsetOf(m_SelectedIndex) == selindex)
			return B_OK;

		BRegion region;
		if (m_SelectedIndex >= 0) {
			m_SelectedItem->Deselect();
			DrawRow(m_SelectedItem, RowRect(OffsetOf(m_SelectedIndex)), region, true);
		}

		int32 index = m_Head->index - selindex;
		if (index < 0)
			index += m_ArraySize;
		Node* pNode = m_array + index;
		m_SelectedItem = pNode->pObject;
		m_SelectedIndex = pNode->index;

		if (m_SelectedItem != NULL) {
			m_SelectedItem->Select();
			DrawRow(m_SelectedItem, RowRect(OffsetOf(m_SelectedIndex)), region, true);
		}
		ConstrainClippingRegion(NULL);
		Sync();
		return B_OK;
	}

	// The display offset of the row under point, or -1 where no item is.
	int32 IndexOf(BPoint point) const
	{
		// No row lies that far off, or at no number at all; converting such a
		// coordinate would overflow.
		if (!(point.y > -kFarthestPointer && point.y < kFarthestPointer))
			return -1;
		int32 r = int32(point.y) / m_thTotal;
		if (r > m_ItemCount - 1 || r < 0)
			return -1;
		return r;
	}

private:
	// Lets the tests read the ring and the selection.
	friend class FastListViewInspector;

	// One slot of the ring; next leads one row up (newer), prev one row down.
	struct Node {
		int32 index;
		T* pObject;
		Node* prev;
		Node* next;
	};

	FastListView(const FastListView&);
	FastListView& operator=(const FastListView&);

	// Pointer coordinates are floats a display may report from far off; this
	// far, 2 to the 30th, they still convert to int32.
	static constexpr float kFarthestPointer = 1073741824.0f;

	// Enters every queued item, in queue order, at the head of the ring.
	void InternalAdd()
	{
		int32 count = m_NewItemsToAddList.CountItems();
		for (int32 inc = 0; inc < count; inc++) {
			m_Head = m_Head->next;
			// The selection goes before its item does.
			if (m_Head->index == m_SelectedIndex) {
				m_SelectedIndex = -1;
				m_SelectedItem = NULL;
			}
			int32 index = m_Head->index;
			T* pObject = m_array[index].pObject;
			if (pObject != NULL)
				delete pObject;
			m_ItemCount++;
			if (m_ItemCount > m_ArraySize)
				m_ItemCount = m_ArraySize;
			m_Head->pObject = static_cast<T*>(m_NewItemsToAddList.ItemAt(inc));
		}
	}

	// The node of the oldest item; needs at least one item.
	Node* GetTail()
	{
		int32 HeadIndex = m_Head->index;
		int32 TailIndex = HeadIndex - m_ItemCount + 1;
		if (TailIndex < 0)
			TailIndex = m_ArraySize - (m_ItemCount - HeadIndex) + 1;
		return m_array + TailIndex;
	}

	// The display offset of the node at ring index starti.
	int32 OffsetOf(int32 starti)
	{
		int32 headi = m_Head->index;
		if (starti <= headi)
			return headi - starti;
		return m_ArraySize - starti + headi;
	}

	int32 RowsPerPage() const
	{
		return int32(Bounds().Height()) / m_thTotal + 1;
	}

	BRect RowRect(int32 offset) const
	{
		BRect rc = Bounds();
		rc.left = 0;
		rc.top = float(offset * m_thTotal);
		rc.bottom = rc.top + m_thTotal - 1;
		return rc;
	}

	// Lets the item paint one row, clipped to the row so it cannot spill over.
	void DrawRow(T* item, BRect bounds, BRegion& region, bool complete)
	{
		region.Set(bounds);
		ConstrainClippingRegion(&region);
		BRect boundingBox(0, 0, 0, 0);
		item->DrawItem(this, bounds, &boundingBox, 9, complete);
	}

	void AutoScrollFrom(float diff)
	{
		// However far off the pointer is, the conversion must not overflow.
		if (diff > kFarthestPointer)
			diff = kFarthestPointer;
		m_IncBy = int32(diff) / m_thTotal + 1;
		const float interval = 50000;
		if (m_runner != NULL && interval == m_Interval)
			return;
		delete m_runner;
		m_Interval = interval;
		BMessage message('scrl');
		m_runner = new BMessageRunner(BMessenger(this, NULL, NULL), &message,
			bigtime_t(interval), -1);
	}

	void DeleteQueuedItems()
	{
		for (int32 i = 0; i < m_NewItemsToAddList.CountItems(); i++)
			delete static_cast<T*>(m_NewItemsToAddList.ItemAt(i));
		m_NewItemsToAddList.MakeEmpty();
	}

	Node* m_Head;
	int32 m_ArraySize;
	int32 m_ItemCount;
	Node* m_array;
	BScrollBar* m_pVBar;
	BScrollBar* m_pHBar;
	BMessageRunner* m_runner;
	int32 m_th;
	int32 m_thTotal;
	int32 m_start;
	int32 m_stop;
	int32 m_lastpos;
	int32 m_ItemsPerPage;
	float m_Interval;
	T* m_SelectedItem;
	int32 m_SelectedIndex;
	bool m_TargetByScrollView;
	BScrollView* m_OwnerScrollView;
	BList m_NewItemsToAddList;
	bool m_Tracking;
	bool m_MouseAbove;
	int32 m_IncBy;
};

#endif
