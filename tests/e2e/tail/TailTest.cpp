// SPDX-License-Identifier: MIT
// The line viewer as a person uses it, on its own Xvfb: it follows a file
// while it is written, copies the selected line to the CLIPBOARD selection
// (read back here by an X client of the test's own), draws CJK text with
// real glyphs, and takes its shortcuts whatever keyboard layout is active.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "ViewerProgramTest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

// The text of the CLIPBOARD selection as UTF8_STRING, asked for as any client
// would; empty when nobody owns it or no answer came.
std::string ReadClipboard(const std::string& displayName)
{
	Display* display = XOpenDisplay(displayName.c_str());
	if (display == nullptr)
		return "";
	::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
	Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
	Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
	Atom property = XInternAtom(display, "QB_TEST_PASTE", False);
	XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
	XFlush(display);

	std::string text;
	bool answered = WaitFor([&] {
		XEvent event;
		while (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
			if (event.xselection.property == 0)
				return true;
			Atom type;
			int format;
			unsigned long items, after;
			unsigned char* data = nullptr;
			if (XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType,
					&type, &format, &items, &after, &data) == Success && data != nullptr) {
				text.assign(reinterpret_cast<char*>(data), items);
				XFree(data);
			}
			return true;
		}
		return false;
	});
	(void)answered;
	XDestroyWindow(display, window);
	XCloseDisplay(display);
	return text;
}

// A row's text, as pixels: as much as the tests' lines take.
std::vector<uint32_t> RowText(const Shown& shown, int row)
{
	return shown.RowText(row, 240);
}

// How many pixels of a row's text differ from its background.
size_t Inked(const Shown& shown, int row)
{
	const uint32_t background = shown.RowColour(row);
	size_t inked = 0;
	for (uint32_t pixel : RowText(shown, row))
		inked += pixel != background ? 1 : 0;
	return inked;
}

// The row shows a line: text on the background given.
bool ShowsLine(const Shown& shown, int row, uint32_t background)
{
	return shown.RowColour(row) == background && Inked(shown, row) > 0;
}

class TailTest : public ViewerProgramTest {
protected:
	void SetUp() override
	{
		ViewerProgramTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		fPath = Path("watched.log");
	}

	void StartOn(const std::string& contents)
	{
		Write(fPath, contents, "w");
		Start({fPath}, fPath + " - *");
	}

	// Waits until one capture shows what `holds` asks for; `shown` is left
	// with the last capture taken, for the checks and their messages.
	bool WaitForShown(const std::function<bool(const Shown&)>& holds, Shown* shown)
	{
		return WaitFor([&] {
			*shown = Capture();
			return holds(*shown);
		});
	}

	// What two rows show, for a failure's message.
	static std::string Describe(const Shown& shown)
	{
		std::ostringstream text;
		for (int row = 0; row < 2; row++) {
			text << "row " << row << ": background " << std::hex << shown.RowColour(row)
				<< std::dec << ", " << Inked(shown, row) << " pixels of text; ";
		}
		return text.str();
	}

	std::string fPath;
};

TEST_F(TailTest, LinesWrittenToAFollowedFileAppearOnTop)
{
	StartOn("the first line\n");
	Shown shown;
	ASSERT_TRUE(WaitForShown([](const Shown& s) { return ShowsLine(s, 0, kPlain); }, &shown))
		<< Describe(shown);

	Write(fPath, "ERROR written while watched\n");
	EXPECT_TRUE(WaitForShown([](const Shown& s) {
		return ShowsLine(s, 0, kErrorTint) && ShowsLine(s, 1, kPlain);
	}, &shown)) << Describe(shown);

	Write(fPath, "and a plain one\n");
	EXPECT_TRUE(WaitForShown([](const Shown& s) {
		return ShowsLine(s, 0, kPlain) && ShowsLine(s, 1, kErrorTint);
	}, &shown)) << Describe(shown);
}

TEST_F(TailTest, ControlCPutsTheSelectedLineOnTheClipboard)
{
	const std::string line = "copy me: \xe6\x97\xa5\xe6\x9c\xac\tand a tab";
	StartOn(line + "\nthe newest\n");
	// Both lines are in before the click picks the older one.
	Shown shown;
	ASSERT_TRUE(WaitForShown([](const Shown& s) {
		return ShowsLine(s, 0, kPlain) && ShowsLine(s, 1, kPlain);
	}, &shown)) << Describe(shown);

	fDriver->Click(fWindow, 400, kListTop + kRowHeight + kRowHeight / 2);
	ASSERT_TRUE(WaitForShown([](const Shown& s) { return ShowsLine(s, 1, kSelected); }, &shown))
		<< Describe(shown);
	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+c"));
	std::string pasted;
	EXPECT_TRUE(WaitFor([&] {
		pasted = ReadClipboard(fServer.DisplayName());
		return pasted == line;
	})) << pasted;
}

TEST_F(TailTest, CjkTextDrawsGlyphsAndNotMissingGlyphBoxes)
{
	// Private-use characters have a glyph in no font: each is drawn as a box.
	StartOn("\xee\x80\x80\xee\x80\x81\xee\x80\x82\xee\x80\x83\n"
		"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x96\x87\n");
	// The newest line, the CJK one, on top; the boxes below it. Both rows are
	// read from the capture that showed them both drawn.
	Shown shown;
	WaitForShown([](const Shown& s) {
		return ShowsLine(s, 1, kPlain) && Inked(s, 0) > 40 && RowText(s, 0) != RowText(s, 1);
	}, &shown);
	const std::vector<uint32_t> cjk = RowText(shown, 0);
	const std::vector<uint32_t> boxes = RowText(shown, 1);
	ASSERT_FALSE(cjk.empty());
	EXPECT_TRUE(ShowsLine(shown, 1, kPlain)) << Describe(shown);
	EXPECT_GT(Inked(shown, 0), 40u);
	EXPECT_NE(cjk, boxes);
}

// Ctrl+C and P on the keys that type them on a US keyboard, with layouts
// that type no Latin text active: alone, or as the second of two.
TEST_F(TailTest, CopyAndPauseWorkWhateverLayoutIsActive)
{
	const std::string setxkbmap = FindInPath("setxkbmap");
	if (setxkbmap.empty())
		GTEST_SKIP() << "setxkbmap is not installed";
	const std::vector<std::string> lines = {"first", "second", "third", "fourth"};
	StartOn("first\nsecond\nthird\nfourth\n");
	Shown shown;
	ASSERT_TRUE(WaitForShown([](const Shown& s) { return ShowsLine(s, 3, kPlain); }, &shown))
		<< Describe(shown);
	const int keyC = fDriver->KeycodeOf("c");
	const int keyP = fDriver->KeycodeOf("p");
	ASSERT_NE(keyC, 0);
	ASSERT_NE(keyP, 0);

	const struct {
		const char* layouts;
		int group;  // the active one
	} cases[] = {{"ru", 0}, {"gr", 0}, {"il", 0}, {"us,ru", 1}};
	int row = 0;
	for (const auto& test : cases) {
		ChildProcess layout;
		ASSERT_TRUE(layout.Start(setxkbmap, {"-layout", test.layouts},
			fServer.ClientEnvironment(), false));
		ASSERT_EQ(layout.WaitForExit(kPatienceMs), 0) << test.layouts;
		fDriver->LockGroup(test.group);

		// The newest line is on top: row r shows the line fourth from r.
		fDriver->Click(fWindow, 400, kListTop + row * kRowHeight + kRowHeight / 2);
		ASSERT_TRUE(fDriver->KeyByCode(fWindow, keyC, "Control_L"));
		const std::string copied = lines[lines.size() - 1 - row];
		std::string pasted;
		EXPECT_TRUE(WaitFor([&] {
			pasted = ReadClipboard(fServer.DisplayName());
			return pasted == copied;
		})) << test.layouts << ": " << pasted;

		ASSERT_TRUE(fDriver->KeyByCode(fWindow, keyP));
		EXPECT_TRUE(WaitFor([&] {
			return fDriver->Title(fWindow).find(", paused") != std::string::npos;
		})) << test.layouts << ": " << fDriver->Title(fWindow);
		ASSERT_TRUE(fDriver->KeyByCode(fWindow, keyP));
		EXPECT_TRUE(WaitFor([&] {
			return fDriver->Title(fWindow).find(", paused") == std::string::npos;
		})) << test.layouts << ": " << fDriver->Title(fWindow);
		row = (row + 1) % (int)lines.size();
	}
}

}  // namespace
