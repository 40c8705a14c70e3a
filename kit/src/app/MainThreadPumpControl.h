// SPDX-License-Identifier: MIT
// What the kit itself does with the installed main-thread pump.
#ifndef QB_MAIN_THREAD_PUMP_CONTROL_H
#define QB_MAIN_THREAD_PUMP_CONTROL_H

#include <SupportDefs.h>

namespace qb {

class LooperPort;

// Wakes the installed pump, if any. Safe against a pump being uninstalled.
void WakeMainThreadPump();
// Runs one PumpEvents of the installed pump on the calling thread; false when
// no pump is installed.
bool PumpMainThreadEvents(bigtime_t timeout);
// The application's port, told when a pump is installed so that a Run
// blocked on its queue starts pumping; NULL when there is no application.
void SetApplicationPort(LooperPort* port);

}

#endif
