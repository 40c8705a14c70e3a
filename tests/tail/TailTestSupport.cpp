// SPDX-License-Identifier: MIT
#include "TailTestSupport.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <Window.h>

#include "Wait.h"

namespace tailtest {

namespace {

// Runs a real TailWindow on the headless display and lets a test play its readers, its user and
// its clock. Construction selects the display before the window exists, gives each source its own
// SourceLines over one shared Arrival, and turns the window's own frames off. Feed then stores
// lines, and Frame moves the clock, posts one frame and waits until the window is idle, after
// which the rows, counts and title can be read under the window's lock.
tail::ViewerSettings SettingsFor(int32 capacity, bool once,
	const std::vector<std::string>& sources)
{
	tail::ViewerSettings settings;
	settings.sources = sources;
	settings.capacity = capacity;
	settings.once = once;
	settings.runFrames = false;
	return settings;
}

}  // namespace

Viewer::Viewer(int32 capacity, bool once, const std::vector<std::string>& sources)
	:
	Viewer(SettingsFor(capacity, once, sources))
{
}

Viewer::Viewer(const tail::ViewerSettings& given)
	:
	fApplication("application/x-vnd.Harrowmont-Quellbrook-TailTest")
{
	qb::testing::UseHeadlessDisplay();
	tail::ViewerSettings settings = given;
	settings.runFrames = false;
	std::vector<tail::SourceLines*> lines;
	for (size_t i = 0; i < settings.sources.size(); i++) {
		fLines.emplace_back(new tail::SourceLines(size_t(settings.capacity), fArrival));
		lines.push_back(fLines.back().get());
	}
	fWindow = new tail::TailWindow(settings, lines, fLive, fClock);
	fMessenger = BMessenger(fWindow);
	fWindow->Show();
	Idle();
}

Viewer::~Viewer()
{
	// If the window has already closed itself, LockTarget fails and the stale pointer is left
	// alone. Quit needs the lock and destroys the window, so no unlock follows.
	if (fMessenger.LockTarget())
		fWindow->Quit();
}

void Viewer::Feed(const std::vector<std::string>& lines, int source)
{
	// The filter is read once, so a whole block is judged by the same setting even if the filter
	// changes meanwhile.
	const tail::LiveFilter::Setting setting = fLive.Current();
	tail::SourceLines::Writer writer(Lines(source));
	for (const std::string& line : lines) {
		writer.Add(fClock.Wall(), line.data(), line.size(), tail::LineKind::kWhole,
			fJudge.Shows(setting, line.data(), line.size()));
	}
}

void Viewer::Filter(const std::string& expression)
{
	fWindow->Lock();
	fWindow->FilterField()->SetText(expression.c_str());
	fWindow->Unlock();
	Idle();
	WaitForRefill();
}

void Viewer::WaitForRefill()
{
	EXPECT_TRUE(qbtest::WaitFor([&] {
		// The lock is taken anew for each look and released between them; holding it throughout
		// would keep the window from ever finishing the refill.
		qbtest::ScopedLock lock(fWindow);
		return fWindow->ShownGeneration() == fLive.Generation();
	}));
	Idle();
}

void Viewer::Frame(bigtime_t advance)
{
	fClock.Advance(advance);
	fWindow->PostMessage(tail::kFrame);
	Idle();
}

void Viewer::Idle()
{
	ASSERT_TRUE(qb::testing::WaitForIdle(fWindow, qbtest::kPatience));
}

std::vector<std::string> Viewer::Texts()
{
	std::vector<std::string> texts;
	fWindow->Lock();
	for (tail::TailItem* item : FastListViewInspector::Rows(*fWindow->List()))
		texts.push_back(item->Text());
	fWindow->Unlock();
	return texts;
}

tail::ViewerCounts Viewer::Counts()
{
	fWindow->Lock();
	tail::ViewerCounts counts = fWindow->Counts();
	fWindow->Unlock();
	return counts;
}

std::string Viewer::Title()
{
	fWindow->Lock();
	std::string title = fWindow->Title();
	fWindow->Unlock();
	return title;
}

BPoint Viewer::RowOrigin(int32 row)
{
	qbtest::ScopedLock lock(fWindow);
	const BPoint list = fWindow->List()->ConvertToScreen(BPoint(0, 0));
	const BPoint window = fWindow->ConvertToScreen(BPoint(0, 0));
	const int32 height = FastListViewInspector::RowHeight(*fWindow->List());
	// The difference of the two screen origins places the list within the window; with rows 16
	// high, row 3 starts 48 below that.
	return BPoint(list.x - window.x, list.y - window.y + float(row * height));
}

void Viewer::Key(const char* bytes, uint32 modifiers)
{
	qb::testing::KeyDown(fWindow, bytes, modifiers);
	Idle();
}

int32 Viewer::RowHeight()
{
	fWindow->Lock();
	int32 height = FastListViewInspector::RowHeight(*fWindow->List());
	fWindow->Unlock();
	return height;
}

}  // namespace tailtest
