// SPDX-License-Identifier: MIT
// TestListItem: the demonstration's list item. Each item takes the next number
// of a process-wide counter, formats its text once, and draws one row: eight
// column captions, its text, a green striped line on top and a red one below.
#ifndef TEST_LIST_ITEM_H
#define TEST_LIST_ITEM_H

#include <Rect.h>
#include <SupportDefs.h>

class BView;

class TestListItem {
public:
	TestListItem();
	virtual ~TestListItem();

	float Height() const;
	float Width() const;
	bool IsSelected() const;
	// The selection state only; the list view repaints the row.
	void Select();
	void Deselect();
	virtual void SetEnabled(bool on);
	bool IsEnabled() const;
	void SetHeight(float height);
	void SetWidth(float width);

	// Draws the first boxcount columns into owner within bounds. The row's
	// background is filled only when the item is selected or complete is set;
	// otherwise what owner painted there shows through.
	virtual void DrawItem(BView* owner, BRect bounds, BRect* pBoundingBox, int32 boxcount,
		bool complete);

private:
	// Lets the tests read the text and set the counter.
	friend class TestListItemInspector;

	TestListItem(const TestListItem&);
	TestListItem& operator=(const TestListItem&);

	char* m_pchar;
	float fWidth;
	float fHeight;
	bool fSelected;
	bool fEnabled;

	static uint64 m_count;
};

#endif
