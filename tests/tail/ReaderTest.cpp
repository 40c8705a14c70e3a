// SPDX-License-Identifier: MIT
// The reader thread on real files: following appends, truncation and
// rotation, the filter, and the errors of sources that cannot be read.
#include "Clock.h"
#include "LineReader.h"
#include "SourceLines.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using qbtest::WaitFor;

// Runs tail::LineReader against real files, a named pipe and standard input, and compares what it
// hands over with the exact lines expected. A test prepares its source in a TempDirectory and
// builds a Reading, whose reader thread fills a SourceLines queue that the Collector empties from
// the test's thread. While following, a test changes the file only once the lines or notices of
// the step before have arrived, which keeps the results independent of timing. It then stops the
// reader before the final comparison, so that nothing more can come in. Tests that read without
// following wait for Ended() instead.
class TempDirectory {
public:
	TempDirectory()
	{
		// mkdtemp() replaces the six X's in place, so it needs a writable buffer of our own rather
		// than a literal.
		std::string pattern = ::testing::TempDir() + "quellbrook-tail-test-XXXXXX";
		fPath = mkdtemp(&pattern[0]);
	}
	~TempDirectory()
	{
		// The quotes keep a path with spaces in one piece. Tests declare the directory before
		// their Reading, so the reader is destroyed before its files go.
		std::string command = "rm -rf '" + fPath + "'";
		EXPECT_EQ(system(command.c_str()), 0);
	}
	// An empty name gives the directory itself with a slash at the end, which the test of refused
	// sources uses as a folder's path.
	std::string File(const char* name) const { return fPath + "/" + name; }

private:
	std::string fPath;
};

// Appending creates a missing file. With append false an existing file is cut to nothing in place
// and stays the same file, which is how the tests imitate truncation; a new file needs the old one
// renamed or removed first.
void Write(const std::string& path, const std::string& text, bool append = true)
{
	FILE* file = fopen(path.c_str(), append ? "a" : "w");
	ASSERT_NE(file, nullptr);
	fputs(text.c_str(), file);
	fclose(file);
}

// Collects what the reader hands over: its lines (a partial line's
// completion among them), its notices, and the partial lines shown meanwhile.
class Collector {
public:
	explicit Collector(tail::SourceLines& lines) : fLines(lines) {}

	// Like the other two accessors, this empties the queue first and sorts what it finds into the
	// three lists, so asking for lines never loses a notice. The lists only grow, and a returned
	// reference shows later additions too.
	const std::vector<std::string>& Lines()
	{
		Take();
		return fTexts;
	}
	const std::vector<std::string>& Notices()
	{
		Take();
		return fNotices;
	}
	const std::vector<std::string>& Partials()
	{
		Take();
		return fPartials;
	}
	// Passes with more lines than asked for; the exact comparison at a test's end is what catches
	// surplus ones.
	bool WaitFor(size_t count)
	{
		return qbtest::WaitFor([&] { return Lines().size() >= count; });
	}

private:
	void Take()
	{
		fLines.Take(fBatch, 0, 1000, true, &fTaken);
		// A completion ends a line begun in an earlier take, so it goes in before this batch's
		// lines to keep the file's order. With "part" shown earlier and "ial" and a newline
		// arriving now, "partial" is added here.
		if (fTaken.hasCompletion)
			fTexts.push_back(fTaken.completion.text);
		// Notices are kept apart so that they neither count towards WaitFor() nor upset
		// comparisons of lines. Texts are copied with their length before the batch is cleared.
		for (const tail::TakenLine& line : fBatch.Lines()) {
			(line.kind == tail::LineKind::kNotice ? fNotices : fTexts)
				.emplace_back(fBatch.TextOf(line), line.length);
		}
		if (fTaken.hasPartial)
			fPartials.push_back(fTaken.partial.text);
		fBatch.Clear();
	}

	tail::SourceLines& fLines;
	tail::LineBatch fBatch;
	tail::SourceLines::Taken fTaken;
	std::vector<std::string> fTexts;
	std::vector<std::string> fNotices;
	std::vector<std::string> fPartials;
};

// The order of the members matters: pending needs arrival, and reader is given pending and clock.
// Destruction runs backwards, so the reader is gone before the queue and the clock it was given.
struct Reading {
	tail::SystemClock clock;
	tail::Arrival arrival;
	tail::SourceLines pending{1000, arrival};
	tail::LineReader reader;
	Collector collected{pending};

	Reading(const std::string& path, bool follow,
		tail::LineReader::Engine engine = tail::LineReader::Engine::kInotify)
		: reader(path, follow, pending, clock, engine) {}
	// StartFromLast() and SetFilter() are called on the reader before this. A failed Open() is
	// reported with its message, and the thread is then not started.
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
	// The reader had read 14 bytes ("one", "two" and "three" with their newlines) and the file now
	// has 4. Waiting here makes sure "cut" was read before the file is renamed.
	ASSERT_TRUE(reading.collected.WaitFor(4));

	// Rotated: the old file's last lines, then the new file from its start.
	const std::string rotated = directory.File("app.log.1");
	// Renaming leaves the reader's open file the same one, so the append under the new name still
	// reaches it, while the next write to the old name creates another file.
	ASSERT_EQ(rename(path.c_str(), rotated.c_str()), 0);
	Write(rotated, "last of the old\n");
	Write(path, "first of the new\n", false);
	ASSERT_TRUE(reading.collected.WaitFor(6));
	Write(path, "second of the new\n");
	ASSERT_TRUE(reading.collected.WaitFor(7));

	reading.reader.Stop();
	EXPECT_EQ(reading.collected.Lines(), (Lines{"one", "two", "three", "cut",
		"last of the old", "first of the new", "second of the new"}));
	// The line written in two parts counts once, and notices do not count.
	EXPECT_EQ(reading.pending.Read(), 7u);
}

bool Has(const std::vector<std::string>& texts, const std::string& part)
{
	for (const std::string& text : texts) {
		if (text.find(part) != std::string::npos)
			return true;
	}
	return false;
}

// What happens to a followed name, step by step: each step waits until the
// reader has handed over what it needs, then acts.
struct FollowStep {
	// Polled until it returns true, so it may run many times; act runs once.
	std::function<bool(Collector&)> ready;
	std::function<void(const std::string& path)> act;
};

// Counts from the start of the reading, not from the previous step. A count of 0 is met at once,
// and the pipe's second step asks for 1, the first writer's line.
std::function<bool(Collector&)> AfterLines(size_t count)
{
	return [count](Collector& collected) { return collected.Lines().size() >= count; };
}

// Keeps only the pointer, so the text must outlive the returned function; the table passes
// literals.
std::function<bool(Collector&)> AfterNotice(const char* part)
{
	return [part](Collector& collected) { return Has(collected.Notices(), part); };
}

struct FollowCase {
	const char* name;
	// Before the reader opens the name.
	std::function<void(const std::string& path)> before;
	std::vector<FollowStep> steps;
	// Compared whole and in order, whereas notices are looked for by part and in no particular
	// order.
	Lines lines;
	// Said along the way, in part.
	std::vector<const char*> notices;
};

// Does not create the file. Opening a named pipe for writing blocks until someone has it open for
// reading, and closing it ends this writer's turn.
void WriteTo(const std::string& path, const char* text)
{
	int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, text, strlen(text)), ssize_t(strlen(text)));
	close(fd);
}

const FollowCase kFollowCases[] = {
	{"renamed, written to, and a new file made",
		[](const std::string& path) { Write(path, "old 1\n", false); },
		{{AfterLines(1), [](const std::string& path) {
			// The three changes follow one another without waiting, so the reader has to fetch
			// "old 2" from the renamed file before it goes on to "new 1".
			ASSERT_EQ(rename(path.c_str(), (path + ".1").c_str()), 0);
			Write(path + ".1", "old 2\n");
			Write(path, "new 1\n", false);
		}}},
		{"old 1", "old 2", "new 1"}, {"from its start"}},
	{"copied and cut, then written past its old size",
		[](const std::string& path) { Write(path, "a1\na2\na3\n", false); },
		{{AfterLines(3), [](const std::string& path) {
			// The file goes from 9 bytes to 31, so comparing sizes afterwards would show only
			// growth, yet it must be read again from the start.
			Write(path, "b1\nb2\nb3\nb4-longer-than-before\n", false);
		}}},
		{"a1", "a2", "a3", "b1", "b2", "b3", "b4-longer-than-before"}, {"file truncated"}},
	{"removed and made again",
		[](const std::string& path) { Write(path, "one\n", false); },
		{{AfterLines(1), [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }},
			{AfterNotice("No such file"), [](const std::string& path) { Write(path, "two\n"); }}},
		{"one", "two"}, {"has become inaccessible: No such file", "has appeared"}},
	{"briefly a folder",
		[](const std::string& path) { Write(path, "one\n", false); },
		{{AfterLines(1), [](const std::string& path) {
			ASSERT_EQ(unlink(path.c_str()), 0);
			ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
		}},
			{AfterNotice("Is a directory"), [](const std::string& path) {
				// The folder has to go first, since a file cannot be created under a name that a
				// folder holds.
				ASSERT_EQ(rmdir(path.c_str()), 0);
				Write(path, "two\n");
			}}},
		{"one", "two"}, {"Is a directory", "has appeared"}},
	{"a named pipe whose writers come and go",
		[](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
		{{AfterLines(0), [](const std::string& path) { WriteTo(path, "first writer\n"); }},
			{AfterLines(1), [](const std::string& path) { WriteTo(path, "second writer\n"); }}},
		{"first writer", "second writer"}, {}},
	{"not there yet",
		[](const std::string&) {},
		{{AfterNotice("waiting for it"), [](const std::string& path) { Write(path, "at last\n"); }}},
		{"at last"}, {"cannot open", "has appeared"}},
	{"a partial line, then its end",
		[](const std::string& path) { Write(path, "a1\npart", false); },
		{{[](Collector& collected) { return !collected.Partials().empty(); },
			[](const std::string& path) { Write(path, "ial\n"); }}},
		{"a1", "partial"}, {}},
};

TEST(TailReader, FollowsANameThroughWhatHappensToIt)
{
	typedef tail::LineReader::Engine Engine;
	// Both engines must give the same lines and notices, and each run has a fresh directory, so no
	// case sees another's files.
	for (Engine engine : {Engine::kInotify, Engine::kPolling}) {
		for (const FollowCase& test : kFollowCases) {
			SCOPED_TRACE(std::string(test.name)
				+ (engine == Engine::kPolling ? ", polling" : ", inotify"));
			TempDirectory directory;
			const std::string path = directory.File("followed.log");
			test.before(path);
			Reading reading(path, true, engine);
			reading.Start();
			for (const FollowStep& step : test.steps) {
				ASSERT_TRUE(WaitFor([&] { return step.ready(reading.collected); }));
				step.act(path);
			}
			ASSERT_TRUE(reading.collected.WaitFor(test.lines.size()));
			for (const char* notice : test.notices) {
				// A notice may arrive later than the last line, so it is waited for separately.
				EXPECT_TRUE(WaitFor([&] { return Has(reading.collected.Notices(), notice); }))
					<< notice;
			}
			reading.reader.Stop();
			EXPECT_EQ(reading.collected.Lines(), test.lines);
			// Only this case waits for a partial line before it writes on. Elsewhere, whether one
			// is seen would depend on timing.
			if (std::string(test.name) == "a partial line, then its end") {
				EXPECT_EQ(reading.collected.Partials(), Lines{"part"});
			}
		}
	}
}

TEST(TailReader, AFileStartsFromItsLastLinesFoundFromItsEnd)
{
	TempDirectory directory;
	struct Case {
		const char* contents;
		size_t lines;
		Lines shown;
	};
	// An unterminated last line counts as a line, asking for more than there are gives the whole
	// file, and empty lines count: of three, the last two are shown.
	const Case cases[] = {
		{"1\n2\n3\n4\n", 2, {"3", "4"}},
		{"1\n2\n3\n4", 2, {"3", "4"}},
		{"1\n2\n", 5, {"1", "2"}},
		{"\n\n\n", 2, {"", ""}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.contents);
		const std::string path = directory.File("start.log");
		Write(path, test.contents, false);
		Reading reading(path, false);
		reading.reader.StartFromLast(test.lines);
		reading.Start();
		ASSERT_TRUE(WaitFor([&] { return reading.pending.Ended(); }));
		EXPECT_EQ(reading.collected.Lines(), test.shown);
		EXPECT_EQ(reading.pending.Read(), test.shown.size());
	}

	// Further back than a block reads.
	std::string big;
	// Makes 1,288,890 bytes. The last 100000 lines, 100000 to 199999, take 7 bytes each, so the
	// start lies 700,000 bytes before the end.
	for (int i = 0; i < 200000; i++)
		big += std::to_string(i) + "\n";
	const std::string path = directory.File("big.log");
	Write(path, big, false);
	Reading reading(path, false);
	reading.reader.StartFromLast(100000);
	reading.Start();
	ASSERT_TRUE(WaitFor([&] { return reading.pending.Ended(); }));
	// Nothing takes lines from the queue here, and it was made with 1000, yet the count must cover
	// every line read.
	EXPECT_EQ(reading.pending.Read(), 100000u);
}

TEST(TailReader, WithoutFollowingEndsAtTheEndOfTheFile)
{
	TempDirectory directory;
	const std::string path = directory.File("once.log");
	Write(path, "a\nb\nlast without newline", false);
	Reading reading(path, false);
	reading.Start();
	// The end of the file also ends its last line, which is handed over without a newline.
	ASSERT_TRUE(WaitFor([&] { return reading.pending.Ended(); }));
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
	ASSERT_TRUE(WaitFor([&] { return reading.pending.Ended(); }));
	EXPECT_EQ(reading.collected.Lines(), (Lines{"GET /b 500", "POST /c 503", "last 502"}));
	// Read() includes the lines the filter left out: 5 read, 2 left out, 3 entered. The
	// unterminated last line is filtered like the others.
	EXPECT_EQ(reading.pending.Read(), 5u);
	EXPECT_EQ(reading.pending.FilteredOut(), 2u);
}

// Coloured lines are judged by their text: the escapes neither make nor
// break a match, whether a block holds any or not.
TEST(TailReader, FiltersColouredLinesByTheirText)
{
	TempDirectory directory;
	const std::string path = directory.File("coloured.log");
	std::string text;
	// Puts over 300,000 bytes without an escape before the three coloured lines.
	for (int i = 0; i < 20000; i++)
		text += "plain line " + std::to_string(i) + "\n";
	// The escapes split "500" after its 5, follow the 404, and stand before the "GET" that ^ must
	// match.
	text += "GET /b \x1b[1;31m5\x1b[0m00\nGET /c 404\x1b[m\n\x1b[31mGET /d 503\x1b[0m\n";
	Write(path, text, false);
	Reading reading(path, false);
	std::string error;
	ASSERT_TRUE(reading.reader.SetFilter("^GET /. 5[0-9]{2}$|^plain line 7$", &error)) << error;
	reading.Start();
	ASSERT_TRUE(WaitFor([&] { return reading.pending.Ended(); }));
	// The filter ignores the escapes, but the lines handed over keep them.
	EXPECT_EQ(reading.collected.Lines(), (Lines{"plain line 7", "GET /b \x1b[1;31m5\x1b[0m00",
		"\x1b[31mGET /d 503\x1b[0m"}));
}

TEST(TailReader, StopEndsAReaderWaitingOnAQuietPipe)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	int savedInput = dup(STDIN_FILENO);
	// Standard input, which the path "-" names, becomes the pipe's read end. The write end stays
	// open in fds[1], so the reader meets no end of file.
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
	// Restored only after the block above has destroyed the reader, so later tests in this process
	// get their own input back.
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
		bool follow;
		std::string message;
	};
	// A missing file is waited for only when followed, in a folder that is there.
	const Case cases[] = {
		{directory.File("no-such-folder/missing.log"), true, "No such file or directory"},
		{directory.File("missing.log"), false, "No such file or directory"},
		{directory.File(""), true, "Is a directory"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path);
		tail::SystemClock clock;
		tail::Arrival arrival;
		tail::SourceLines pending(10, arrival);
		tail::LineReader reader(test.path, test.follow, pending, clock);
		std::string error;
		EXPECT_FALSE(reader.Open(&error));
		// The message must name the path as well as the reason.
		EXPECT_NE(error.find(test.path), std::string::npos) << error;
		EXPECT_NE(error.find(test.message), std::string::npos) << error;
	}

	tail::SystemClock clock;
	tail::Arrival arrival;
	tail::SourceLines pending(10, arrival);
	tail::LineReader reader("-", true, pending, clock);
	std::string error;
	// A pattern that does not compile is refused at once, without opening the source, and the
	// message quotes it.
	EXPECT_FALSE(reader.SetFilter("(unclosed", &error));
	EXPECT_NE(error.find("(unclosed"), std::string::npos) << error;
}

}  // namespace
