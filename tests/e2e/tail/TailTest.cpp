// SPDX-License-Identifier: MIT
// The line viewer as a person uses it, on its own Xvfb: it follows a file
// while it is written, copies the selected line to the CLIPBOARD selection
// (read back here by an X client of the test's own), and draws CJK text with
// real glyphs.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

// Generous: the machines are shared and the suite also runs under sanitizers.
const int kWaitMs = 20000;
// Where the list's rows start in the window, and their height and the x of
// their text.
const int kListLeft = 1;
const int kListTop = 29;
const int kRowHeight = 16;
const int kTextLeft = kListLeft + 92;
const uint32_t kErrorTint = 0xffd6d6;
const uint32_t kPlain = 0xffffff;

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
	bool answered = WaitUntil([&] {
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
	}, kWaitMs);
	(void)answered;
	XDestroyWindow(display, window);
	XCloseDisplay(display);
	return text;
}

class TailTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (FindInPath("Xvfb").empty())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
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
		ChildProcess::Environment environment;
		environment.set.push_back({"DISPLAY", fServer.DisplayName()});
		environment.unset = {"QB_DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
		ASSERT_TRUE(fProgram.Start(QB_TAIL_PROGRAM, {fPath}, environment, false));
		fWindow = fDriver->WaitForWindow((fPath + " - *").c_str(), kWaitMs);
		ASSERT_NE(fWindow, 0u) << "no window for " << fPath;
	}

	// The colour of a row's background, right of any text it has.
	uint32_t RowColour(int row)
	{
		qb::XImageData image;
		if (!fDriver->Capture(fWindow, &image) || image.width < 800)
			return 0;
		return image.At(780, kListTop + row * kRowHeight + kRowHeight / 2) & 0xffffff;
	}

	// A row's text, as pixels.
	std::vector<uint32_t> RowText(int row)
	{
		std::vector<uint32_t> pixels;
		qb::XImageData image;
		if (!fDriver->Capture(fWindow, &image))
			return pixels;
		for (int y = kListTop + row * kRowHeight; y < kListTop + (row + 1) * kRowHeight; y++) {
			for (int x = kTextLeft; x < kTextLeft + 240; x++)
				pixels.push_back(image.At(x, y) & 0xffffff);
		}
		return pixels;
	}

	XvfbServer fServer;
	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	::Window fWindow = 0;
	std::string fDirectory;
	std::string fPath;
};

TEST_F(TailTest, LinesWrittenToAFollowedFileAppearOnTop)
{
	StartOn("the first line\n");
	ASSERT_TRUE(WaitUntil([&] { return RowColour(0) == kPlain; }, kWaitMs));

	Append(fPath, "ERROR written while watched\n");
	EXPECT_TRUE(WaitUntil([&] { return RowColour(0) == kErrorTint; }, kWaitMs))
		<< std::hex << RowColour(0);
	EXPECT_EQ(RowColour(1), kPlain);

	Append(fPath, "and a plain one\n");
	EXPECT_TRUE(WaitUntil([&] { return RowColour(1) == kErrorTint; }, kWaitMs));
	EXPECT_EQ(RowColour(0), kPlain);
}

TEST_F(TailTest, ControlCPutsTheSelectedLineOnTheClipboard)
{
	const std::string line = "copy me: \xe6\x97\xa5\xe6\x9c\xac\tand a tab";
	StartOn(line + "\nthe newest\n");
	ASSERT_TRUE(WaitUntil([&] { return RowColour(1) == kPlain; }, kWaitMs));

	fDriver->Click(fWindow, 400, kListTop + kRowHeight + kRowHeight / 2);
	ASSERT_TRUE(WaitUntil([&] { return RowColour(1) == 0xc0c0c0; }, kWaitMs));
	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+c"));
	std::string pasted;
	EXPECT_TRUE(WaitUntil([&] {
		pasted = ReadClipboard(fServer.DisplayName());
		return pasted == line;
	}, kWaitMs)) << pasted;
}

TEST_F(TailTest, CjkTextDrawsGlyphsAndNotMissingGlyphBoxes)
{
	// Private-use characters have a glyph in no font: each is drawn as a box.
	StartOn("\xee\x80\x80\xee\x80\x81\xee\x80\x82\xee\x80\x83\n"
		"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x96\x87\n");
	ASSERT_TRUE(WaitUntil([&] { return RowColour(1) == kPlain; }, kWaitMs));
	std::vector<uint32_t> cjk = RowText(0);
	std::vector<uint32_t> boxes = RowText(1);
	ASSERT_FALSE(cjk.empty());
	size_t inked = 0;
	for (uint32_t pixel : cjk)
		inked += pixel != kPlain ? 1 : 0;
	EXPECT_GT(inked, 40u);
	EXPECT_NE(cjk, boxes);
}

}  // namespace
