// SPDX-License-Identifier: MIT
#include "app/WindowRegistry.h"

#include "app/LooperAccess.h"
#include "app/WindowList.h"

#include <algorithm>
#include <mutex>

namespace qb {

namespace {

// Keeps the registered windows, in the order they came, in one mutex-guarded table. Entries are
// added and removed by the windows themselves, and readers get a copy of the list.
struct WindowTable {
	std::mutex mutex;
	std::vector<RegisteredWindow> windows;
};

WindowTable& TheTable()
{
	static WindowTable* table = new WindowTable;
	return *table;
}

}

void RegisterWindow(BLooper* looper, BWindow* window)
{
	WindowTable& table = TheTable();
	std::lock_guard<std::mutex> lock(table.mutex);
	// The port is fetched while the looper is alive; the shared pointer keeps it usable
	// afterwards.
	table.windows.push_back(RegisteredWindow{looper, window, LooperAccess::PortOf(looper)});
}

void UnregisterWindow(BLooper* looper)
{
	WindowTable& table = TheTable();
	std::lock_guard<std::mutex> lock(table.mutex);
	// Compares addresses without following them; a looper that is not listed changes nothing.
	table.windows.erase(std::remove_if(table.windows.begin(), table.windows.end(),
		[looper](const RegisteredWindow& entry) { return entry.looper == looper; }),
		table.windows.end());
}

std::vector<RegisteredWindow> RegisteredWindows()
{
	WindowTable& table = TheTable();
	std::lock_guard<std::mutex> lock(table.mutex);
	// Copied under the lock, so callers can walk the list while windows come and go.
	return table.windows;
}

}
