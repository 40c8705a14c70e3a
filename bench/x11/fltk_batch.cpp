// SPDX-License-Identifier: MIT
// The peer of kit_batch: the same job on FLTK 1.3's Fl_Browser, the list a
// user would pick instead. A window (400x300 unless asked), the browser full
// to capacity; each batch enters rows at the top, drops the oldest, redraws
// and ends when the X server has the pixels.
//   fltk_batch CAPACITY ROWS BATCHES [WIDTHxHEIGHT]
// (QB_XSERVER_PID: the server, for its CPU)
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "BatchMeasure.h"

namespace {

// Rows like the list view's test items: the same columns of text.
void Insert(Fl_Browser* browser, unsigned long serial)
{
	char line[160];
	snprintf(line, sizeof(line), "Method\tClass\tFile\tLine\tThreadID\tSequence\tDate\tTime %lu",
		serial);
	browser->insert(1, line);
}

}  // namespace

int main(int argc, char** argv)
{
	qb::bench::BatchJob job;
	if (!job.Parse(argc, argv)) {
		fprintf(stderr, "usage: fltk_batch CAPACITY ROWS BATCHES [WIDTHxHEIGHT]\n");
		return 2;
	}
	Fl_Window window(40, 40, job.width, job.height, "fltk batch");
	Fl_Browser browser(0, 0, job.width, job.height);
	static const int columns[] = {50, 50, 50, 50, 50, 50, 50, 0};
	browser.column_widths(columns);
	browser.column_char('\t');
	window.end();
	unsigned long serial = 0;
	for (int i = 0; i < job.capacity; i++)
		Insert(&browser, serial++);
	window.show();
	for (int i = 0; i < 20; i++) {
		Fl::wait(0.02);
		XSync(fl_display, False);
	}

	qb::bench::MeasureBatches(job, [&] {
		for (int i = 0; i < job.rows; i++) {
			Insert(&browser, serial++);
			if (browser.size() > job.capacity)
				browser.remove(browser.size());
		}
		Fl::flush();
		XSync(fl_display, False);
	}, [] {});
	return 0;
}
