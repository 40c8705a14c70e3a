// SPDX-License-Identifier: MIT
// Shared by the viewer's tests: a clock the test moves, a reader of the list
// view's rows, and a viewer window on the headless display whose frames the
// test posts itself.
#ifndef QB_TESTS_TAIL_SUPPORT_H
#define QB_TESTS_TAIL_SUPPORT_H

#include "Clock.h"
#include "LiveFilter.h"
#include "SourceLines.h"
#include "TailItem.h"
#include "TailWindow.h"

#include <Application.h>
#include <KitTesting.h>
#include <Messenger.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class FastListViewInspector {
public:
	// The items from the top row down.
	template <class T>
	static std::vector<T*> Rows(const FastListView<T>& view)
	{
		std::vector<T*> rows;
		auto node = view.m_Head;
		for (int32 i = 0; node != NULL && i < view.m_ItemCount; i++, node = node->prev)
			rows.push_back(node->pObject);
		return rows;
	}
	template <class T>
	static int32 RowHeight(const FastListView<T>& view) { return view.m_thTotal; }
};

namespace tailtest {

class FakeClock : public tail::Clock {
public:
	bigtime_t Steady() const override { return fNow.load(); }
	// 2026-12-22 10:30:00 UTC and the same offset.
	bigtime_t Wall() const override { return 1798021800000000LL + fNow.load(); }
	void Advance(bigtime_t microseconds) { fNow += microseconds; }

private:
	std::atomic<bigtime_t> fNow{1000000000};
};

// A viewer window of the given capacity over one source, or several;
// frames come only when the test posts them.
class Viewer {
public:
	explicit Viewer(int32 capacity, bool once = false,
		const std::vector<std::string>& sources = {"test"});
	// As settings say, their frames left to the test.
	explicit Viewer(const tail::ViewerSettings& settings);
	~Viewer();

	// One block of lines, as a reader hands them over, judged by the filter.
	void Feed(const std::vector<std::string>& lines, int source = 0);
	// Types into the filter field (replacing its text), and waits until the
	// list shows what it lets through.
	void Filter(const std::string& expression);
	// Waits until the list shows every kept line as the filter has it.
	void WaitForRefill();
	// A frame after the clock moved by advance.
	void Frame(bigtime_t advance = tail::kFrameInterval);
	void Idle();

	// The rows' full texts, top first.
	std::vector<std::string> Texts();
	tail::ViewerCounts Counts();
	std::string Title();
	int32 RowHeight();
	// Where the list's row lies in the window, its left and top.
	BPoint RowOrigin(int32 row);
	// A key, as the display delivers it to the window's focus.
	void Key(const char* bytes, uint32 modifiers = 0);

	tail::TailWindow* Window() { return fWindow; }
	FakeClock& Clock() { return fClock; }
	tail::SourceLines& Lines(int source = 0) { return *fLines[size_t(source)]; }
	tail::LiveFilter& Live() { return fLive; }

private:
	BApplication fApplication;
	FakeClock fClock;
	tail::Arrival fArrival;
	tail::LiveFilter fLive;
	tail::LineJudge fJudge;
	std::vector<std::unique_ptr<tail::SourceLines>> fLines;
	tail::TailWindow* fWindow;
	// Safe to ask once the window may have closed itself.
	BMessenger fMessenger;
};

}  // namespace tailtest

#endif
