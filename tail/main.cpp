// SPDX-License-Identifier: MIT
// quellbrook-tail: a live viewer for streams of lines, newest on top, in
// bounded memory, on FastListView.
#include "Clock.h"
#include "Options.h"
#include "Session.h"

#include <Application.h>

#include <malloc.h>
#include <stdio.h>

namespace {

const int kUsageError = 2;

int Fail(const std::string& message)
{
	fprintf(stderr, "quellbrook-tail: %s\nTry 'quellbrook-tail --help'.\n", message.c_str());
	return kUsageError;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef M_ARENA_MAX
	// One heap for every thread. The window thread makes each line's row: in
	// an arena of its own the heap grows a page at a time, a system call each
	// (a tenth of the thread's time at 1,000 lines a second), where the main
	// heap grows in steps; and trimming then has one heap to give back.
	mallopt(M_ARENA_MAX, 1);
#endif
	tail::SystemClock clock;
	const bigtime_t started = clock.Steady();

	tail::Options options;
	std::string error;
	if (!tail::ParseOptions(argc, argv, &options, &error))
		return Fail(error);
	if (options.help) {
		fputs(tail::kUsage, stdout);
		return 0;
	}
	if (options.version) {
		fputs(tail::kVersion, stdout);
		return 0;
	}

	tail::Session session(options, clock);
	if (!session.Open(&error))
		return Fail(error);

	BApplication application("application/x-vnd.Harrowmont-Quellbrook-Tail");
	session.ShowWindow(started);
	session.StartReading();
	application.Run();
	session.StopReading();
	return 0;
}
