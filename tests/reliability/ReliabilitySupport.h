// SPDX-License-Identifier: MIT
// Shared by the reliability tests: the demonstration's window with its views
// at hand, an item that keeps count of its own kind, and the build's
// sanitizers, which make a run slower.
#ifndef RELIABILITY_SUPPORT_H
#define RELIABILITY_SUPPORT_H

#include "ListTestSupport.h"
#include "Sample.h"
#include "SoakDriver.h"

#include <OS.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
const bool kSanitizedBuild = true;
#else
const bool kSanitizedBuild = false;
#endif
#else
const bool kSanitizedBuild = false;
#endif

typedef FastListView<TestListItem> DemoList;

// A demonstration item that registers itself, so a test knows how many are
// alive and whether any was destroyed twice.
class CountingItem : public TestListItem {
public:
	CountingItem();
	~CountingItem() override;

	static int64 Alive();
	static int64 DestroyedTwice();

private:
	uint64 fSerial;
};

// The sequence number an item took when it was made.
uint64 NumberOf(const TestListItem& item);

// The demonstration's window, as CApp makes it, and its views.
struct DemoWindow {
	BWindow* window = NULL;
	BView* top = NULL;
	DemoList* list = NULL;
	BScrollBar* verticalBar = NULL;

	// Opens and shows a new window; false when it did not come up.
	bool Open();
	// Takes a window made elsewhere, as CApp makes it.
	bool Attach(BWindow* demoWindow);
	// As the close button; true once the window and its views are gone.
	bool CloseAndWait(bigtime_t timeout = 10000000);

	// Window coordinates of a view's visible part, read with the window locked.
	BRect FrameOf(BView* view) const;
	BRect FrameOf(const char* name) const;
	BPoint CenterOf(const char* name) const;

	void Click(BPoint where) const;
	status_t PostToTop(uint32 what) const;
	status_t PostToList(uint32 what) const;
	// Hands count new items to the list in one batch, with the window locked.
	template <class Item>
	void AddBatch(int32 count) const
	{
		window->Lock();
		list->DisableForAdd(true);
		for (int32 i = 0; i < count; i++)
			list->AddItem(new Item);
		list->DisableForAdd(false);
		window->Unlock();
	}
};

using qbtest::DifferenceFromRepaint;

// A test's count from the environment, or fallback when unset or unreadable.
int64 CountFromEnvironment(const char* name, int64 fallback);

#endif
