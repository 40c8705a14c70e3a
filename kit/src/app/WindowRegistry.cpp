#include "app/WindowRegistry.h"

#include "app/LooperAccess.h"
#include "app/WindowList.h"

#include <algorithm>
#include <mutex>

namespace qb {

namespace {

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

void RegisterWindow(BLooper* window)
{
	WindowTable& table = TheTable();
	std::lock_guard<std::mutex> lock(table.mutex);
	table.windows.push_back(RegisteredWindow{window, LooperAccess::PortOf(window)});
}

void UnregisterWindow(BLooper* window)
{
	WindowTable& table = TheTable();
	std::lock_guard<std::mutex> lock(table.mutex);
	table.windows.erase(std::remove_if(table.windows.begin(), table.windows.end(),
		[window](const RegisteredWindow& entry) { return entry.window == window; }),
		table.windows.end());
}

std::vector<RegisteredWindow> RegisteredWindows()
{
	WindowTable& table = TheTable();
	std::lock_guard<std::mutex> lock(table.mutex);
	return table.windows;
}

}
