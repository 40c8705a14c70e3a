// SPDX-License-Identifier: MIT
#include "TestListItem.h"

#include <inttypes.h>
#include <stdio.h>

#include <GraphicsDefs.h>
#include <View.h>

// Bytes for each item's text, terminator included. The fixed text takes 40 characters and a uint64
// at most 20 digits, so 61 bytes are enough.
const int size = 160;
const char* pString = "This is some nice text for us to draw - ";

// Read and then incremented without a lock, so items must not be constructed on two threads at
// once.
uint64 TestListItem::m_count = 0;

namespace {

struct Column {
	const char* caption;
	float offset;
};

// Columns 1 to 8; column 9, at x 400, is the item's own text.
const Column kColumns[] = {
	{"Method", 0},
	{"Class", 50},
	{"File", 100},
	{"Line", 150},
	{"ThreadID", 200},
	{"Sequence", 250},
	{"Date", 300},
	{"Time", 350}
};
const int32 kTextColumn = 9;
const float kTextOffset = 400;
const float kBaseline = 13;

// Diagonal stripes: each row is the one above rotated left by one bit.
const pattern stripes = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};

}

TestListItem::TestListItem()
	:
	m_pchar(NULL),
	fWidth(0.0f),
	fHeight(0.0f),
	fSelected(false),
	fEnabled(true)
{
	m_pchar = new char[size];
	snprintf(m_pchar, size, "%s%" PRIu64, pString, m_count);
	m_count++;
}

TestListItem::~TestListItem()
{
	if (m_pchar != NULL) {
		delete[] m_pchar;
		m_pchar = NULL;
	}
}

float TestListItem::Height() const
{
	// No method changes the constructor's 0; the row's real size arrives as bounds in DrawItem.
	return fHeight;
}

float TestListItem::Width() const
{
	return fWidth;
}

bool TestListItem::IsSelected() const
{
	return fSelected;
}

void TestListItem::Select()
{
	fSelected = true;
}

void TestListItem::Deselect()
{
	fSelected = false;
}

// Size and enabling play no part in this item; the setters keep it unchanged.
void TestListItem::SetEnabled(bool on)
{
}

bool TestListItem::IsEnabled() const
{
	return fEnabled;
}

void TestListItem::SetHeight(float height)
{
}

void TestListItem::SetWidth(float width)
{
}

void TestListItem::DrawItem(BView* owner, BRect bounds, BRect* pBoundingBox, int32 boxcount,
	bool complete)
{
	const rgb_color black = {0, 0, 0, 255};
	const rgb_color green = {0, 255, 0, 255};
	const rgb_color red = {225, 0, 0, 255};
	const rgb_color grey = {192, 192, 192, 255};
	const rgb_color white = {255, 255, 255, 255};
	const rgb_color backcolor = fSelected ? grey : white;

	owner->SetDrawingMode(B_OP_COPY);
	// In B_OP_COPY the zero bits of the stripes are painted in the low colour, so the gaps in both
	// lines match the row's background.
	owner->SetLowColor(backcolor);
	// A row that was just deselected needs complete, or its grey would remain. FastListView passes
	// true from Select and false from Draw.
	if (fSelected || complete) {
		owner->SetHighColor(backcolor);
		owner->FillRect(bounds, B_SOLID_HIGH);
	}

	// From the last column back to the first.
	for (int32 k = boxcount; k >= 1; k--) {
		// kColumns has eight entries, so a larger k must not reach the lookup. For k 9 the item's
		// own text is drawn at 400, for k 8 entry 7, "Time", at 350.
		if (k > kTextColumn)
			continue;
		owner->SetHighColor(black);
		const char* text = k == kTextColumn ? m_pchar : kColumns[k - 1].caption;
		const float offset = k == kTextColumn ? kTextOffset : kColumns[k - 1].offset;
		owner->DrawString(text, BPoint(bounds.left + offset, bounds.top + kBaseline));
	}

	// The lines come after the fill, which would otherwise cover them, and lie on the first and
	// last pixel rows of bounds, inside the clipping that the list view sets.
	owner->SetHighColor(green);
	owner->StrokeLine(BPoint(bounds.left, bounds.top), BPoint(bounds.right, bounds.top), stripes);
	owner->SetHighColor(red);
	owner->StrokeLine(BPoint(bounds.left, bounds.bottom), BPoint(bounds.right, bounds.bottom),
		stripes);
}
