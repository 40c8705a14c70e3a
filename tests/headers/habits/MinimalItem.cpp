// The README's minimal item type, as written there; the explicit
// instantiation compiles every member of the list view over it.
#include <FastListView.h>

#include <string>

class TextItem {
public:
	explicit TextItem(const char* text) : fText(text), fSelected(false) {}

	void DrawItem(BView* owner, BRect bounds, BRect* /*boundingBox*/, int32 /*boxCount*/,
		bool complete)
	{
		const rgb_color background = fSelected ? make_color(200, 200, 255) : owner->ViewColor();
		if (fSelected || complete) {
			owner->SetHighColor(background);
			owner->FillRect(bounds);
		}
		font_height height;
		owner->GetFontHeight(&height);
		owner->SetLowColor(background);
		owner->SetHighColor(0, 0, 0);
		owner->DrawString(fText.c_str(), BPoint(bounds.left + 4, bounds.top + 2 + height.ascent));
	}

	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }

private:
	std::string fText;
	bool fSelected;
};

template class FastListView<TextItem>;
