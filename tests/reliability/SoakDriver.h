// SPDX-License-Identifier: MIT
// The soak, shared by the reliability tests and the reliability benchmark: the
// demonstration's timer path, one 'auto' message after another as fast as the
// window takes them, and the process's resident memory meanwhile; and the
// silencing of the dump that the demonstration prints of every message.
#ifndef SOAK_DRIVER_H
#define SOAK_DRIVER_H

#include <KitTesting.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

// The demonstration prints every message it gets; long runs send that to
// nowhere while they last. Reports go to standard error meanwhile.
class SilencedStandardOutput {
public:
	SilencedStandardOutput()
	{
		fflush(stdout);
		fSaved = dup(STDOUT_FILENO);
		int nowhere = open("/dev/null", O_WRONLY);
		if (nowhere >= 0) {
			dup2(nowhere, STDOUT_FILENO);
			close(nowhere);
		}
	}

	~SilencedStandardOutput()
	{
		fflush(stdout);
		if (fSaved >= 0) {
			dup2(fSaved, STDOUT_FILENO);
			close(fSaved);
		}
	}

private:
	SilencedStandardOutput(const SilencedStandardOutput&);
	SilencedStandardOutput& operator=(const SilencedStandardOutput&);

	int fSaved;
};

// The resident memory of this process in KiB, or -1 when it cannot be read.
inline int64 ResidentMemoryKiB()
{
	FILE* file = fopen("/proc/self/statm", "r");
	if (file == NULL)
		return -1;
	long size = 0;
	long resident = -1;
	const int read = fscanf(file, "%ld %ld", &size, &resident);
	fclose(file);
	if (read != 2)
		return -1;
	return int64(resident) * int64(sysconf(_SC_PAGESIZE)) / 1024;
}

// Sends batches 'auto' messages to the demonstration's top view, as its timer
// would at full speed: a few hundred queued at a time, then waited for, so the
// queue stays short. Their dumps go nowhere. False when the window stops
// answering.
inline bool DriveTimerBatches(BWindow* window, BView* top, int64 batches)
{
	SilencedStandardOutput silence;
	const int64 kQueued = 200;
	BMessenger target(top);
	BMessage tick('auto');
	for (int64 sent = 0; sent < batches;) {
		for (int64 i = 0; i < kQueued && sent < batches; i++, sent++) {
			if (target.SendMessage(&tick) != B_OK)
				return false;
		}
		if (!qb::testing::WaitForIdle(window, 60000000))
			return false;
	}
	return true;
}

#endif
