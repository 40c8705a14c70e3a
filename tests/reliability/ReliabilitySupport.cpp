// SPDX-License-Identifier: MIT
#include "ReliabilitySupport.h"

#include <Messenger.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <unordered_set>

namespace {

// Backs the reliability tests with a tally of live items and a handle on the demonstration's
// window. Each item enters its serial in one mutex-guarded registry when made and takes it out
// when destroyed, so items may come and go on different threads. The window handle must be filled
// by Open or Attach before its other methods are used, and CloseAndWait empties it again.
struct CountingRegistry {
	std::mutex mutex;
	std::unordered_set<uint64> alive;
	uint64 nextSerial = 0;
	int64 destroyedTwice = 0;
};

CountingRegistry& Registry()
{
	// Allocated once and never deleted, so an item destroyed during static destruction still finds
	// a working mutex and set.
	static CountingRegistry* registry = new CountingRegistry;
	return *registry;
}

bool IsRegistered(BWindow* window)
{
	// Compares addresses without following the pointer, so it can be asked about a window that has
	// already been deleted.
	for (int32 i = 0; BWindow* registered = be_app->WindowAt(i); i++) {
		if (registered == window)
			return true;
	}
	return false;
}

}  // namespace

CountingItem::CountingItem()
{
	CountingRegistry& registry = Registry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	fSerial = registry.nextSerial++;
	registry.alive.insert(fSerial);
}

CountingItem::~CountingItem()
{
	CountingRegistry& registry = Registry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	// Serials are never handed out again, unlike addresses, so a missing serial means this item's
	// entry was erased before.
	if (registry.alive.erase(fSerial) == 0)
		registry.destroyedTwice++;
}

int64 CountingItem::Alive()
{
	CountingRegistry& registry = Registry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	return int64(registry.alive.size());
}

int64 CountingItem::DestroyedTwice()
{
	CountingRegistry& registry = Registry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	return registry.destroyedTwice;
}

uint64 NumberOf(const TestListItem& item)
{
	const std::string text = TestListItemInspector::Text(item);
	// Parses what follows the last space: "Item 12" has it at index 4, so parsing starts at 5 and
	// gives 12. Without a space, npos + 1 wraps to 0 and the whole text is parsed.
	return strtoull(text.c_str() + text.rfind(' ') + 1, NULL, 10);
}

bool DemoWindow::Open()
{
	return Attach(new CWindow(BRect(50, 50, 500, 200)));
}

bool DemoWindow::Attach(BWindow* demoWindow)
{
	window = demoWindow;
	if (!qb::testing::WaitForIdle(window))
		return false;
	ScopedLock lock(window);
	top = window->FindView("The View");
	list = dynamic_cast<DemoList*>(window->FindView("a FastListView"));
	BScrollView* scroller = dynamic_cast<BScrollView*>(window->FindView("scroll_view"));
	verticalBar = scroller != NULL ? scroller->ScrollBar(B_VERTICAL) : NULL;
	return top != NULL && list != NULL && verticalBar != NULL;
}

bool DemoWindow::CloseAndWait(bigtime_t timeout)
{
	// The address is kept for the wait below, while the members are cleared so that nothing
	// reaches views about to be destroyed.
	BWindow* closing = window;
	window = NULL;
	top = NULL;
	list = NULL;
	verticalBar = NULL;
	qb::testing::RequestClose(closing);
	// The window leaves the application's list once its views are destroyed.
	return qbtest::WaitFor([closing] { return !IsRegistered(closing); }, timeout);
}

BRect DemoWindow::FrameOf(BView* view) const
{
	ScopedLock lock(window);
	return window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
}

BRect DemoWindow::FrameOf(const char* name) const
{
	// Held across the lookup and the nested FrameOf, which locks again; a looper's lock may be
	// taken repeatedly by its owner.
	ScopedLock lock(window);
	return FrameOf(window->FindView(name));
}

BPoint DemoWindow::CenterOf(const char* name) const
{
	const BRect frame = FrameOf(name);
	return BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
}

void DemoWindow::Click(BPoint where) const
{
	qb::testing::MouseDown(window, where);
	qb::testing::MouseUp(window, where);
}

status_t DemoWindow::PostToTop(uint32 what) const
{
	BMessage message(what);
	return BMessenger(top).SendMessage(&message);
}

status_t DemoWindow::PostToList(uint32 what) const
{
	BMessage message(what);
	return BMessenger(list).SendMessage(&message);
}

int64 CountFromEnvironment(const char* name, int64 fallback)
{
	const char* text = getenv(name);
	if (text == NULL || text[0] == '\0')
		return fallback;
	char* end = NULL;
	long long value = strtoll(text, &end, 10);
	// Rejects text without digits, trailing characters as in "12x", and negatives; "0" is a valid
	// count.
	if (end == text || *end != '\0' || value < 0)
		return fallback;
	return int64(value);
}
