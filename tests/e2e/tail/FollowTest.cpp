// SPDX-License-Identifier: MIT
// The line viewer following what a user points it at, on its own Xvfb: an
// expression too costly for a line, a last line without its newline, a file
// that is not there yet, one cut, rotated and briefly a folder, an endless
// line, a named pipe whose writers come and go. What it shows is read back from the server.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "ViewerProgramTest.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

class FollowTest : public ViewerProgramTest {
protected:
	void SetUp() override
	{
		ViewerProgramTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		fPath = Path("followed.log");
	}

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
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 6 lines, *"); }));
	EXPECT_TRUE(RowsBecome({kPlain}));

	ASSERT_TRUE(fDriver->Key(fWindow, "p"));
	EXPECT_TRUE(WaitFor([&] {
		return TitleShows(fPath + " - 6 lines, 0/s, 5 filtered out, paused*");
	}));
	fDriver->RequestClose(fWindow);
	EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 0);
}

TEST_F(FollowTest, ALastLineWithoutItsNewlineShowsAndIsCompletedInItsRow)
{
	Write(fPath, "a1\nERROR b3-no-newline", "w");
	Start({fPath}, fPath + " - *");
	// Shown before its end, though not yet counted.
	EXPECT_TRUE(RowsBecome({kErrorTint, kPlain}));
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 1 lines, *"); }));

	Write(fPath, " and its end\n");
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 2 lines, *"); }));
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
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 1 lines, 0/s"); }));

	// Gone again: said in the list and in the title.
	ASSERT_EQ(unlink(fPath.c_str()), 0);
	EXPECT_TRUE(RowsBecome({kNoticeTint, kErrorTint}));
	EXPECT_TRUE(WaitFor([&] {
		return TitleShows(fPath + " - 1 lines, 0/s, waiting for the file");
	}));
}

TEST_F(FollowTest, EveryLineShowsThroughCutsRotationsAndAFolderInTheWay)
{
	Write(fPath, "a1\na2\na3\n", "w");
	Start({fPath}, fPath + " - *");
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 3 lines, *"); }));

	// Copied and cut, then written past its old size before the viewer looks.
	Write(fPath, "b1\nb2\nb3\nb4-longer-than-before\n", "w");
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 7 lines, *"); }));

	// Moved away, written to once more, and a new file made.
	const std::string rotated = Path("followed.log.1");
	ASSERT_EQ(rename(fPath.c_str(), rotated.c_str()), 0);
	Write(rotated, "c0\n");
	Write(fPath, "c1\n", "w");
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 9 lines, *"); }));

	// Removed, a folder for a while, then a file again.
	ASSERT_EQ(unlink(fPath.c_str()), 0);
	ASSERT_EQ(mkdir(fPath.c_str(), 0755), 0);
	EXPECT_TRUE(RowsBecome({kNoticeTint}));
	ASSERT_EQ(rmdir(fPath.c_str()), 0);
	Write(fPath, "d1\n", "w");
	EXPECT_TRUE(WaitFor([&] { return TitleShows(fPath + " - 10 lines, *"); }));
	EXPECT_TRUE(RowsBecome({kPlain, kNoticeTint}));
}

TEST_F(FollowTest, AnEndlessLineIsShownCutAndCounted)
{
	Start({"/dev/zero"}, "/dev/zero - *");
	EXPECT_TRUE(WaitFor([&] { return TitleShows("/dev/zero - 1 lines, *"); }));
	fDriver->RequestClose(fWindow);
	EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 0);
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
	EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 0);
}

}  // namespace
