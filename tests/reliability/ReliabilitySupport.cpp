#include "ReliabilitySupport.h"

#include <Messenger.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <sstream>
#include <unordered_set>

namespace {

struct CountingRegistry {
	std::mutex mutex;
	std::unordered_set<uint64> alive;
	uint64 nextSerial = 0;
	int64 destroyedTwice = 0;
};

CountingRegistry& Registry()
{
	static CountingRegistry* registry = new CountingRegistry;
	return *registry;
}

bool IsRegistered(BWindow* window)
{
	for (int32 i = 0; BWindow* registered = be_app->WindowAt(i); i++) {
		if (registered == window)
			return true;
	}
	return false;
}

std::string FirstDifference(const qb::testing::Snapshot& shown,
	const qb::testing::Snapshot& fresh)
{
	if (shown.width != fresh.width || shown.height != fresh.height)
		return "the sizes differ";
	for (int32 y = 0; y < shown.height; y++) {
		for (int32 x = 0; x < shown.width; x++) {
			if (shown.At(x, y) != fresh.At(x, y)) {
				std::ostringstream where;
				where << "pixel " << x << ", " << y << " of the view's visible part: shown "
					<< std::hex << shown.At(x, y) << ", painted from scratch " << fresh.At(x, y);
				return where.str();
			}
		}
	}
	return std::string();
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
	window->Lock();
	top = window->FindView("The View");
	list = dynamic_cast<DemoList*>(window->FindView("a FastListView"));
	BScrollView* scroller = dynamic_cast<BScrollView*>(window->FindView("scroll_view"));
	verticalBar = scroller != NULL ? scroller->ScrollBar(B_VERTICAL) : NULL;
	window->Unlock();
	return top != NULL && list != NULL && verticalBar != NULL;
}

bool DemoWindow::CloseAndWait(bigtime_t timeout)
{
	BWindow* closing = window;
	window = NULL;
	top = NULL;
	list = NULL;
	verticalBar = NULL;
	qb::testing::RequestClose(closing);
	// The window leaves the application's list once its views are destroyed.
	return Eventually([closing] { return !IsRegistered(closing); }, timeout);
}

BRect DemoWindow::FrameOf(BView* view) const
{
	window->Lock();
	BRect frame = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
	window->Unlock();
	return frame;
}

BRect DemoWindow::FrameOf(const char* name) const
{
	window->Lock();
	BRect frame = FrameOf(window->FindView(name));
	window->Unlock();
	return frame;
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

std::string DifferenceFromRepaint(BWindow* window, BView* view)
{
	window->Lock();
	window->UpdateIfNeeded();
	const BRect area = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()))
		& window->Bounds();
	std::string difference;
	if (area.IsValid()) {
		const qb::testing::Snapshot shown = qb::testing::Capture(window, area);
		view->Invalidate();
		window->UpdateIfNeeded();
		const qb::testing::Snapshot fresh = qb::testing::Capture(window, area);
		difference = FirstDifference(shown, fresh);
	}
	window->Unlock();
	return difference;
}

bool Eventually(const std::function<bool()>& condition, bigtime_t timeout)
{
	const bigtime_t deadline = system_time() + timeout;
	for (;;) {
		if (condition())
			return true;
		if (system_time() >= deadline)
			return false;
		snooze(2000);
	}
}

int64 CountFromEnvironment(const char* name, int64 fallback)
{
	const char* text = getenv(name);
	if (text == NULL || text[0] == '\0')
		return fallback;
	char* end = NULL;
	long long value = strtoll(text, &end, 10);
	if (end == text || *end != '\0' || value < 0)
		return fallback;
	return int64(value);
}
