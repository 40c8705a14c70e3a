// SPDX-License-Identifier: MIT
// The demonstration as it is, telling at its end what its display did: the
// exposures it was told of, how many grew into a whole-window repaint, and
// the bytes of pixels it sent. bench/x11/remote runs it over a slow link.
#define QB_SAMPLE_NO_MAIN
#include "Sample.cpp"

#include "display/Display.h"

#include <stdio.h>

int main(int, char**)
{
	new CApp();
	be_app->Run();
	delete be_app;
	qb::display::Backend::ExposureCounts exposures = qb::display::X11Backend()->Exposures();
	printf("exposures: %llu\n", (unsigned long long)exposures.exposures);
	printf("whole_window_exposures: %llu\n", (unsigned long long)exposures.wholeWindow);
	printf("presented_bytes: %llu\n",
		(unsigned long long)qb::display::X11Backend()->PresentedBytes());
	return 0;
}
