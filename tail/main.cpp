// SPDX-License-Identifier: MIT
// quellbrook-tail: a live viewer for streams of lines, newest on top, in
// bounded memory, on FastListView.
#include "Clock.h"
#include "LineReader.h"
#include "Options.h"
#include "PendingLines.h"
#include "TailWindow.h"

#include <Application.h>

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

	tail::PendingLines pending(size_t(options.lines));
	tail::LineReader reader(options.path, !options.once, pending, clock);
	reader.StartFromLast(size_t(options.lines));
	if (options.hasGrep && !reader.SetFilter(options.grep, &error))
		return Fail(error);
	if (!reader.Open(&error))
		return Fail(error);

	BApplication application("application/x-vnd.Harrowmont-Quellbrook-Tail");
	tail::ViewerSettings settings;
	settings.source = options.path.empty() || options.path == "-" ? "standard input" : options.path;
	settings.filtering = options.hasGrep;
	settings.capacity = options.lines;
	settings.once = options.once;
	settings.started = started;
	// The window belongs to itself from here on.
	(new tail::TailWindow(settings, pending, clock))->Show();

	reader.Start();
	application.Run();
	reader.Stop();
	return 0;
}
