// SPDX-License-Identifier: MIT
// Colour swatches: a list view whose items each paint their row in one colour.
// The newest swatch is on top; once the list is full, each new one destroys
// the oldest.
#ifndef SWATCHES_H
#define SWATCHES_H

#include <FastListView.h>
#include <GraphicsDefs.h>
#include <ScrollView.h>
#include <Window.h>

// The item: the list view calls DrawItem, Select and Deselect, and deletes it.
class ColorItem {
public:
	explicit ColorItem(rgb_color color) : fColor(color), fSelected(false) {}
	// Virtual, since the list view deletes items through this type.
	virtual ~ColorItem() {}

	// The item paints its whole row, so it needs no background of its own and
	// can ignore complete. A selected swatch shows a black mark on its left.
	void DrawItem(BView* owner, BRect bounds, BRect* /*boundingBox*/, int32 /*boxCount*/,
		bool /*complete*/)
	{
		owner->SetHighColor(fColor);
		owner->FillRect(bounds);
		if (fSelected) {
			owner->SetHighColor(0, 0, 0);
			owner->FillRect(BRect(bounds.left, bounds.top, bounds.left + kMarkWidth - 1,
				bounds.bottom));
		}
	}
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }

	rgb_color Color() const { return fColor; }
	bool IsSelected() const { return fSelected; }

	static const int32 kMarkWidth = 8;

private:
	ColorItem(const ColorItem&);
	ColorItem& operator=(const ColorItem&);

	rgb_color fColor;
	bool fSelected;
};

typedef FastListView<ColorItem> SwatchList;

// A window around a list of capacity swatches; 'more' messages add a batch.
class SwatchWindow : public BWindow {
public:
	static const uint32 kAddMore = 'more';

	SwatchWindow(BRect frame, int32 capacity)
		: BWindow(frame, "Swatches", B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE), fList(NULL), fNext(0)
	{
		BRect listFrame = Bounds();
		listFrame.right -= B_V_SCROLL_BAR_WIDTH + 2;
		listFrame.InsetBy(2, 2);
		fList = new SwatchList(listFrame, "swatches", capacity, B_FOLLOW_ALL,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
		// The scroll view must hold the list before the window does: the list
		// finds its scroll bars when it is attached.
		AddChild(new BScrollView("scroller", fList, B_FOLLOW_ALL, 0, false, true));
	}

	SwatchList* List() const { return fList; }

	// Enters the colours as one batch, the last one on top. The caller holds
	// the window's lock (the window's own thread always does).
	void AddColors(const rgb_color* colors, int32 count)
	{
		fList->DisableForAdd(true);
		for (int32 i = 0; i < count; i++)
			fList->AddItem(new ColorItem(colors[i]));
		fList->DisableForAdd(false);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kAddMore) {
			BWindow::MessageReceived(message);
			return;
		}
		// Three colours around the hue circle, a step further each batch.
		rgb_color colors[3];
		for (int32 i = 0; i < 3; i++, fNext++) {
			colors[i] = make_color(uint8(80 + (fNext * 67) % 176), uint8((fNext * 151) % 256),
				uint8(255 - (fNext * 43) % 200));
		}
		AddColors(colors, 3);
	}

private:
	SwatchList* fList;
	int32 fNext;
};

#endif
