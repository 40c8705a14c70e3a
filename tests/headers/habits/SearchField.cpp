// SPDX-License-Identifier: MIT
// A search field as programs on the platform write one: the text control's
// header brings the text view and the control, and the editing codes come
// with the application's definitions.
#include <AppDefs.h>
#include <TextControl.h>

class SearchView : public BView {
public:
	SearchView(BRect frame)
		: BView(frame, "search", B_FOLLOW_ALL, B_WILL_DRAW),
		  fField(new BTextControl(BRect(10, 10, 200, 30), "field", "Find:", "", new BMessage('find')))
	{
		fField->SetModificationMessage(new BMessage('edit'));
		fField->SetDivider(fField->StringWidth("Find:") + 8);
		fField->TextView()->SetMaxBytes(256);
		fField->TextView()->DisallowChar('\t');
		AddChild(fField);
	}

	void AttachedToWindow() override
	{
		fField->SetTarget(this);
		fField->MakeFocus(true);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'edit':
			case 'find':
				fQueryLength = fField->TextView()->TextLength();
				break;
			case B_SELECT_ALL:
				fField->TextView()->SelectAll();
				break;
			default:
				BView::MessageReceived(message);
				break;
		}
	}

private:
	BTextControl* fField;
	int32 fQueryLength = 0;
};

BView* MakeSearchView()
{
	return new SearchView(BRect(0, 0, 299, 49));
}
