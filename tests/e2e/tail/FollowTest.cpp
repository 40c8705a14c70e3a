// SPDX-License-Identifier: MIT
// The line viewer following what a user points it at, on its own Xvfb: an
// expression too costly for a line, a last line without its newline, a file
// that is not there yet, one cut, rotated and briefly a folder, an endless
// line, a named pipe whose writers come and go. What it shows is read back from the server.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

// Generous: the machines are shared and the suite also runs under sanitizers.
const int kWaitMs = 20000;
// Where the list's rows start in the window, and their height.
const int kListTop = 29;
const int kRowHeight = 16;
const uint32_t kErrorTint = 0xffd6d6;
const uint32_t kNoticeTint = 0xd6e4ff;
const uint32_t kPlain = 0xffffff;

void Write(const std::string& path, const std::string& text, const char* mode = "a")
{
	FILE* file = fopen(path.c_str(), mode);
	ASSERT_NE(file, nullptr);
	fputs(text.c_str(), file);
	fclose(file);
}

class FollowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (FindInPath("Xvfb").empty())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		std::string pattern = ::testing::TempDir() + "quellbrook-tail-follow-XXXXXX";
		ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
		fDirectory = pattern;
		fPath = fDirectory + "/followed.log";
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

	// Starts the viewer with arguments and waits for its window, whose title
	// is as given (or starts so, before a '*' at its end).
	void Start(const std::vector<std::string>& arguments, const std::string& title)
	{
		ASSERT_TRUE(fProgram.Start(QB_TAIL_PROGRAM, arguments, fServer.ClientEnvironment(), false));
		fWindow = fDriver->WaitForWindow(title.c_str(), kWaitMs);
		ASSERT_NE(fWindow, 0u) << "no window titled " << title;
	}

	// The whole title, or its start before a '*' at its end.
	bool TitleShows(const std::string& title) { return fDriver->WindowExists(title.c_str()); }

	// The colour of a row's background, right of any text it has.
	uint32_t RowColour(int row)
	{
		qb::XImageData image;
		if (!fDriver->Capture(fWindow, &image) || image.width < 800)
			return 0;
		return image.At(780, kListTop + row * kRowHeight + kRowHeight / 2) & 0xffffff;
	}

	bool RowsBecome(const std::vector<uint32_t>& colours)
	{
		return WaitUntil([&] {
			for (size_t row = 0; row < colours.size(); row++) {
				if (RowColour(int(row)) != colours[row])
					return false;
			}
			return true;
		}, kWaitMs);
	}

	XvfbServer fServer;
	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	::Window fWindow = 0;
	std::string fDirectory;
	std::string fPath;
};

TEST_F(FollowTest, AnExpressionTooCostlyForALineLeavesTheWindowAnswering)
{
	// Each of these lines takes (a+)+$ ages to decide by backtracking.
	std::string text;
	for (int i = 0; i < 5; i++)
		text += std::string(100000, 'a') + "b\n";
	Write(fPath, text + "aaa\n", "w");
	Start({"--grep", "(a+)+$", fPath}, fPath + " - *");
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 6 lines, *"); }, kWaitMs));
	EXPECT_TRUE(RowsBecome({kPlain}));

	ASSERT_TRUE(fDriver->Key(fWindow, "p"));
	EXPECT_TRUE(WaitUntil([&] {
		return TitleShows(fPath + " - 6 lines, 0/s, 5 filtered out, paused*");
	}, kWaitMs));
	fDriver->RequestClose(fWindow);
	EXPECT_EQ(fProgram.WaitForExit(kWaitMs), 0);
}

TEST_F(FollowTest, ALastLineWithoutItsNewlineShowsAndIsCompletedInItsRow)
{
	Write(fPath, "a1\nERROR b3-no-newline", "w");
	Start({fPath}, fPath + " - *");
	// Shown before its end, though not yet counted.
	EXPECT_TRUE(RowsBecome({kErrorTint, kPlain}));
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 1 lines, *"); }, kWaitMs));

	Write(fPath, " and its end\n");
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 2 lines, *"); }, kWaitMs));
	// The same row took it: a1 is still right under it.
	EXPECT_TRUE(RowsBecome({kErrorTint, kPlain}));
	Write(fPath, "next\n");
	EXPECT_TRUE(RowsBecome({kPlain, kErrorTint, kPlain}));
}

TEST_F(FollowTest, AFileNotThereYetIsWaitedForAndTheListSaysSo)
{
	Start({fPath}, fPath + " - 0 lines, 0/s, waiting for the file");
	EXPECT_TRUE(RowsBecome({kNoticeTint}));

	Write(fPath, "ERROR at last\n", "w");
	EXPECT_TRUE(RowsBecome({kErrorTint, kNoticeTint, kNoticeTint}));
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 1 lines, 0/s"); }, kWaitMs));

	// Gone again: said in the list and in the title.
	ASSERT_EQ(unlink(fPath.c_str()), 0);
	EXPECT_TRUE(RowsBecome({kNoticeTint, kErrorTint}));
	EXPECT_TRUE(WaitUntil([&] {
		return TitleShows(fPath + " - 1 lines, 0/s, waiting for the file");
	}, kWaitMs));
}

TEST_F(FollowTest, EveryLineShowsThroughCutsRotationsAndAFolderInTheWay)
{
	Write(fPath, "a1\na2\na3\n", "w");
	Start({fPath}, fPath + " - *");
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 3 lines, *"); }, kWaitMs));

	// Copied and cut, then written past its old size before the viewer looks.
	Write(fPath, "b1\nb2\nb3\nb4-longer-than-before\n", "w");
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 7 lines, *"); }, kWaitMs));

	// Moved away, written to once more, and a new file made.
	ASSERT_EQ(rename(fPath.c_str(), (fPath + ".1").c_str()), 0);
	Write(fPath + ".1", "c0\n");
	Write(fPath, "c1\n", "w");
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 9 lines, *"); }, kWaitMs));

	// Removed, a folder for a while, then a file again.
	ASSERT_EQ(unlink(fPath.c_str()), 0);
	ASSERT_EQ(mkdir(fPath.c_str(), 0755), 0);
	EXPECT_TRUE(RowsBecome({kNoticeTint}));
	ASSERT_EQ(rmdir(fPath.c_str()), 0);
	Write(fPath, "d1\n", "w");
	EXPECT_TRUE(WaitUntil([&] { return TitleShows(fPath + " - 10 lines, *"); }, kWaitMs));
	EXPECT_TRUE(RowsBecome({kPlain, kNoticeTint}));
	unlink((fPath + ".1").c_str());
}

TEST_F(FollowTest, AnEndlessLineIsShownCutAndCounted)
{
	Start({"/dev/zero"}, "/dev/zero - *");
	EXPECT_TRUE(WaitUntil([&] { return TitleShows("/dev/zero - 1 lines, *"); }, kWaitMs));
	fDriver->RequestClose(fWindow);
	EXPECT_EQ(fProgram.WaitForExit(kWaitMs), 0);
}

TEST_F(FollowTest, ANamedPipeShowsAWindowBeforeAnyWriterAndReadsEveryWriter)
{
	ASSERT_EQ(mkfifo(fPath.c_str(), 0644), 0);
	Start({fPath}, fPath + " - 0 lines*");
	for (const char* text : {"ERROR from the first writer\n", "from the second\n"}) {
		// Opening for writing waits for a reader: the viewer is one.
		const int fd = open(fPath.c_str(), O_WRONLY | O_CLOEXEC);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(write(fd, text, strlen(text)), ssize_t(strlen(text)));
		close(fd);
	}
	EXPECT_TRUE(RowsBecome({kPlain, kErrorTint}));
	fDriver->RequestClose(fWindow);
	EXPECT_EQ(fProgram.WaitForExit(kWaitMs), 0);
}

}  // namespace
