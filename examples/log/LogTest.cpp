// SPDX-License-Identifier: MIT
// Drives the log window in the headless display through the kit's testing
// interface: lines from other threads, by message and under the lock, and a
// selection that moves.
#include <Application.h>
#include <KitTesting.h>

#include <thread>

#include "../Check.h"
#include "LogView.h"

namespace {

const rgb_color kWhite = make_color(255, 255, 255);

class Fixture {
public:
	Fixture() : fWindow(new LogWindow(BRect(0, 0, 299, 199), 10)), fRowHeight(0)
	{
		fWindow->Show();
		fWindow->Lock();
		font_height height;
		fWindow->List()->GetFontHeight(&height);
		fRowHeight = int32(height.ascent + height.leading) + int32(height.descent) + 4;
		fWindow->Unlock();
		qb::testing::WaitForIdle(fWindow);
	}

	~Fixture() { qb::testing::RequestClose(fWindow); }

	LogWindow* Window() const { return fWindow; }

	// The list view fills the window from its top left corner.
	BPoint RowPoint(int32 row, float x) const
	{
		return BPoint(x, float(row * fRowHeight + 5));
	}
	rgb_color At(int32 row, float x) const
	{
		BPoint where = RowPoint(row, x);
		return qb::testing::PixelAt(fWindow, int32(where.x), int32(where.y));
	}
	rgb_color Marker(int32 row) const { return At(row, 5); }
	// Right of any text the test writes.
	rgb_color Background(int32 row) const { return At(row, 250); }
	// Whether the row shows ink where its text starts.
	bool HasText(int32 row) const
	{
		BPoint where = RowPoint(row, 14);
		qb::testing::Snapshot snapshot = qb::testing::Capture(fWindow,
			BRect(where.x, where.y - 4, where.x + 30, where.y + 6));
		for (uint32 pixel : snapshot.pixels) {
			if ((pixel & 0xff) < 100)
				return true;
		}
		return false;
	}

	void Key(char key)
	{
		const char bytes[] = {key, 0};
		qb::testing::KeyDown(fWindow, bytes);
		qb::testing::WaitForIdle(fWindow);
	}

private:
	LogWindow* fWindow;
	int32 fRowHeight;
};

// Three messages from another thread: each one a batch, in the order sent.
void TestPostedLinesShowNewestOnTop()
{
	Fixture fixture;
	std::thread producer([messenger = BMessenger(fixture.Window())]() {
		const LogLevel first[] = {kInfo};
		const LogLevel second[] = {kWarning, kError};
		const LogLevel third[] = {kInfo};
		const char* one[] = {"one"};
		const char* two[] = {"two", "three"};
		const char* four[] = {"four"};
		PostLines(messenger, first, one, 1);
		PostLines(messenger, second, two, 2);
		PostLines(messenger, third, four, 1);
	});
	producer.join();
	qb::testing::WaitForIdle(fixture.Window());

	const LogLevel rows[] = {kInfo, kError, kWarning, kInfo};
	for (int32 row = 0; row < 4; row++) {
		CHECK(fixture.Marker(row) == LogItem::LevelColor(rows[row]));
		CHECK(fixture.HasText(row));
	}
	CHECK(fixture.Marker(4) == kWhite);
	CHECK(!fixture.HasText(4));
}

// A thread may also call the list view itself while it holds the lock.
void TestABatchUnderTheLock()
{
	Fixture fixture;
	std::thread producer([window = fixture.Window()]() {
		window->Lock();
		window->List()->DisableForAdd(true);
		window->List()->AddItem(new LogItem(kError, "locked one"));
		window->List()->AddItem(new LogItem(kWarning, "locked two"));
		window->List()->DisableForAdd(false);
		window->Unlock();
	});
	producer.join();
	qb::testing::WaitForIdle(fixture.Window());
	CHECK(fixture.Marker(0) == LogItem::LevelColor(kWarning));
	CHECK(fixture.Marker(1) == LogItem::LevelColor(kError));
}

// The row a selection leaves is repainted without being erased first, so its
// background comes back only because the item paints it.
void TestSelectionPaintsAndClearsTheBackground()
{
	Fixture fixture;
	const LogLevel levels[] = {kInfo, kInfo, kInfo};
	const char* texts[] = {"a", "b", "c"};
	PostLines(BMessenger(fixture.Window()), levels, texts, 3);
	qb::testing::WaitForIdle(fixture.Window());

	qb::testing::MouseDown(fixture.Window(), fixture.RowPoint(1, 100));
	qb::testing::MouseUp(fixture.Window(), fixture.RowPoint(1, 100));
	qb::testing::WaitForIdle(fixture.Window());
	CHECK(fixture.Background(1) == LogItem::SelectedColor());
	CHECK(fixture.HasText(1));

	fixture.Key(B_DOWN_ARROW);
	CHECK(fixture.Background(1) == kWhite);
	CHECK(fixture.Background(2) == LogItem::SelectedColor());
	CHECK(fixture.HasText(1) && fixture.HasText(2));
}

}  // namespace

int main()
{
	BApplication application("application/x-vnd.Quellbrook-log-test");
	qb::testing::UseHeadlessDisplay();
	TestPostedLinesShowNewestOnTop();
	TestABatchUnderTheLock();
	TestSelectionPaintsAndClearsTheBackground();
	return CheckResult("log");
}
