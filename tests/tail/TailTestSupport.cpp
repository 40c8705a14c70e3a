#include "TailTestSupport.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <Window.h>

namespace tailtest {

namespace {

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
	fApplication("application/x-vnd.Harrowmont-Quellbrook-TailTest")
{
	qb::testing::UseHeadlessDisplay();
	std::vector<tail::SourceLines*> lines;
	for (size_t i = 0; i < sources.size(); i++) {
		fLines.emplace_back(new tail::SourceLines(size_t(capacity), fArrival));
		lines.push_back(fLines.back().get());
	}
	fWindow = new tail::TailWindow(SettingsFor(capacity, once, sources), lines, fLive, fClock);
	fWindow->Show();
	Idle();
}

Viewer::~Viewer()
{
	if (fWindow->Lock())
		fWindow->Quit();
}

void Viewer::Feed(const std::vector<std::string>& lines, int source)
{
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
	ASSERT_TRUE(qb::testing::WaitForIdle(fWindow));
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
