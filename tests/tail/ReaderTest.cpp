// SPDX-License-Identifier: MIT
// The reader thread on real files: following appends, truncation and
// rotation, the filter, and the errors of sources that cannot be read.
#include "Clock.h"
#include "LineReader.h"
#include "PendingLines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Generous: the machines are shared and the suite also runs under sanitizers.
const int kWaitMs = 20000;

bool WaitUntil(const std::function<bool()>& condition)
{
	for (int waited = 0; waited < kWaitMs; waited += 5) {
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return condition();
}

class TempDirectory {
public:
	TempDirectory()
	{
		std::string pattern = ::testing::TempDir() + "quellbrook-tail-test-XXXXXX";
		fPath = mkdtemp(&pattern[0]);
	}
	~TempDirectory()
	{
		std::string command = "rm -rf '" + fPath + "'";
		EXPECT_EQ(system(command.c_str()), 0);
	}
	std::string File(const char* name) const { return fPath + "/" + name; }

private:
	std::string fPath;
};

void Write(const std::string& path, const std::string& text, bool append = true)
{
	FILE* file = fopen(path.c_str(), append ? "a" : "w");
	ASSERT_NE(file, nullptr);
	fputs(text.c_str(), file);
	fclose(file);
}

// Collects what the reader hands over.
class Collector {
public:
	explicit Collector(tail::PendingLines& pending) : fPending(pending), fTaken(1000) {}

	const std::vector<std::string>& Lines()
	{
		fPending.Take(fTaken);
		for (size_t i = 0; i < fTaken.Count(); i++)
			fLines.push_back(fTaken.At(i).text);
		fTaken.Clear();
		return fLines;
	}
	bool WaitFor(size_t count)
	{
		return WaitUntil([&] { return Lines().size() >= count; });
	}

private:
	tail::PendingLines& fPending;
	tail::LineRing fTaken;
	std::vector<std::string> fLines;
};

struct Reading {
	tail::SystemClock clock;
	tail::PendingLines pending{1000};
	tail::LineReader reader;
	Collector collected{pending};

	Reading(const std::string& path, bool follow) : reader(path, follow, pending, clock) {}
	void Start()
	{
		std::string error;
		ASSERT_TRUE(reader.Open(&error)) << error;
		reader.Start();
	}
};

typedef std::vector<std::string> Lines;

TEST(TailReader, FollowsAFileAcrossAppendsTruncationAndRotation)
{
	TempDirectory directory;
	const std::string path = directory.File("app.log");
	Write(path, "one\ntwo\n", false);
	Reading reading(path, true);
	reading.Start();
	ASSERT_TRUE(reading.collected.WaitFor(2));

	// A line written in two parts is one line.
	Write(path, "thr");
	Write(path, "ee\n");
	ASSERT_TRUE(reading.collected.WaitFor(3));

	// Cut short in place (and shorter than what was read): read again from the start.
	Write(path, "cut\n", false);
	ASSERT_TRUE(reading.collected.WaitFor(4));

	// Rotated: the old file's last lines, then the new file from its start.
	const std::string rotated = directory.File("app.log.1");
	ASSERT_EQ(rename(path.c_str(), rotated.c_str()), 0);
	Write(rotated, "last of the old\n");
	Write(path, "first of the new\n", false);
	ASSERT_TRUE(reading.collected.WaitFor(6));
	Write(path, "second of the new\n");
	ASSERT_TRUE(reading.collected.WaitFor(7));

	reading.reader.Stop();
	EXPECT_EQ(reading.collected.Lines(), (Lines{"one", "two", "three", "cut",
		"last of the old", "first of the new", "second of the new"}));
	EXPECT_EQ(reading.pending.Read(), 7u);
}

TEST(TailReader, WithoutFollowingEndsAtTheEndOfTheFile)
{
	TempDirectory directory;
	const std::string path = directory.File("once.log");
	Write(path, "a\nb\nlast without newline", false);
	Reading reading(path, false);
	reading.Start();
	ASSERT_TRUE(WaitUntil([&] { return reading.pending.Ended(); }));
	EXPECT_EQ(reading.collected.Lines(), (Lines{"a", "b", "last without newline"}));
}

TEST(TailReader, EntersOnlyLinesMatchingTheFilterAndCountsTheOthers)
{
	TempDirectory directory;
	const std::string path = directory.File("filter.log");
	Write(path, "GET /a 200\nGET /b 500\nPOST /c 503\nGET /d 404\nlast 502", false);
	Reading reading(path, false);
	std::string error;
	ASSERT_TRUE(reading.reader.SetFilter(" 5[0-9]{2}$", &error)) << error;
	reading.Start();
	ASSERT_TRUE(WaitUntil([&] { return reading.pending.Ended(); }));
	EXPECT_EQ(reading.collected.Lines(), (Lines{"GET /b 500", "POST /c 503", "last 502"}));
	EXPECT_EQ(reading.pending.Read(), 5u);
	EXPECT_EQ(reading.pending.FilteredOut(), 2u);
}

TEST(TailReader, StopEndsAReaderWaitingOnAQuietPipe)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	int savedInput = dup(STDIN_FILENO);
	dup2(fds[0], STDIN_FILENO);
	{
		Reading reading("-", true);
		reading.Start();
		ASSERT_EQ(write(fds[1], "x\n", 2), 2);
		ASSERT_TRUE(reading.collected.WaitFor(1));
		// Returns although the pipe stays open and silent.
		reading.reader.Stop();
		EXPECT_EQ(reading.collected.Lines(), Lines{"x"});
	}
	dup2(savedInput, STDIN_FILENO);
	close(savedInput);
	close(fds[0]);
	close(fds[1]);
}

TEST(TailReader, RefusesSourcesThatCannotBeRead)
{
	TempDirectory directory;
	struct Case {
		std::string path;
		std::string message;
	};
	const Case cases[] = {
		{directory.File("missing.log"), "No such file or directory"},
		{directory.File(""), "Is a directory"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path);
		tail::SystemClock clock;
		tail::PendingLines pending(10);
		tail::LineReader reader(test.path, true, pending, clock);
		std::string error;
		EXPECT_FALSE(reader.Open(&error));
		EXPECT_NE(error.find(test.path), std::string::npos) << error;
		EXPECT_NE(error.find(test.message), std::string::npos) << error;
	}

	tail::SystemClock clock;
	tail::PendingLines pending(10);
	tail::LineReader reader("-", true, pending, clock);
	std::string error;
	EXPECT_FALSE(reader.SetFilter("(unclosed", &error));
	EXPECT_NE(error.find("(unclosed"), std::string::npos) << error;
}

}  // namespace
