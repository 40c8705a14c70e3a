// SPDX-License-Identifier: MIT
#include "app/MainThreadPump.h"
#include "app/MainThreadPumpControl.h"

#include "app/LooperPort.h"

#include <OS.h>

#include <atomic>
#include <mutex>

namespace qb {

namespace {

// Guards the pump pointer and every Wake() call on it.
std::mutex sPumpMutex;
// Held while PumpEvents runs, so that uninstalling can wait for it.
std::mutex sPumpRunMutex;
MainThreadPump* sPump = NULL;
LooperPort* sApplicationPort = NULL;
std::atomic<thread_id> sPumpingThread(-1);

}

void SetMainThreadPump(MainThreadPump* pump)
{
	MainThreadPump* previous;
	{
		std::lock_guard<std::mutex> lock(sPumpMutex);
		previous = sPump;
		sPump = pump;
		if (previous != NULL && previous != pump)
			previous->Wake();
		// A Run blocked on its queue starts pumping.
		if (sApplicationPort != NULL)
			sApplicationPort->Interrupt();
	}
	if (previous != NULL && previous != pump && sPumpingThread.load() != find_thread(NULL)) {
		std::lock_guard<std::mutex> waitForPumpEvents(sPumpRunMutex);
	}
}

MainThreadPump* CurrentMainThreadPump()
{
	std::lock_guard<std::mutex> lock(sPumpMutex);
	return sPump;
}

void WakeMainThreadPump()
{
	std::lock_guard<std::mutex> lock(sPumpMutex);
	if (sPump != NULL)
		sPump->Wake();
}

bool PumpMainThreadEvents(bigtime_t timeout)
{
	std::lock_guard<std::mutex> running(sPumpRunMutex);
	MainThreadPump* pump = CurrentMainThreadPump();
	if (pump == NULL)
		return false;
	sPumpingThread.store(find_thread(NULL));
	pump->PumpEvents(timeout);
	sPumpingThread.store(-1);
	return true;
}

void SetApplicationPort(LooperPort* port)
{
	std::lock_guard<std::mutex> lock(sPumpMutex);
	sApplicationPort = port;
}

}
