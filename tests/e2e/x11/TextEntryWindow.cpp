// SPDX-License-Identifier: MIT
// A window with one text field for the text entry tests, its field focused.
// Every change of the field's text is told as "text: TEXT" on standard
// output; a click on the window's background answers "clicked" once what is
// pending is drawn and on the display; the button "Repaint" (Tab reaches it,
// space presses it) repaints the whole window and answers "repainted" so.
#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <Message.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>

namespace {

const uint32 kChanged = 'chng';
const uint32 kRepaint = 'rpnt';

class Background : public BView {
public:
	explicit Background(BRect frame) : BView(frame, "top", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(230, 230, 230);
	}

	void MouseDown(BPoint where) override
	{
		Window()->UpdateIfNeeded();
		Sync();
		printf("clicked\n");
		fflush(stdout);
	}
};

class TextEntryWindow : public BWindow {
public:
	TextEntryWindow()
		: BWindow(BRect(0, 0, 299, 109), "Quellbrook text entry", B_TITLED_WINDOW,
			  B_QUIT_ON_WINDOW_CLOSE)
	{
		BView* top = new Background(Bounds());
		AddChild(top);
		fField = new BTextControl(BRect(10, 10, 289, 40), "field", "Entry", "", NULL);
		fField->SetModificationMessage(new BMessage(kChanged));
		top->AddChild(fField);
		fRepaint = new BButton(BRect(10, 60, 120, 90), "repaint", "Repaint",
			new BMessage(kRepaint));
		top->AddChild(fRepaint);
		fField->MakeFocus(true);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kChanged:
				printf("text: %s\n", fField->Text());
				fflush(stdout);
				break;
			case kRepaint:
				for (BView* view = ChildAt(0); view != NULL; view = view->NextSibling())
					InvalidateTree(view);
				UpdateIfNeeded();
				Sync();
				printf("repainted\n");
				fflush(stdout);
				break;
			default:
				BWindow::MessageReceived(message);
		}
	}

private:
	static void InvalidateTree(BView* view)
	{
		view->Invalidate();
		for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling())
			InvalidateTree(child);
	}

	BTextControl* fField;
	BButton* fRepaint;
};

}  // namespace

int main()
{
	BApplication application("application/x-vnd.Quellbrook-Text-Entry");
	(new TextEntryWindow)->Show();
	application.Run();
	return 0;
}
