// SPDX-License-Identifier: MIT
// Shows the lines a worker thread produces, newest on top, the last 200 kept.
// The worker never touches the window: it posts messages to it.
#include <Application.h>
#include <OS.h>

#include <stdio.h>

#include <atomic>
#include <thread>

#include "LogView.h"

int main()
{
	BApplication application("application/x-vnd.Quellbrook-log");
	LogWindow* window = new LogWindow(BRect(100, 100, 499, 399), 200);
	window->Show();

	std::atomic<bool> stop(false);
	std::thread worker([&stop, messenger = BMessenger(window)]() {
		for (int32 n = 1; !stop; n++) {
			char text[64];
			snprintf(text, sizeof text, "event %d", int(n));
			const LogLevel level = n % 7 == 0 ? kError : n % 3 == 0 ? kWarning : kInfo;
			const char* texts[] = {text};
			// Fails once the window has closed; the loop ends soon after.
			PostLines(messenger, &level, texts, 1);
			snooze(100000);
		}
	});

	application.Run();
	stop = true;
	worker.join();
	return 0;
}
