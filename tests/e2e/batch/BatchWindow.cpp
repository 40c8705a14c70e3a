// SPDX-License-Identifier: MIT
// The list view in a window of its own for the batch readback tests, driven by
// keys so that each step comes in the X server's order, after the exposures
// and resizes before it: 1, 5 and 0 enter a batch of 1, 5 or 100 rows, s
// scrolls the list down by a few rows and a bit, r repaints the whole window
// from scratch, m only finishes what is pending. Each key is answered with
// "done" on standard output once its pixels are on the display.
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include "FastListView.h"
#include "TestListItem.h"

#include <stdio.h>

namespace {

const int32 kCapacity = 35;

class BatchWindow : public BWindow {
public:
	BatchWindow()
		: BWindow(BRect(40, 40, 439, 339), "Quellbrook batch readback", B_TITLED_WINDOW,
			  B_QUIT_ON_WINDOW_CLOSE)
	{
		BRect frame = Bounds();
		frame.right -= B_V_SCROLL_BAR_WIDTH + 2;
		frame.InsetBy(1, 1);
		fList = new FastListView<TestListItem>(frame, "list", kCapacity, B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
		fScroller = new BScrollView("scroller", fList, B_FOLLOW_ALL_SIDES, 0, false, true,
			B_FANCY_BORDER);
		AddChild(fScroller);
		Batch(kCapacity);
	}

	void DispatchMessage(BMessage* message, BHandler* target) override
	{
		const char* bytes;
		if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK
			&& Step(bytes[0])) {
			return;
		}
		BWindow::DispatchMessage(message, target);
	}

private:
	void Batch(int32 count)
	{
		fList->DisableForAdd(true);
		for (int32 i = 0; i < count; i++)
			fList->AddItem(new TestListItem);
		fList->DisableForAdd(false);
	}

	bool Step(char key)
	{
		switch (key) {
			case '1':
				Batch(1);
				break;
			case '5':
				Batch(5);
				break;
			case '0':
				Batch(100);
				break;
			case 's':
				fList->ScrollTo(BPoint(0, 37));
				break;
			case 'r':
				fScroller->Invalidate();
				fList->Invalidate();
				break;
			case 'm':
				break;
			default:
				return false;
		}
		UpdateIfNeeded();
		fList->Sync();
		printf("done %c\n", key);
		fflush(stdout);
		return true;
	}

	FastListView<TestListItem>* fList;
	BScrollView* fScroller;
};

}  // namespace

int main()
{
	BApplication application("application/x-vnd.quellbrook-batch-readback");
	(new BatchWindow)->Show();
	application.Run();
	return 0;
}
