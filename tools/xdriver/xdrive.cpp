// SPDX-License-Identifier: MIT
// quellbrook-xdrive: the X driver as a command, for scripts.
//   quellbrook-xdrive wait TITLE [TIMEOUT_MS]     waits for the window; exit 1 on timeout
//   quellbrook-xdrive gone TITLE [TIMEOUT_MS]     waits until the window has closed
//   quellbrook-xdrive click TITLE X Y             clicks at window coordinates
//   quellbrook-xdrive move TITLE X Y | press | release
//   quellbrook-xdrive key TITLE KEYSYM            e.g. Down, Page_Up
//   quellbrook-xdrive screenshot TITLE FILE.png
//   quellbrook-xdrive close TITLE                 as a close button does
#include "XDriver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Usage()
{
	fprintf(stderr,
		"usage: quellbrook-xdrive wait|gone TITLE [TIMEOUT_MS]\n"
		"       quellbrook-xdrive click|move TITLE X Y\n"
		"       quellbrook-xdrive press|release\n"
		"       quellbrook-xdrive key TITLE KEYSYM\n"
		"       quellbrook-xdrive screenshot TITLE FILE.png\n"
		"       quellbrook-xdrive close TITLE\n");
	return 2;
}

int main(int argc, char** argv)
{
	if (argc < 2)
		return Usage();
	const char* command = argv[1];
	qb::XDriver driver;
	if (!driver.IsOpen()) {
		fprintf(stderr, "quellbrook-xdrive: cannot open the X display\n");
		return 1;
	}

	if (strcmp(command, "press") == 0 || strcmp(command, "release") == 0) {
		if (command[0] == 'p')
			driver.Press();
		else
			driver.Release();
		return 0;
	}
	if (argc < 3)
		return Usage();
	const char* title = argv[2];
	int timeout = argc > 3 ? atoi(argv[3]) : 10000;

	if (strcmp(command, "gone") == 0) {
		for (int waited = 0; waited <= timeout; waited += 50) {
			if (!driver.WindowExists(title))
				return 0;
			usleep(50 * 1000);
		}
		fprintf(stderr, "quellbrook-xdrive: window \"%s\" is still open\n", title);
		return 1;
	}

	Window window = driver.WaitForWindow(title, strcmp(command, "wait") == 0 ? timeout : 10000);
	if (window == 0) {
		fprintf(stderr, "quellbrook-xdrive: no window titled \"%s\"\n", title);
		return 1;
	}
	if (strcmp(command, "wait") == 0)
		return 0;
	if ((strcmp(command, "click") == 0 || strcmp(command, "move") == 0) && argc == 5) {
		if (command[0] == 'c')
			driver.Click(window, atoi(argv[3]), atoi(argv[4]));
		else
			driver.MoveTo(window, atoi(argv[3]), atoi(argv[4]));
		return 0;
	}
	if (strcmp(command, "key") == 0 && argc == 4)
		return driver.Key(window, argv[3]) ? 0 : 1;
	if (strcmp(command, "screenshot") == 0 && argc == 4) {
		if (!driver.SaveScreenshot(window, argv[3])) {
			fprintf(stderr, "quellbrook-xdrive: could not write %s\n", argv[3]);
			return 1;
		}
		return 0;
	}
	if (strcmp(command, "close") == 0) {
		driver.RequestClose(window);
		return 0;
	}
	return Usage();
}
