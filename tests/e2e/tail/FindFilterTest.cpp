// SPDX-License-Identifier: MIT
// The line viewer's search, filter, colours and sources as a person uses them,
// on its own Xvfb: keys and clicks through XTest, what shows read back from
// the server, and the selections read with xclip as any program would.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "Wait.h"
#include "XServerTest.h"
#include "XDriver.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qb::e2e;
using qbtest::kPatienceMs;
using qbtest::WaitFor;

// Where the list's rows start in the window, their height, where a row's
// background shows right of its text, and where the text of a single
// source's rows starts.
const int kListLeft = 1;
const int kListTop = 29;
const int kRowHeight = 16;
const int kProbeX = 780;
const int kTextLeft = kListLeft + 92;
const uint32_t kPlain = 0xffffff;
const uint32_t kSelected = 0xc0c0c0;
const uint32_t kHighlight = 0xffe14d;
const uint32_t kInvalidField = 0xffcdcd;
// Where the filter field's text goes.
const int kFilterX = 200;
const int kFilterY = 14;

void Write(const std::string& path, const std::string& text, const char* mode = "a")
{
	FILE* file = fopen(path.c_str(), mode);
	ASSERT_NE(file, nullptr);
	fputs(text.c_str(), file);
	fclose(file);
}

class FindFilterTest : public XServerTest {
protected:
	void SetUp() override
	{
		XServerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		std::string pattern = ::testing::TempDir() + "quellbrook-tail-find-XXXXXX";
		ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
		fDirectory = pattern;
		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
	}

	void TearDown() override
	{
		fDriver.reset();
		fProgram.Stop();
		if (!fDirectory.empty()) {
			for (const std::string& file : fFiles)
				unlink(file.c_str());
			rmdir(fDirectory.c_str());
		}
	}

	std::string File(const std::string& name, const std::string& contents)
	{
		const std::string path = fDirectory + "/" + name;
		Write(path, contents, "w");
		fFiles.push_back(path);
		return path;
	}

	// Starts the viewer and waits for its window, whose title starts so.
	void Start(const std::vector<std::string>& arguments, const std::string& title)
	{
		ASSERT_TRUE(fProgram.Start(QB_TAIL_PROGRAM, arguments, fServer.ClientEnvironment(), false));
		fWindow = fDriver->WaitForWindow((title + "*").c_str(), kPatienceMs);
		ASSERT_NE(fWindow, 0u) << "no window titled " << title;
	}

	// The filter field's background, right of what it holds.
	uint32_t FieldColour()
	{
		qb::XImageData image;
		if (!Capture(&image))
			return 0;
		return image.At(kFilterX + 100, kFilterY) & 0xffffff;
	}

	bool Capture(qb::XImageData* image) { return fDriver->Capture(fWindow, image) && image->width > kProbeX; }

	uint32_t RowColour(int row, int x = kProbeX)
	{
		qb::XImageData image;
		if (!Capture(&image))
			return 0;
		return image.At(x, kListTop + row * kRowHeight + kRowHeight / 2) & 0xffffff;
	}

	bool RowsBecome(const std::vector<uint32_t>& colours)
	{
		return WaitFor([&] {
			for (size_t row = 0; row < colours.size(); row++) {
				if (RowColour(int(row)) != colours[row])
					return false;
			}
			return true;
		});
	}

	// How many pixels of a row's text have exactly the colour.
	int PixelsOf(int row, uint32_t colour)
	{
		return CountPixels(row, [colour](uint32_t pixel) { return pixel == colour; });
	}

	// How many pixels of a row's text are dark: the text itself, whatever its
	// glyphs' edges blend with.
	int DarkPixels(int row)
	{
		return CountPixels(row, [](uint32_t pixel) {
			return (pixel >> 16 & 0xff) < 0x60 && (pixel >> 8 & 0xff) < 0x60 && (pixel & 0xff) < 0x60;
		});
	}

	template <typename Counts>
	int CountPixels(int row, Counts counts)
	{
		qb::XImageData image;
		if (!Capture(&image))
			return -1;
		int count = 0;
		for (int y = kListTop + row * kRowHeight; y < kListTop + (row + 1) * kRowHeight; y++) {
			for (int x = kTextLeft; x < kTextLeft + 400 && x < image.width; x++)
				count += counts(image.At(x, y) & 0xffffff) ? 1 : 0;
		}
		return count;
	}

	// A selection's text as another program reads it; empty without xclip.
	std::string Selection(const char* which)
	{
		const std::string xclip = FindInPath("xclip");
		if (xclip.empty())
			return "";
		ChildProcess reader;
		if (!reader.Start(xclip, {"-o", "-selection", which}, fServer.ClientEnvironment(), true))
			return "";
		reader.WaitForExit(kPatienceMs);
		return reader.Output();
	}

	bool SelectionBecomes(const char* which, const std::string& text)
	{
		std::string last;
		const bool became = WaitFor([&] {
			last = Selection(which);
			return last == text;
		});
		EXPECT_TRUE(became) << which << " is '" << last << "'";
		return became;
	}

	void Type(const std::string& text)
	{
		for (char c : text) {
			const std::string name = c == ' ' ? std::string("space") : std::string(1, c);
			ASSERT_TRUE(fDriver->Key(fWindow, name.c_str())) << name;
		}
	}

	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	::Window fWindow = 0;
	std::string fDirectory;
	std::vector<std::string> fFiles;
};

TEST_F(FindFilterTest, SearchHighlightsMatchesAndStepsThroughThem)
{
	const std::string path = File("fish.log", "one fish\nblue\ntwo fish\nred\n");
	Start({path}, path + " - 4 lines");
	ASSERT_TRUE(RowsBecome({kPlain, kPlain, kPlain, kPlain}));

	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+f"));
	Type("fish");
	// Rows from the top: red, two fish, blue, one fish.
	EXPECT_TRUE(WaitFor([&] { return PixelsOf(1, kHighlight) > 20 && PixelsOf(3, kHighlight) > 20; }));
	EXPECT_EQ(PixelsOf(0, kHighlight), 0);
	EXPECT_EQ(PixelsOf(2, kHighlight), 0);

	// Enter, then F3: the next older match each time; Shift+F3 back.
	ASSERT_TRUE(fDriver->Key(fWindow, "Return"));
	EXPECT_TRUE(RowsBecome({kPlain, kSelected, kPlain, kPlain}));
	EXPECT_TRUE(WaitFor([&] { return fDriver->WindowExists((path + " - 4 lines, 0/s, paused*").c_str()); }));
	ASSERT_TRUE(fDriver->Key(fWindow, "F3"));
	EXPECT_TRUE(RowsBecome({kPlain, kPlain, kPlain, kSelected}));
	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+c"));
	SelectionBecomes("clipboard", "one fish");
	ASSERT_TRUE(fDriver->Key(fWindow, "Shift_L+F3"));
	EXPECT_TRUE(RowsBecome({kPlain, kSelected, kPlain, kPlain}));
	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+c"));
	SelectionBecomes("clipboard", "two fish");

	// Escape: the search goes, and the list follows again.
	ASSERT_TRUE(fDriver->Key(fWindow, "Escape"));
	EXPECT_TRUE(WaitFor([&] { return PixelsOf(3, kHighlight) == 0; }));
	Write(path, "new fish\n");
	EXPECT_TRUE(WaitFor([&] { return fDriver->WindowExists((path + " - 5 lines, *").c_str()); }));
	EXPECT_TRUE(RowsBecome({kPlain, kPlain, kSelected}));
}

TEST_F(FindFilterTest, TypedFilterHidesRowsAWrongOneKeepsItAndClearingRestoresThem)
{
	const std::string path = File("mixed.log", "alpha\nERROR beta\ngamma\nERROR delta\n");
	Start({path}, path + " - 4 lines");
	const uint32_t error = 0xffd6d6;
	ASSERT_TRUE(RowsBecome({error, kPlain, error, kPlain}));

	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+l"));
	// alpha, beta, gamma and delta all have an a; only gamma has "am".
	Type("am");
	EXPECT_TRUE(WaitFor([&] {
		return DarkPixels(0) > 20 && DarkPixels(1) == 0;
	}));
	EXPECT_EQ(RowColour(0), kPlain);

	// "am[" does not compile: the field says so, and the list stays as "am"
	// has it (the field is marked where the key's change is handled).
	ASSERT_TRUE(fDriver->Key(fWindow, "bracketleft"));
	EXPECT_TRUE(WaitFor([&] { return FieldColour() == kInvalidField; }))
		<< std::hex << FieldColour();
	EXPECT_GT(DarkPixels(0), 20);
	EXPECT_EQ(DarkPixels(1), 0);

	for (int i = 0; i < 3; i++)
		ASSERT_TRUE(fDriver->Key(fWindow, "BackSpace"));
	EXPECT_TRUE(RowsBecome({error, kPlain, error, kPlain}));
}

TEST_F(FindFilterTest, GrepColoursShowInTheirColourAndAreNotCopied)
{
	const std::string plain = File("plain.log", "a line with an ERROR in it\nanother line\n");
	const std::string coloured = fDirectory + "/coloured.log";
	fFiles.push_back(coloured);
	const std::string command = "GREP_COLORS='ms=01;31' grep --color=always -e ERROR -e another '"
		+ plain + "' > '" + coloured + "'";
	ASSERT_EQ(system(command.c_str()), 0);
	Start({coloured}, coloured + " - 2 lines");
	ASSERT_TRUE(RowsBecome({kPlain, 0xffd6d6}));
	// grep's match is bold red; the rest of the text is black.
	EXPECT_TRUE(WaitFor([&] { return PixelsOf(1, 0xcc0000) > 15; })) << PixelsOf(1, 0xcc0000);
	EXPECT_GT(DarkPixels(1), 20);

	fDriver->Click(fWindow, 400, kListTop + kRowHeight + kRowHeight / 2);
	ASSERT_TRUE(RowsBecome({kPlain, kSelected}));
	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+c"));
	SelectionBecomes("clipboard", "a line with an ERROR in it");
}

TEST_F(FindFilterTest, TwoFilesAreMergedEachRowNamingItsFile)
{
	const std::string a = File("a.log", "");
	const std::string b = File("b.log", "");
	Start({a, b}, "a.log (0), b.log (0) - 0 lines");
	Write(a, "from a\n");
	ASSERT_TRUE(WaitFor([&] { return fDriver->WindowExists("a.log (1), b.log (0) - 1 lines*"); }));
	Write(b, "from b\n");
	ASSERT_TRUE(WaitFor([&] { return fDriver->WindowExists("a.log (1), b.log (1) - 2 lines*"); }));
	Write(a, "a again\n");
	ASSERT_TRUE(WaitFor([&] { return fDriver->WindowExists("a.log (2), b.log (1) - 3 lines*"); }));
	// The source column, left of the names: each file's tint, newest on top.
	const int column = kTextLeft + 1;
	std::vector<uint32_t> tints;
	EXPECT_TRUE(WaitFor([&] {
		tints = {RowColour(0, column), RowColour(1, column), RowColour(2, column)};
		return tints[0] == tints[2] && tints[0] != tints[1] && tints[0] != kPlain
			&& tints[1] != kPlain;
	})) << std::hex << tints[0] << " " << tints[1] << " " << tints[2];
}

TEST_F(FindFilterTest, ControlQClosesTheViewerWithStatus0)
{
	const std::string path = File("quit.log", "a line\n");
	Start({path}, path + " - 1 lines");
	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+q"));
	EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 0);
}

TEST_F(FindFilterTest, TheSelectedLineIsWhatTheMiddleButtonPastes)
{
	if (FindInPath("xclip").empty())
		GTEST_SKIP() << "xclip is not installed";
	const std::string path = File("paste.log", "first line\nthe \x1b[1mchosen\x1b[0m line\nlast\n");
	Start({path}, path + " - 3 lines");
	ASSERT_TRUE(RowsBecome({kPlain, kPlain, kPlain}));
	fDriver->Click(fWindow, 400, kListTop + kRowHeight + kRowHeight / 2);
	ASSERT_TRUE(RowsBecome({kPlain, kSelected, kPlain}));
	// Other programs get it as PRIMARY...
	SelectionBecomes("primary", "the chosen line");
	// ...and the viewer's own fields paste it where the middle button clicks.
	fDriver->Click(fWindow, kFilterX, kFilterY, 2);
	EXPECT_TRUE(RowsBecome({kSelected, kPlain}));
	EXPECT_TRUE(WaitFor([&] { return DarkPixels(1) == 0; }));
}

}  // namespace
