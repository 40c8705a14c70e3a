// SPDX-License-Identifier: MIT
// The batch job on the kit's X11 display: a window (400x300 unless asked)
// holding the list view, full to capacity; each batch enters rows at the top
// and drops the oldest, and ends when the X server has the pixels (the list
// view's own Sync).
//   kit_batch CAPACITY ROWS BATCHES [WIDTHxHEIGHT]
// (QB_XSERVER_PID: the server, for its CPU)
#include <AppDefs.h>
#include <Application.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include <KitTesting.h>

#include "FastListView.h"
#include "TestListItem.h"
#include "display/Display.h"

#include "BatchMeasure.h"

#include <thread>

namespace {

typedef FastListView<TestListItem> List;

void Batch(List* list, int rows)
{
	list->DisableForAdd(true);
	for (int i = 0; i < rows; i++)
		list->AddItem(new TestListItem);
	list->DisableForAdd(false);
}

}  // namespace

int main(int argc, char** argv)
{
	qb::bench::BatchJob job;
	if (!job.Parse(argc, argv)) {
		fprintf(stderr, "usage: kit_batch CAPACITY ROWS BATCHES [WIDTHxHEIGHT]\n");
		return 2;
	}
	BApplication application("application/x-vnd.quellbrook-x11-batch");
	BWindow* window = new BWindow(BRect(40, 40, 40 + job.width - 1, 40 + job.height - 1), "kit batch", B_TITLED_WINDOW, 0);
	BRect frame = window->Bounds();
	frame.right -= B_V_SCROLL_BAR_WIDTH + 2;
	frame.InsetBy(1, 1);
	List* list = new List(frame, "list", job.capacity, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	window->AddChild(new BScrollView("scroller", list, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_FANCY_BORDER));
	Batch(list, job.capacity);
	window->Show();

	std::thread driver([&] {
		qb::testing::WaitForIdle(window, 10000000);
		window->Lock();
		window->UpdateIfNeeded();
		list->Sync();
		window->Unlock();
		uint64 presentedBefore = 0;
		qb::bench::MeasureBatches(job, [&] {
			window->Lock();
			Batch(list, job.rows);
			window->Unlock();
		}, [&] { presentedBefore = qb::display::X11Backend()->PresentedBytes(); });
		uint64 presented = qb::display::X11Backend()->PresentedBytes() - presentedBefore;
		printf("upload_bytes: %.0f\n", (double)presented / job.batches);
		// The rows are 16 pixels high in the plain font.
		printf("strip_bytes: %.0f\n", (double)job.rows * 16 * (frame.IntegerWidth() + 1) * 4);
		fflush(stdout);
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	application.Run();
	driver.join();
	return 0;
}
