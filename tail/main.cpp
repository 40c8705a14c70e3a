// SPDX-License-Identifier: MIT
// quellbrook-tail: a live viewer for streams of lines, newest on top, in
// bounded memory, on FastListView.
#include "Clock.h"
#include "Options.h"
#include "Session.h"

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
