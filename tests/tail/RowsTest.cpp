// SPDX-License-Identifier: MIT
// What rows show and what the keys do with them: several sources merged in
// the order their lines came, with a column naming each; the lines' colours;
// the fixed-width font; Home and End; Ctrl+Q and Ctrl+W; the selected line as
// the primary selection, pasted with the middle button.
#include "TailTestSupport.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <Clipboard.h>
#include <InterfaceDefs.h>
#include <Messenger.h>

#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

using tailtest::Viewer;

// Drives a real viewer window and checks what it shows: texts, title, fonts, selection, clipboard
// and the colours of single pixels. A test feeds lines to a Viewer, by source number where there
// are several, lets a frame pass, and then reads the result. Rows run from the newest at the top
// to the oldest. The window's own state is read with the window locked, and values needed later
// are copied out before it is unlocked. Keys and mouse clicks are sent as input, and the tests
// wait for their effect where it comes later.
typedef std::vector<std::string> Texts;

// The capacity of 100 is more than these tests feed, so no row is dropped for want of room.
tail::ViewerSettings Settings(const std::vector<std::string>& sources, bool colours = true)
{
	tail::ViewerSettings settings;
	settings.sources = sources;
	settings.capacity = 100;
	settings.colours = colours;
	return settings;
}

// from and to are distances from the row's left edge, with to left out. Only exact matches count,
// so the blended edges of letters do not.
int32 CountPixels(Viewer& viewer, int32 row, rgb_color colour, float from, float to)
{
	const BPoint origin = viewer.RowOrigin(row);
	int32 count = 0;
	for (int32 y = 0; y < viewer.RowHeight(); y++) {
		for (int32 x = int32(from); x < int32(to); x++) {
			count += qb::testing::PixelAt(viewer.Window(), int32(origin.x) + x,
				int32(origin.y) + y) == colour ? 1 : 0;
		}
	}
	return count;
}

TEST(TailSources, AreMergedInTheOrderTheirLinesCameEachNamedInItsColumn)
{
	Viewer viewer(Settings({"logs/a.log", "b.log"}));
	viewer.Feed({"a1"}, 0);
	viewer.Feed({"b1", "b2"}, 1);
	viewer.Feed({"a2"}, 0);
	viewer.Frame(tail::kTitleInterval);
	// Within one feed the later line is also the newer, so "b2" stands above "b1".
	EXPECT_EQ(viewer.Texts(), (Texts{"a2", "b2", "b1", "a1"}));
	EXPECT_EQ(viewer.Title(), "a.log (2), b.log (2) - 4 lines, 16/s");

	viewer.Window()->Lock();
	const tail::RowLook& look = viewer.Window()->Look();
	ASSERT_TRUE(look.ShowsSources());
	EXPECT_EQ(look.Source(0).name, "a.log");
	// Copied under the lock because the pixels are counted after it is released.
	const rgb_color tints[] = {look.Source(0).tint, look.Source(1).tint};
	const float left = look.SourceLeft();
	const float right = look.SourceLeft() + look.SourceWidth();
	EXPECT_GT(look.TextLeft(), right);
	viewer.Window()->Unlock();
	ASSERT_NE(tints[0], tints[1]);
	// The source of each row from the top: a2, b2, b1, a1.
	const int sources[] = {0, 1, 1, 0};
	for (int32 row = 0; row < 4; row++) {
		SCOPED_TRACE(row);
		const int32 own = CountPixels(viewer, row, tints[sources[row]], left, right);
		// More than a stripe four pixels wide down the whole row would give; the other source's
		// tint must not appear in the column at all.
		EXPECT_GT(own, 4 * viewer.RowHeight());
		EXPECT_EQ(CountPixels(viewer, row, tints[1 - sources[row]], left, right), 0);
	}

	// The filter is one for all of them.
	viewer.Filter("1$");
	EXPECT_EQ(viewer.Texts(), (Texts{"b1", "a1"}));
}

TEST(TailSources, SharingAFileNameAreNamedByTheirPaths)
{
	Viewer viewer(Settings({"/var/log/a/app.log", "/var/log/b/app.log", "-"}));
	// The title has room for the whole of them.
	EXPECT_EQ(viewer.Title(),
		"/var/log/a/app.log (0), /var/log/b/app.log (0), stdin (0) - 0 lines, 0/s");
	qbtest::ScopedLock lock(viewer.Window());
	const tail::RowLook& look = viewer.Window()->Look();
	EXPECT_EQ(look.Source(2).name, "stdin");
	// Too wide for the column: cut at the start, where they do not differ.
	for (size_t i = 0; i < 2; i++) {
		const std::string& name = look.Source(i).name;
		const std::string end = std::string(i == 0 ? "a" : "b") + "/app.log";
		// The ellipsis is one character but three bytes in UTF-8, hence the 3.
		EXPECT_EQ(name.compare(0, 3, "\xe2\x80\xa6"), 0) << name;
		// Compares the end of the name, "a/app.log" or "b/app.log", because the folder that tells
		// the two apart must survive the cut.
		EXPECT_EQ(name.compare(name.size() - end.size(), end.size(), end), 0) << name;
	}
}

TEST(TailRows, DrawTheLinesColoursUnlessTheyAreOff)
{
	const rgb_color red = {0xcc, 0x00, 0x00, 255};
	const rgb_color blueBack = {0x34, 0x65, 0xa4, 255};
	const std::string line = "\x1b[01;31mERROR\x1b[0m plain \x1b[44m  \x1b[0m";
	for (bool colours : {true, false}) {
		SCOPED_TRACE(colours);
		Viewer viewer(Settings({"test"}, colours));
		viewer.Feed({line});
		viewer.Frame();
		// The escapes are gone from the text whether colours are drawn or not; the three spaces at
		// the end are one after "plain" and the two on blue.
		EXPECT_EQ(viewer.Texts(), (Texts{"ERROR plain   "}));
		viewer.Window()->Lock();
		const float text = viewer.Window()->Look().TextLeft();
		viewer.Window()->Unlock();
		// Red is the ink of letters, of which only fully covered pixels match, so its threshold is
		// low. Blue fills the background of two spaces and must give a solid area.
		const int32 reds = CountPixels(viewer, 0, red, text, text + 60);
		const int32 blues = CountPixels(viewer, 0, blueBack, text, text + 200);
		if (colours) {
			EXPECT_GT(reds, 20);
			EXPECT_GT(blues, 4 * viewer.RowHeight());
		} else {
			EXPECT_EQ(reds, 0);
			EXPECT_EQ(blues, 0);
		}
	}
}

// The clock of a second is worked out once: times in the same second, the
// next one, and back to an earlier one each read as the local clock does.
TEST(TailRows, ShowTheirTimeAsTheLocalClockReads)
{
	const bigtime_t second = 1000000;
	const bigtime_t base = bigtime_t(1798765432) * second;
	// Microseconds. 7 and 999999 share a second and must read .000 and .999, cut rather than
	// rounded. Then come the next second, the first one again, 3600 seconds later, a day earlier,
	// and the first once more.
	const bigtime_t times[] = {base + 7, base + 999999, base + second + 42000, base + 120,
		base + 3600 * second + 5000, base - 86400 * second + 999000, base + 1000};
	for (bigtime_t when : times) {
		SCOPED_TRACE(when);
		char shown[16];
		tail::TailItem::FormatTime(when, shown);
		const time_t seconds = time_t(when / second);
		struct tm local;
		localtime_r(&seconds, &local);
		char expected[32];
		strftime(expected, sizeof(expected), "%H:%M:%S", &local);
		// The time takes 8 characters, so the milliseconds start on its terminating zero: 42000
		// microseconds past a second read ".042".
		snprintf(expected + 8, sizeof(expected) - 8, ".%03d", int(when % second / 1000));
		EXPECT_STREQ(shown, expected);
	}
}

TEST(TailRows, DrawInAFixedWidthFontByDefaultOrTheOneAsked)
{
	struct Case {
		const char* family;
		float size;
		const char* expected;
		int32 leastRowHeight;
	};
	const Case cases[] = {
		{"", 11, "DejaVu Sans Mono", 16},
		{"DejaVu Sans", 11, "DejaVu Sans", 16},
		{"", 20, "DejaVu Sans Mono", 26},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.family) + " " + std::to_string(test.size));
		tail::ViewerSettings settings = Settings({"test"});
		settings.fontFamily = test.family;
		settings.textSize = test.size;
		Viewer viewer(settings);
		viewer.Feed({"iiii", "mmmm"});
		viewer.Frame();
		// A lower bound, since the exact height depends on the font's own measures; the larger
		// size must still make taller rows.
		EXPECT_GE(viewer.RowHeight(), test.leastRowHeight);
		qbtest::ScopedLock lock(viewer.Window());
		const BFont& font = viewer.Window()->Look().Font();
		font_family family;
		font.GetFamilyAndStyle(&family, NULL);
		EXPECT_STREQ(family, test.expected);
		EXPECT_EQ(font.Size(), test.size);
		// Four i's are as wide as four m's only in a fixed-width font, so the proportional DejaVu
		// Sans must fail this.
		const bool fixed = font.StringWidth("iiii") == font.StringWidth("mmmm");
		EXPECT_EQ(fixed, std::string(test.expected) == "DejaVu Sans Mono");
	}
}

TEST(TailKeys, HomeSelectsTheNewestRowAndEndTheOldest)
{
	Viewer viewer(100);
	std::vector<std::string> lines;
	for (int i = 0; i < 60; i++)
		lines.push_back("line " + std::to_string(i));
	viewer.Feed(lines);
	viewer.Frame();
	const char end[] = {char(B_END), 0};
	const char home[] = {char(B_HOME), 0};
	// Returns a copy of the text, which stays valid after the lock is released, and an empty
	// string when nothing is selected.
	auto selected = [&]() {
		qbtest::ScopedLock lock(viewer.Window());
		const tail::TailItem* item = viewer.Window()->List()->Ledger()->selected;
		return item != nullptr ? item->Text() : std::string();
	};
	viewer.Key(end);
	EXPECT_EQ(selected(), "line 0");
	{
		// Brought into sight, and so the list holds.
		qbtest::ScopedLock lock(viewer.Window());
		EXPECT_TRUE(viewer.Window()->List()->ScrolledAway());
	}
	// Back at the top, the list is no longer held, as the last check confirms.
	viewer.Key(home);
	EXPECT_EQ(selected(), "line 59");
	qbtest::ScopedLock lock(viewer.Window());
	EXPECT_FALSE(viewer.Window()->IsHeld());
}

TEST(TailKeys, ControlQAndControlWCloseTheWindowAndEndTheProgram)
{
	for (char key : {'q', 'w'}) {
		SCOPED_TRACE(key);
		Viewer viewer(10);
		// Taken while the window exists. Afterwards the messenger can tell that the window has
		// gone without touching the window itself.
		BMessenger window(viewer.Window());
		// Control characters count from 1 at 'a', so 'q' gives 17 and 'w' gives 23.
		const char control[] = {char(key - 'a' + 1), 0};
		qb::testing::KeyDown(viewer.Window(), control, B_CONTROL_KEY);
		EXPECT_TRUE(qbtest::WaitFor([&] { return !window.IsValid(); }));
	}
}

std::string ClipboardText()
{
	std::string text;
	if (!be_clipboard->Lock())
		return text;
	const void* data = NULL;
	ssize_t size = 0;
	// The data belongs to the clipboard's message, so it is copied before unlocking, by size
	// because no terminating zero is promised.
	if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
		text.assign(static_cast<const char*>(data), size_t(size));
	be_clipboard->Unlock();
	return text;
}

// Ctrl+C copies a field's selected text, and the selected line where none of
// the field's text is selected.
TEST(TailKeys, ControlCInAFieldCopiesItsSelectionOrElseTheSelectedLine)
{
	setenv("QB_DISPLAY", "headless", 1);
	Viewer viewer(100);
	viewer.Feed({"older", "the newest"});
	viewer.Frame();
	const char down[] = {char(B_DOWN_ARROW), 0};
	// With nothing selected yet, the first Down selects the top row, the newest.
	viewer.Key(down);
	const char controlL[] = {0x0c, 0};
	const char controlC[] = {0x03, 0};
	const char controlA[] = {0x01, 0};
	// Moves to a field with no text, so the copy that follows falls back to the selected line.
	viewer.Key(controlL, B_CONTROL_KEY);
	viewer.Key(controlC, B_CONTROL_KEY);
	EXPECT_EQ(ClipboardText(), "the newest");
	viewer.Key("x");
	// Typing "x" selects nothing; Ctrl+A does, and the same Ctrl+C then copies the field's text
	// instead of the line.
	viewer.Key(controlA, B_CONTROL_KEY);
	viewer.Key(controlC, B_CONTROL_KEY);
	EXPECT_EQ(ClipboardText(), "x");
}

// Selecting a row makes its line (without escapes) the primary selection:
// the middle button pastes it, here into the filter field, which then filters.
TEST(TailKeys, TheSelectedLineIsWhatTheMiddleButtonPastes)
{
	Viewer viewer(100);
	viewer.Feed({"first", "\x1b[32mthe second\x1b[0m line", "third"});
	viewer.Frame();
	// Row 1 is the middle of three, the line with the escapes.
	const BPoint row = viewer.RowOrigin(1);
	qb::testing::MouseDown(viewer.Window(), BPoint(row.x + 300, row.y + 4));
	qb::testing::MouseUp(viewer.Window(), BPoint(row.x + 300, row.y + 4));
	viewer.Idle();

	viewer.Window()->Lock();
	// The field's bounds are in its own coordinates and the click is given in the window's, so
	// they go by way of the screen and the window's origin is subtracted.
	BRect field = viewer.Window()->FilterField()->TextView()->Bounds();
	viewer.Window()->FilterField()->TextView()->ConvertToScreen(&field);
	BPoint windowOrigin = viewer.Window()->ConvertToScreen(BPoint(0, 0));
	viewer.Window()->Unlock();
	const BPoint middle(field.left - windowOrigin.x + 10, (field.top + field.bottom) / 2
		- windowOrigin.y);
	qb::testing::MouseDown(viewer.Window(), middle, B_TERTIARY_MOUSE_BUTTON);
	qb::testing::MouseUp(viewer.Window(), middle);
	viewer.Idle();
	// The pasted text changes the filter, and the rows must be filled again before they can be
	// compared.
	viewer.WaitForRefill();
	{
		qbtest::ScopedLock lock(viewer.Window());
		EXPECT_STREQ(viewer.Window()->FilterField()->Text(), "the second line");
	}
	EXPECT_EQ(viewer.Texts(), (Texts{"the second line"}));
}

}  // namespace
