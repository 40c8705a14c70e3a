// SPDX-License-Identifier: MIT
// The display backend's event pump, run by BApplication::Run on the main
// thread between the application's messages.
#ifndef QB_MAIN_THREAD_PUMP_H
#define QB_MAIN_THREAD_PUMP_H

#include <SupportDefs.h>

namespace qb {

class MainThreadPump {
public:
	virtual ~MainThreadPump() {}
	// Runs on the thread in BApplication::Run: handles pending display events,
	// then blocks until a display event arrives, Wake() is called or the
	// timeout (microseconds) passes. A Wake() that comes while the pump is not
	// blocked must make the next call return soon.
	virtual void PumpEvents(bigtime_t timeout) = 0;
	// Any thread: makes a blocked PumpEvents return soon.
	virtual void Wake() = 0;
};

// Installed by the display backend (before or after Run starts); NULL
// uninstalls. Uninstalling from another thread waits until the running
// PumpEvents call, if any, has returned.
void SetMainThreadPump(MainThreadPump* pump);
MainThreadPump* CurrentMainThreadPump();

}

#endif
