// SPDX-License-Identifier: MIT
// The built program from outside: its command line, its errors and --once on
// a pipe.
#include "Options.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <string>

namespace {

// Runs the built program through the shell and judges it by its exit status and captured output.
// One function builds the command, optionally with another command piped into it, and returns both
// results in this struct. The tests cover refused command lines, help and version, accepted
// spellings, the counts printed for a pipe, and where reading of a long file starts.
struct Outcome {
	int status;
	std::string output;
};

// Runs the program through the shell with both outputs captured together.
Outcome RunProgram(const std::string& arguments, const std::string& input = "")
{
	// The input is itself a shell command, such as seq 1 30, whose output is piped into the
	// program.
	std::string command = input.empty() ? "" : input + " | ";
	// The arguments are not quoted here, so a case can bring its own quotes or redirections, such
	// as < / or <&-. The program comes last in the pipeline, so the shell's status is the
	// program's and not that of the input command.
	command += "QB_DISPLAY=headless '" QB_TAIL_PROGRAM "' " + arguments + " 2>&1";
	// A status of -1 cannot be confused with an exit status, which runs from 0 to 255. It remains
	// when the pipe cannot be opened.
	Outcome run{-1, ""};
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return run;
	char buffer[4096];
	size_t got;
	// Read to the end before closing: a program with more output than the pipe holds would
	// otherwise be cut off while writing.
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		run.output.append(buffer, got);
	int status = pclose(pipe);
	// An end by a signal has no exit status and becomes -1, if it is the shell itself that the
	// signal ended.
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}

TEST(TailProgram, RefusesBadCommandLinesWithAClearMessageAndStatus2)
{
	struct Case {
		const char* arguments;
		const char* message;
	};
	const Case cases[] = {
		{"--bogus", "unknown option '--bogus'"},
		{"-x", "unknown option '-x'"},
		{"--lines", "--lines needs a value"},
		{"--lines 0", "--lines takes a whole number from 2 to 1000000, not '0'"},
		{"--lines 1", "--lines takes a whole number from 2 to 1000000, not '1'"},
		{"--grep a --grep b", "--grep can be given once"},
		{"--lines=12abc", "not '12abc'"},
		{"--lines 99999999999", "not '99999999999'"},
		{"--once=yes", "--once takes no value"},
		{"--grep", "--grep needs a value"},
		{"--grep '(open'", "bad regular expression '(open'"},
		{"/nonexistent/file.log", "cannot open '/nonexistent/file.log': No such file or directory"},
		{"--once missing-here.log", "cannot open 'missing-here.log': No such file or directory"},
		{"/", "cannot read '/': Is a directory"},
		{"- -", "standard input (-) can be given once"},
		{"-n 1", "--lines takes a whole number from 2 to 1000000, not '1'"},
		{"-n", "-n needs a value"},
		{"--li", "--lines needs a value"},
		{"-e", "-e needs a value"},
		{"-e a --grep b", "--grep can be given once"},
		{"--help=me", "--help takes no value"},
		{"--color=sometimes", "--color takes always, never or auto, not 'sometimes'"},
		{"--size 200", "--size takes a number from 6 to 72, not '200'"},
		{"--size=big", "--size takes a number from 6 to 72, not 'big'"},
		{"--font=", "--font needs a family's name"},
		{"--font 'No Such Family'", "the font family 'No Such Family' is not installed"},
		{"present.log /nonexistent/b.log", "cannot open '/nonexistent/b.log'"},
		{"< /", "cannot read standard input: Is a directory"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.arguments);
		Outcome run = RunProgram(test.arguments);
		EXPECT_EQ(run.status, 2) << run.output;
		EXPECT_NE(run.output.find(test.message), std::string::npos) << run.output;
		// Besides the particular message, a refusal must point the user to --help.
		EXPECT_NE(run.output.find("--help"), std::string::npos) << run.output;
	}
}

// The kit opens a closed standard input on /dev/null before main, so the
// program reads an input that has ended instead of whatever it opens first.
TEST(TailProgram, AClosedStandardInputReadsAsAnEndedOne)
{
	// The shell's <&- starts the program with descriptor 0 closed.
	Outcome run = RunProgram("--once - <&-");
	EXPECT_EQ(run.status, 0) << run.output;
	EXPECT_NE(run.output.find("0 lines read"), std::string::npos) << run.output;
}

TEST(TailProgram, HelpDescribesTheOptionsAndVersionSaysWhichOne)
{
	for (const char* help : {"--help", "-h", "--he"}) {
		Outcome run = RunProgram(help);
		EXPECT_EQ(run.status, 0);
		for (const char* option : {"-n, --lines=N", "-e, --grep=REGEX", "--color[=WHEN]",
				"--font=FAMILY", "--size=N", "--once", "-V, --version", "[FILE]...", "Ctrl+F",
				"Ctrl+L", "Ctrl+Q"}) {
			EXPECT_NE(run.output.find(option), std::string::npos) << help << ": " << option;
		}
	}
	for (const char* version : {"--version", "-V", "--vers"}) {
		Outcome run = RunProgram(version);
		EXPECT_EQ(run.status, 0);
		EXPECT_EQ(run.output, tail::kVersion) << version;
		// 30 is the length of the expected prefix, its final 0 included; what follows that digit
		// is left open.
		EXPECT_EQ(run.output.compare(0, 30, "quellbrook-tail (Quellbrook) 0"), 0) << run.output;
	}
}

// Options as tail and grep users type them: short and long, glued or apart,
// abbreviated, after the operands, and -- before an operand that looks like one.
TEST(TailProgram, TakesTheUsualSpellingsOfItsOptions)
{
	// Each spelling contains --once, in full or as --on, so that the program ends by itself. In
	// "-- -" the dash after the double dash still means standard input.
	const char* const spellings[] = {
		"--once -n 5", "--once -n5", "--once --lines=5", "--once --li 5", "--on -e 1",
		"-e 1 --once", "--once --grep=1 --color=never", "--once --colour", "--once --color=always",
		"--once -- -", "-n 5 - --once", "--once --font 'DejaVu Sans' --size 14",
		"--once --size=9.5",
	};
	for (const char* arguments : spellings) {
		SCOPED_TRACE(arguments);
		Outcome run = RunProgram(arguments, "seq 1 30");
		EXPECT_EQ(run.status, 0) << run.output;
		// The count is of lines read, not shown, so -n 5 or a filter for 1 leaves it at 30.
		EXPECT_NE(run.output.find("30 lines read"), std::string::npos) << run.output;
	}
}

TEST(TailProgram, OnceOnAPipeShowsEverythingAndSummarizes)
{
	struct Case {
		const char* input;
		const char* arguments;
		unsigned long read;
		// Lines entered into the list: every line kept, and more when the
		// input took several frames to arrive.
		unsigned long leastShown;
		unsigned long mostShown;
	};
	// A pipe is read from its start, so 50000 lines count as read although the list holds 100. How
	// many of them were shown depends on how the frames fell, hence the range. For ^9 the number
	// is exact: 9, 90 to 99 and 900 to 999 make 1 + 10 + 100 = 111.
	const Case cases[] = {
		{"seq 1 50000", "--once --lines 100", 50000, 100, 50000},
		{"seq 1 30", "--once -", 30, 30, 30},
		{"seq 1 1000", "--once --grep '^9'", 1000, 111, 111},
		{"printf ''", "--once", 0, 0, 0},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.arguments);
		Outcome run = RunProgram(test.arguments, test.input);
		EXPECT_EQ(run.status, 0) << run.output;
		unsigned long read = 0;
		unsigned long shown = 0;
		double seconds = -1;
		// All three numbers must be parsed, or the values compared below would be the initial
		// ones.
		ASSERT_EQ(sscanf(run.output.c_str(), "quellbrook-tail: %lu lines read, %lu shown, %lf s\n",
			&read, &shown, &seconds), 3) << run.output;
		EXPECT_EQ(read, test.read);
		EXPECT_GE(shown, test.leastShown);
		EXPECT_LE(shown, test.mostShown);
		EXPECT_GE(seconds, 0);
	}
}

TEST(TailProgram, AFileStartsFromItsLastLines)
{
	// Named for this process: other builds' suites may run at the same time.
	const std::string path = ::testing::TempDir() + "quellbrook-tail-last-lines-"
		+ std::to_string(getpid()) + ".log";
	FILE* file = fopen(path.c_str(), "w");
	ASSERT_NE(file, nullptr);
	// One line more than the second case asks for and fewer than the third, so both sides of the
	// file's length are tried.
	for (int i = 1; i <= 100000; i++)
		fprintf(file, "line %d\n", i);
	fclose(file);
	for (const char* lines : {"10", "99999", "200000"}) {
		SCOPED_TRACE(lines);
		Outcome run = RunProgram(std::string("--once --lines ") + lines + " '" + path + "'");
		EXPECT_EQ(run.status, 0) << run.output;
		// Unlike a pipe, a file is not counted from its start: asking for 10 reads 10 lines, and
		// asking for 200000 reads the 100000 there are.
		const unsigned long expected = std::min(strtoul(lines, NULL, 10), 100000ul);
		EXPECT_NE(run.output.find(std::to_string(expected) + " lines read"), std::string::npos)
			<< run.output;
	}
	unlink(path.c_str());
}

}  // namespace
