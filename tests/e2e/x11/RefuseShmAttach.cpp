// SPDX-License-Identifier: MIT
// Preloaded into a program, has the X server refuse every shared-memory
// attach after the first (the display's probe at start), as a server in
// another IPC namespace does when the probe's segment number happens to
// exist there: the request names a segment the server cannot attach. Says
// so on standard error the first time.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <stdio.h>

#include <atomic>

extern "C" Bool XShmAttach(Display* display, XShmSegmentInfo* segment)
{
	typedef Bool (*Attach)(Display*, XShmSegmentInfo*);
	static Attach attach = reinterpret_cast<Attach>(dlsym(RTLD_NEXT, "XShmAttach"));
	static std::atomic<int> calls(0);
	const int call = calls++;
	if (call == 0)
		return attach(display, segment);
	if (call == 1)
		fprintf(stderr, "shared memory attach refused\n");
	XShmSegmentInfo missing = *segment;
	missing.shmid = -1;
	Bool sent = attach(display, &missing);
	segment->shmseg = missing.shmseg;
	return sent;
}
