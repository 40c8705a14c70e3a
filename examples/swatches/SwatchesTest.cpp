// SPDX-License-Identifier: MIT
// Drives the swatch window in the headless display through the kit's testing
// interface and reads its rows back as pixels.
#include <Application.h>
#include <KitTesting.h>
#include <OS.h>

#include <vector>

#include "../Check.h"
#include "Swatches.h"

namespace {

// Counts its destruction, to show which items the list view deleted.
class CountedItem : public ColorItem {
public:
	CountedItem(rgb_color color, int32* destroyed) : ColorItem(color), fDestroyed(destroyed) {}
	~CountedItem() override { (*fDestroyed)++; }

private:
	int32* fDestroyed;
};

const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kGreen = make_color(0, 255, 0);
const rgb_color kBlue = make_color(0, 0, 255);
const rgb_color kYellow = make_color(255, 255, 0);
const rgb_color kCyan = make_color(0, 255, 255);
const rgb_color kMagenta = make_color(255, 0, 255);
const rgb_color kGrey = make_color(128, 128, 128);
const rgb_color kBlack = make_color(0, 0, 0);

class Fixture {
public:
	explicit Fixture(int32 capacity)
		: fWindow(new SwatchWindow(BRect(0, 0, 199, 199), capacity)), fRowHeight(0), fDestroyed(0)
	{
		fWindow->Show();
		fWindow->Lock();
		// The row height the list view takes from its font.
		font_height height;
		List()->GetFontHeight(&height);
		fRowHeight = int32(height.ascent + height.leading) + int32(height.descent) + 4;
		fWindow->Unlock();
		qb::testing::WaitForIdle(fWindow);
	}

	SwatchWindow* Window() const { return fWindow; }
	SwatchList* List() const { return fWindow->List(); }
	int32 Destroyed() const { return fDestroyed; }

	// One batch from this thread, which must hold the window's lock.
	void AddBatch(const std::vector<rgb_color>& colors, bool close = true)
	{
		fWindow->Lock();
		List()->DisableForAdd(true);
		for (const rgb_color& color : colors)
			List()->AddItem(new CountedItem(color, &fDestroyed));
		if (close)
			List()->DisableForAdd(false);
		fWindow->Unlock();
		qb::testing::WaitForIdle(fWindow);
	}

	void CloseBatch()
	{
		fWindow->Lock();
		List()->DisableForAdd(false);
		fWindow->Unlock();
		qb::testing::WaitForIdle(fWindow);
	}

	// A point of the row at the display offset, in window coordinates.
	BPoint RowPoint(int32 row, float x) const
	{
		fWindow->Lock();
		BPoint where = fWindow->ConvertFromScreen(
			List()->ConvertToScreen(BPoint(x, float(row * fRowHeight + fRowHeight / 2))));
		fWindow->Unlock();
		return where;
	}

	rgb_color RowColor(int32 row, float x = 40) const
	{
		BPoint where = RowPoint(row, x);
		return qb::testing::PixelAt(fWindow, int32(where.x), int32(where.y));
	}

	bool RowMarked(int32 row) const { return RowColor(row, 2) == kBlack; }

	void Click(int32 row)
	{
		qb::testing::MouseDown(fWindow, RowPoint(row, 40));
		qb::testing::MouseUp(fWindow, RowPoint(row, 40));
		qb::testing::WaitForIdle(fWindow);
	}

	void Key(char key)
	{
		const char bytes[] = {key, 0};
		qb::testing::KeyDown(fWindow, bytes);
		qb::testing::WaitForIdle(fWindow);
	}

	// As the close button; the window deletes its views, and the list its items.
	bool CloseAndWaitForDestroyed(int32 expected)
	{
		qb::testing::RequestClose(fWindow);
		for (int i = 0; i < 500 && fDestroyed != expected; i++)
			snooze(10000);
		return fDestroyed == expected;
	}

private:
	SwatchWindow* fWindow;
	int32 fRowHeight;
	int32 fDestroyed;
};

void TestQueuedItemsShowOnlyOnceTheBatchCloses()
{
	Fixture fixture(4);
	fixture.AddBatch({kRed, kGreen}, false);
	CHECK(fixture.RowColor(0) == make_color(255, 255, 255));
	fixture.CloseBatch();
	CHECK(fixture.RowColor(0) == kGreen);
	CHECK(fixture.RowColor(1) == kRed);
	CHECK(fixture.CloseAndWaitForDestroyed(2));
}

// Newest on top; a full list destroys its oldest items, and a batch larger
// than the list keeps only its newest.
void TestBatchesKeepTheNewestItems()
{
	const rgb_color white = make_color(255, 255, 255);
	struct Step {
		std::vector<rgb_color> batch;
		std::vector<rgb_color> rows;  // top down, then the empty row below
		int32 destroyed;
	};
	const Step steps[] = {
		{{kRed, kGreen}, {kGreen, kRed, white}, 0},
		{{kBlue}, {kBlue, kGreen, kRed, white}, 0},
		{{kYellow, kCyan, kMagenta}, {kMagenta, kCyan, kYellow, kBlue}, 2},
		{{kRed, kGreen, kBlue, kYellow, kCyan, kGrey}, {kGrey, kCyan, kYellow, kBlue}, 8},
	};
	Fixture fixture(4);
	for (const Step& step : steps) {
		fixture.AddBatch(step.batch);
		for (size_t row = 0; row < step.rows.size(); row++)
			CHECK(fixture.RowColor(int32(row)) == step.rows[row]);
		CHECK(fixture.Destroyed() == step.destroyed);
	}
	CHECK(fixture.CloseAndWaitForDestroyed(12));
}

// A click selects a row, the arrow keys move the selection, and a batch moves
// the selected item down with its row.
void TestSelectionFollowsClicksKeysAndItsItem()
{
	Fixture fixture(6);
	fixture.AddBatch({kRed, kGreen, kBlue, kYellow});
	fixture.Click(1);
	CHECK(fixture.RowMarked(1) && !fixture.RowMarked(0));
	fixture.Key(B_DOWN_ARROW);
	CHECK(fixture.RowMarked(2) && !fixture.RowMarked(1));
	fixture.Key(B_UP_ARROW);
	fixture.Key(B_UP_ARROW);
	fixture.Key(B_UP_ARROW);
	CHECK(fixture.RowMarked(0) && !fixture.RowMarked(1));
	fixture.AddBatch({kCyan});
	CHECK(fixture.RowMarked(1) && !fixture.RowMarked(0));
	CHECK(fixture.RowColor(1) == kYellow);
	CHECK(fixture.CloseAndWaitForDestroyed(5));
}

// The window's own 'more' message adds three swatches, the last on top.
void TestMoreAddsABatchOfThree()
{
	Fixture fixture(4);
	fixture.AddBatch({kRed, kGreen});
	fixture.Window()->PostMessage(SwatchWindow::kAddMore);
	qb::testing::WaitForIdle(fixture.Window());
	CHECK(fixture.Destroyed() == 1);
	CHECK(fixture.RowColor(0) == make_color(214, 46, 169));
	CHECK(fixture.RowColor(3) == kGreen);
	CHECK(fixture.CloseAndWaitForDestroyed(2));
}

}  // namespace

int main()
{
	BApplication application("application/x-vnd.Quellbrook-swatches-test");
	qb::testing::UseHeadlessDisplay();
	TestQueuedItemsShowOnlyOnceTheBatchCloses();
	TestBatchesKeepTheNewestItems();
	TestSelectionFollowsClicksKeysAndItsItem();
	TestMoreAddsABatchOfThree();
	return CheckResult("swatch");
}
