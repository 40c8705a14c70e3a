// SPDX-License-Identifier: MIT
// The search: its matches stand out in the rows as it is typed, it counts
// the rows that match, steps through them older or newer with the list held
// meanwhile, and goes with Escape.
#include "TailTestSupport.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <InterfaceDefs.h>

#include <string>
#include <vector>

namespace {

using tailtest::Viewer;

const rgb_color kHighlight = {255, 225, 77, 255};
const char kEnter[] = {char(B_ENTER), 0};
const char kEscape[] = {char(B_ESCAPE), 0};

std::string Status(Viewer& viewer)
{
	qbtest::ScopedLock lock(viewer.Window());
	return viewer.Window()->SearchStatus();
}

// Waits until the search has counted every row.
std::string CountedStatus(Viewer& viewer)
{
	std::string status;
	EXPECT_TRUE(qbtest::WaitFor([&] {
		status = Status(viewer);
		return status.find("\xe2\x80\xa6") == std::string::npos;
	}));
	return status;
}

void Search(Viewer& viewer, const std::string& text)
{
	viewer.Key("/");
	for (char c : text)
		viewer.Key(std::string(1, c).c_str());
}

std::string SelectedText(Viewer& viewer)
{
	qbtest::ScopedLock lock(viewer.Window());
	const tail::TailItem* selected = viewer.Window()->List()->Ledger()->selected;
	return selected != nullptr ? selected->Text() : "";
}

// How many pixels of a row, across its text, have the highlight's colour.
int HighlightedPixels(Viewer& viewer, int32 row)
{
	const BPoint origin = viewer.RowOrigin(row);
	int count = 0;
	for (int32 x = 0; x < 400; x++) {
		const rgb_color pixel = qb::testing::PixelAt(viewer.Window(), int32(origin.x) + x,
			int32(origin.y) + 2);
		count += pixel == kHighlight ? 1 : 0;
	}
	return count;
}

TEST(TailSearch, HighlightsEveryMatchInTheRowsAsItIsTyped)
{
	Viewer viewer(100);
	viewer.Feed({"one fish", "two fish", "red fish fish", "blue"});
	viewer.Frame();
	Search(viewer, "fish");
	EXPECT_EQ(CountedStatus(viewer), "3 found");
	// The rows from the top: blue, red fish fish, two fish, one fish.
	EXPECT_EQ(HighlightedPixels(viewer, 0), 0);
	// A match's edges fall between pixels where the font puts them.
	const int once = HighlightedPixels(viewer, 2);
	EXPECT_GT(once, 10);
	EXPECT_NEAR(HighlightedPixels(viewer, 3), once, 1);
	EXPECT_NEAR(HighlightedPixels(viewer, 1), 2 * once, 2);

	viewer.Key("y");
	EXPECT_EQ(CountedStatus(viewer), "not found");
	EXPECT_EQ(HighlightedPixels(viewer, 1), 0);
	viewer.Key(std::string(1, char(B_BACKSPACE)).c_str());
	viewer.Key("(");
	EXPECT_EQ(Status(viewer), "invalid");
}

// The text of a match blends into the highlight beneath it: no pixel of the
// match lies between the text and the row's white instead.
TEST(TailSearch, TheMatchedTextBlendsIntoItsHighlight)
{
	Viewer viewer(100);
	viewer.Feed({"one fishy wish"});
	viewer.Frame();
	Search(viewer, "fishy wish");
	EXPECT_EQ(CountedStatus(viewer), "1 found");
	const BPoint origin = viewer.RowOrigin(0);
	int32 first = -1;
	int32 last = -1;
	for (int32 x = 0; x < 400; x++) {
		const int32 at = int32(origin.x) + x;
		if (qb::testing::PixelAt(viewer.Window(), at, int32(origin.y) + 2) == kHighlight) {
			first = first < 0 ? at : first;
			last = at;
		}
	}
	ASSERT_GT(last - first, 20);
	int inked = 0;
	for (int32 y = int32(origin.y); y < int32(origin.y) + viewer.RowHeight(); y++) {
		for (int32 x = first; x <= last; x++) {
			const rgb_color pixel = qb::testing::PixelAt(viewer.Window(), x, y);
			// Between the highlight and black, blue never passes the highlight's.
			EXPECT_LE(pixel.blue, kHighlight.blue) << x << ", " << y;
			inked += pixel != kHighlight ? 1 : 0;
		}
	}
	EXPECT_GT(inked, 30);
}

TEST(TailSearch, StepsThroughTheMatchesHoldingTheListMeanwhile)
{
	Viewer viewer(100);
	std::vector<std::string> lines;
	for (int i = 0; i < 8; i++)
		lines.push_back((i % 3 == 0 ? "match " : "other ") + std::to_string(i));
	viewer.Feed(lines);
	viewer.Frame();
	Search(viewer, "^match");
	EXPECT_EQ(CountedStatus(viewer), "3 found");

	struct Step {
		uint32 modifiers;
		const char* selected;
		const char* status;
	};
	// Enter goes older, Shift+Enter newer; both go round at the ends.
	const Step steps[] = {
		{0, "match 6", "1 of 3"},
		{0, "match 3", "2 of 3"},
		{0, "match 0", "3 of 3"},
		{0, "match 6", "1 of 3"},
		{B_SHIFT_KEY, "match 0", "3 of 3"},
		{B_SHIFT_KEY, "match 3", "2 of 3"},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.selected);
		viewer.Key(kEnter, step.modifiers);
		EXPECT_EQ(SelectedText(viewer), step.selected);
		EXPECT_EQ(Status(viewer), step.status);
	}

	// New lines wait, as when paused, and the Pause box and the title say so.
	viewer.Feed({"match 8", "other 9"});
	viewer.Frame(tail::kTitleInterval);
	EXPECT_EQ(viewer.Texts().size(), 8u);
	EXPECT_NE(viewer.Title().find("paused, 2 waiting"), std::string::npos) << viewer.Title();
	{
		qbtest::ScopedLock lock(viewer.Window());
		EXPECT_EQ(viewer.Window()->PauseBox()->Value(), 1);
	}

	// Escape closes the search and lets them in.
	viewer.Key(kEscape);
	viewer.Frame(tail::kTitleInterval);
	EXPECT_EQ(viewer.Texts().size(), 10u);
	EXPECT_EQ(viewer.Title().find("paused"), std::string::npos) << viewer.Title();
	qbtest::ScopedLock lock(viewer.Window());
	EXPECT_EQ(viewer.Window()->PauseBox()->Value(), 0);
	EXPECT_TRUE(viewer.Window()->List()->IsFocus());
	EXPECT_TRUE(viewer.Window()->SearchField()->IsHidden());
}

// A pause the user made outlasts the search; the Pause box ends both.
TEST(TailSearch, LeavesAPauseOfTheUsersAndEndsWithIt)
{
	Viewer viewer(100);
	viewer.Feed({"a match", "b"});
	viewer.Frame();
	viewer.Key("p");
	Search(viewer, "match");
	viewer.Key(kEnter);
	viewer.Key(kEscape);
	{
		qbtest::ScopedLock lock(viewer.Window());
		EXPECT_TRUE(viewer.Window()->IsHeld());
		EXPECT_EQ(viewer.Window()->PauseBox()->Value(), 1);
	}
	Search(viewer, "match");
	viewer.Key(kEnter);
	// P toggles the hold off, search's and user's alike.
	viewer.Window()->Lock();
	viewer.Window()->List()->MakeFocus(true);
	viewer.Window()->Unlock();
	viewer.Key("p");
	qbtest::ScopedLock lock(viewer.Window());
	EXPECT_FALSE(viewer.Window()->IsHeld());
}

// The count goes through the rows in slices of the window's time, and keeps
// up with rows that come while it does.
TEST(TailSearch, CountsEveryRowKeptHoweverMany)
{
	const int32 capacity = 60000;
	Viewer viewer(capacity);
	std::vector<std::string> lines;
	for (int i = 0; i < capacity; i++)
		lines.push_back((i % 7 == 0 ? "seven " : "row ") + std::to_string(i));
	viewer.Feed(lines);
	viewer.Frame();
	Search(viewer, "seven");
	viewer.Feed({"seven more"});
	viewer.Frame();
	EXPECT_EQ(CountedStatus(viewer), std::to_string((capacity - 1) / 7 + 1) + " found");
	viewer.Key(kEnter);
	EXPECT_EQ(SelectedText(viewer), "seven more");
	// The oldest row went for the newest: 0 was a match.
	EXPECT_EQ(Status(viewer), "1 of " + std::to_string((capacity - 1) / 7 + 1));
}

}  // namespace
