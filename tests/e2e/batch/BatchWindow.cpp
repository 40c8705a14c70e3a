// SPDX-License-Identifier: MIT
// The list view in a window of its own (400 pixels wide, or as wide as the
// first argument says: wide enough, each row shows its own number; a second
// argument puts a plain view that wide left of the list) for the batch
// readback tests, driven by
// keys so that each step comes in the X server's order, after the exposures
// and resizes before it: 1, 5 and 0 enter a batch of 1, 5 or 100 rows, s
// scrolls the list down by a few rows and a bit, r repaints the list and its
// scroll view, m only finishes what is pending; i inverts a band of the
// list's rows in place (drawing that reads what is there, outside an update),
// and says where on the screen ("band L T R B"), v does the same across the
// view beside the list, b moves that view's pixels down by 20 (the band
// with them) and repaints the view; f has that view draw two bars and flush
// between them, g draws only its upper bar, w draws neither: f and w repaint
// the view and the list, g only the upper bar and the list's scroll bar (no
// view colour: the window draws that repaint straight into its buffer). c
// compares the window's buffer as the testing interface reads it with a
// repaint of it from scratch ("buffer as repainted" or where it differs); t
// starts or stops batches of one row one after the other (between other
// messages), told by "ticks N" every tenth. Each key is answered with "done"
// on standard output once its pixels are on the display, and with the title
// "Quellbrook batch readback: N steps" after them: over a slow link the
// pixels are on their way when the key is answered, and the title comes
// after them.
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include <KitTesting.h>

#include "FastListView.h"
#include "TestListItem.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

const int32 kCapacity = 35;
const uint32 kTick = 'tick';

// A plain view in its view colour; asked to, it draws a bar at its top, and
// flushes and draws another at its bottom.
class BesideView : public BView {
public:
	BesideView(BRect frame)
		: BView(frame, "beside", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW)
	{
		SetViewColor(200, 220, 240);
	}

	static BRect UpperBar() { return BRect(10, 10, 90, 29); }

	void DrawBars(bool upper, bool flushingAndLower)
	{
		fUpper = upper;
		fFlushingAndLower = flushingAndLower;
	}

	void Draw(BRect) override
	{
		if (fUpper) {
			SetHighColor(30, 90, 160);
			FillRect(UpperBar());
		}
		if (fFlushingAndLower) {
			Flush();
			SetHighColor(160, 60, 30);
			FillRect(BRect(10, 250, 90, 269));
		}
	}

private:
	bool fUpper = false;
	bool fFlushingAndLower = false;
};

class BatchWindow : public BWindow {
public:
	BatchWindow(float width, float besideWidth)
		: BWindow(BRect(40, 40, 40 + width - 1, 339), "Quellbrook batch readback",
			  B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE)
	{
		BRect frame = Bounds();
		if (besideWidth > 0) {
			BRect besideFrame = frame;
			besideFrame.right = besideWidth - 1;
			fBeside = new BesideView(besideFrame);
			AddChild(fBeside);
			// The scroll view's border goes round the list, beside the view.
			frame.left = besideWidth + 1;
		}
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
		if (message->what == kTick) {
			if (!fTicking)
				return;
			Batch(1);
			if (++fTicks % 10 == 0) {
				printf("ticks %d\n", fTicks);
				fflush(stdout);
			}
			PostMessage(kTick);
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
			case 'i':
				InvertBand(fList);
				break;
			case 'v':
				if (fBeside == NULL)
					return false;
				InvertBand(fBeside);
				break;
			case 'b':
				if (fBeside == NULL)
					return false;
				MoveAndRepaint(fBeside);
				break;
			case 'f':
			case 'w':
				if (fBeside == NULL)
					return false;
				fBeside->DrawBars(key == 'f', key == 'f');
				fBeside->Invalidate();
				fList->Invalidate();
				break;
			case 'g':
				if (fBeside == NULL)
					return false;
				fBeside->DrawBars(true, false);
				fBeside->Invalidate(BesideView::UpperBar());
				fScroller->ScrollBar(B_VERTICAL)->Invalidate();
				break;
			case 'c':
				CompareWithRepaint();
				break;
			case 't':
				fTicking = !fTicking;
				if (fTicking)
					PostMessage(kTick);
				break;
			default:
				return false;
		}
		UpdateIfNeeded();
		fList->Sync();
		printf("done %c\n", key);
		fflush(stdout);
		char title[64];
		snprintf(title, sizeof(title), "Quellbrook batch readback: %d steps", ++fSteps);
		SetTitle(title);
		return true;
	}

	void InvertBand(BView* view)
	{
		BRect band = view->Bounds();
		band.top += 40;
		band.bottom = band.top + 59;
		view->InvertRect(band);
		BRect shown = view->ConvertToScreen(band);
		printf("band %g %g %g %g\n", shown.left, shown.top, shown.right, shown.bottom);
	}

	// The server moves the pixels; the repaint draws the view over them as
	// it was before the move, which its buffer may still hold there.
	void MoveAndRepaint(BView* view)
	{
		BRect from = view->Bounds();
		from.bottom -= 20;
		view->CopyBits(from, from.OffsetByCopy(0, 20));
		view->Invalidate();
	}

	void CompareWithRepaint()
	{
		qb::testing::Snapshot read = qb::testing::Capture(this);
		qb::testing::RepaintFromScratch(this);
		qb::testing::Snapshot repainted = qb::testing::Capture(this);
		for (int32 y = 0; y < read.height; y++) {
			for (int32 x = 0; x < read.width; x++) {
				if (read.At(x, y) != repainted.At(x, y)) {
					printf("buffer differs at %d %d: %08x, repainted %08x\n", (int)x, (int)y,
						(unsigned)read.At(x, y), (unsigned)repainted.At(x, y));
					return;
				}
			}
		}
		printf("buffer as repainted\n");
	}

	FastListView<TestListItem>* fList;
	BScrollView* fScroller;
	BesideView* fBeside = NULL;
	bool fTicking = false;
	int fSteps = 0;
	int fTicks = 0;
};

}  // namespace

int main(int argc, char** argv)
{
	BApplication application("application/x-vnd.quellbrook-batch-readback");
	const float width = argc > 1 ? (float)atoi(argv[1]) : 400;
	const float besideWidth = argc > 2 ? (float)atoi(argv[2]) : 0;
	(new BatchWindow(width, besideWidth))->Show();
	application.Run();
	return 0;
}
