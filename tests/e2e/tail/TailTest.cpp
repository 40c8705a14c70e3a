// SPDX-License-Identifier: MIT
// The line viewer as a person uses it, on its own Xvfb: it follows a file
// while it is written, copies the selected line to the CLIPBOARD selection
// (read back here by an X client of the test's own), draws CJK text with
// real glyphs, and takes its shortcuts whatever keyboard layout is active.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"
#include "XServerTest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

// Where the list's rows start in the window, and their height and the x of
// their text.
const int kListLeft = 1;
const int kListTop = 29;
const int kRowHeight = 16;
const int kTextLeft = kListLeft + 92;
const uint32_t kErrorTint = 0xffd6d6;
const uint32_t kPlain = 0xffffff;
const uint32_t kSelected = 0xc0c0c0;

void Append(const std::string& path, const std::string& text, const char* mode = "a")
{
	FILE* file = fopen(path.c_str(), mode);
	ASSERT_NE(file, nullptr);
	fputs(text.c_str(), file);
	fclose(file);
}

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

// One capture of the window: every row is read from the same picture, so
// what a test waits for and what it then checks are the same frame.
struct Shown {
	qb::XImageData image;

	// The colour of a row's background, right of any text it has; 0 when the
	// capture failed.
	uint32_t RowColour(int row) const
	{
		if (image.width < 800)
			return 0;
		return image.At(780, kListTop + row * kRowHeight + kRowHeight / 2) & 0xffffff;
	}

	// A row's text, as pixels.
	std::vector<uint32_t> RowText(int row) const
	{
		std::vector<uint32_t> pixels;
		if (image.width < kTextLeft + 240)
			return pixels;
		for (int y = kListTop + row * kRowHeight; y < kListTop + (row + 1) * kRowHeight; y++) {
			for (int x = kTextLeft; x < kTextLeft + 240; x++)
				pixels.push_back(image.At(x, y) & 0xffffff);
		}
		return pixels;
	}

	// How many pixels of a row's text differ from its background.
	size_t Inked(int row) const
	{
		const uint32_t background = RowColour(row);
		size_t inked = 0;
		for (uint32_t pixel : RowText(row))
			inked += pixel != background ? 1 : 0;
		return inked;
	}

	// The row shows a line: text on the background given.
	bool ShowsLine(int row, uint32_t background) const
	{
		return RowColour(row) == background && Inked(row) > 0;
	}
};

class TailTest : public XServerTest {
protected:
	void SetUp() override
	{
		XServerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		std::string pattern = ::testing::TempDir() + "quellbrook-tail-e2e-XXXXXX";
		ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
		fDirectory = pattern;
		fPath = fDirectory + "/watched.log";
		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
	}

	void TearDown() override
	{
		fDriver.reset();
		fProgram.Stop();
		if (!fDirectory.empty()) {
			unlink(fPath.c_str());
			rmdir(fDirectory.c_str());
		}
	}

	void StartOn(const std::string& contents)
	{
		Append(fPath, contents, "w");
		ASSERT_TRUE(fProgram.Start(QB_TAIL_PROGRAM, {fPath}, fServer.ClientEnvironment(), false));
		fWindow = fDriver->WaitForWindow((fPath + " - *").c_str(), kPatienceMs);
		ASSERT_NE(fWindow, 0u) << "no window for " << fPath;
	}

	Shown Capture()
	{
		Shown shown;
		if (!fDriver->Capture(fWindow, &shown.image))
			shown.image = qb::XImageData();
		return shown;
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
				<< std::dec << ", " << shown.Inked(row) << " pixels of text; ";
		}
		return text.str();
	}

	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	::Window fWindow = 0;
	std::string fDirectory;
	std::string fPath;
};

TEST_F(TailTest, LinesWrittenToAFollowedFileAppearOnTop)
{
	StartOn("the first line\n");
	Shown shown;
	ASSERT_TRUE(WaitForShown([](const Shown& s) { return s.ShowsLine(0, kPlain); }, &shown))
		<< Describe(shown);

	Append(fPath, "ERROR written while watched\n");
	EXPECT_TRUE(WaitForShown([](const Shown& s) {
		return s.ShowsLine(0, kErrorTint) && s.ShowsLine(1, kPlain);
	}, &shown)) << Describe(shown);

	Append(fPath, "and a plain one\n");
	EXPECT_TRUE(WaitForShown([](const Shown& s) {
		return s.ShowsLine(0, kPlain) && s.ShowsLine(1, kErrorTint);
	}, &shown)) << Describe(shown);
}

TEST_F(TailTest, ControlCPutsTheSelectedLineOnTheClipboard)
{
	const std::string line = "copy me: \xe6\x97\xa5\xe6\x9c\xac\tand a tab";
	StartOn(line + "\nthe newest\n");
	// Both lines are in before the click picks the older one.
	Shown shown;
	ASSERT_TRUE(WaitForShown([](const Shown& s) {
		return s.ShowsLine(0, kPlain) && s.ShowsLine(1, kPlain);
	}, &shown)) << Describe(shown);

	fDriver->Click(fWindow, 400, kListTop + kRowHeight + kRowHeight / 2);
	ASSERT_TRUE(WaitForShown([](const Shown& s) { return s.ShowsLine(1, kSelected); }, &shown))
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
		return s.ShowsLine(1, kPlain) && s.Inked(0) > 40 && s.RowText(0) != s.RowText(1);
	}, &shown);
	const std::vector<uint32_t> cjk = shown.RowText(0);
	const std::vector<uint32_t> boxes = shown.RowText(1);
	ASSERT_FALSE(cjk.empty());
	EXPECT_TRUE(shown.ShowsLine(1, kPlain)) << Describe(shown);
	EXPECT_GT(shown.Inked(0), 40u);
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
	ASSERT_TRUE(WaitForShown([](const Shown& s) { return s.ShowsLine(3, kPlain); }, &shown))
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
