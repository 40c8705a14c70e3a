// SPDX-License-Identifier: MIT
#include "TailTestSupport.h"

#include <gtest/gtest.h>

#include <Window.h>

#include "Wait.h"

namespace tailtest {

namespace {

tail::ViewerSettings SettingsFor(int32 capacity, bool once)
{
	tail::ViewerSettings settings;
	settings.source = "test";
	settings.capacity = capacity;
	settings.once = once;
	settings.runFrames = false;
	return settings;
}

}  // namespace

Viewer::Viewer(int32 capacity, bool once)
	:
	fApplication("application/x-vnd.Harrowmont-Quellbrook-TailTest"),
	fPending(size_t(capacity))
{
	qb::testing::UseHeadlessDisplay();
	fWindow = new tail::TailWindow(SettingsFor(capacity, once), fPending, fClock);
	fWindow->Show();
	Idle();
}

Viewer::~Viewer()
{
	if (fWindow->Lock())
		fWindow->Quit();
}

void Viewer::Feed(const std::vector<std::string>& lines)
{
	tail::PendingLines::Writer writer(fPending);
	for (const std::string& line : lines)
		writer.Add(fClock.Wall(), line.data(), line.size(), tail::LineKind::kWhole);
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

int32 Viewer::RowHeight()
{
	fWindow->Lock();
	int32 height = FastListViewInspector::RowHeight(*fWindow->List());
	fWindow->Unlock();
	return height;
}

}  // namespace tailtest
