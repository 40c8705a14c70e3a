// SPDX-License-Identifier: MIT
// The line viewer's figures, measured on the built program from outside:
//   tail_ingest_vs_tail        10,000,000 lines of 52 bytes through a pipe, --once
//                              --lines 10000 headless, wall time over `tail -n 10000`'s
//   tail_grep_vs_grep          the same with --grep and a two-word alternation, over
//                              `grep -E -c` with the same expression
//   tail_rss_growth_kib        peak resident memory for 10,000,000 lines less that for
//                              1,000,000
//   tail_rss_after_long_lines_mib  resident memory at the defaults once 20,000 lines of
//                              64 KiB and then 1,000,000 short ones have gone through (the
//                              short ones alone are printed beside it)
//   tail_open_ms_1gb           --once on a 1 GB file: wall time to the exit (a 10 MB file
//                              beside it)
//   tail_latency_ms            on Xvfb, a followed file written at 1,000 lines a second:
//                              median time from a line's write to its pixels on the server
//   tail_idle_wakeups_10s      on Xvfb, following a quiet file: context switches of all the
//                              viewer's threads in 10 s
//   tail_window_cpu_pct        on Xvfb, 1,000 lines a second on standard input: the CPU
//                              of the viewer's window thread, in % of a core (median of 5
//                              runs of 5 s)
//   tail_close_ms_under_flood  on Xvfb, 1,000,000 lines a second on standard input: the
//                              time from the window's close request to the exit
//   tail_filter_change_ms      in the viewer's window on the headless display, 10,000 kept
//                              lines of 100 bytes: a key typed into the filter field (each
//                              one a new filter), until the list shows what it lets through
//                              and has drawn it; the median of the keys typed
//   tail_ansi_ingest_vs_plain  10,000,000 lines of 100 bytes, each with one span coloured as
//                              grep --color=always colours a match, --once through a pipe,
//                              over the same lines plain (lines of 52 bytes beside it)
#include "SourceLines.h"
#include "TailWindow.h"
#include "XDriver.h"

#include <Application.h>
#include <InterfaceDefs.h>
#include <KitTesting.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kLinesPerBlock = 20000;
const size_t kLineBytes = 52;
// Where the viewer's rows start in its window, their height, and the tint of
// an error line.
const int kListTop = 29;
const int kRowHeight = 16;
const int kProbeX = 780;
const unsigned long kErrorTint = 0xffd6d6;

double Now()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void SleepUntil(double when)
{
	timespec target;
	target.tv_sec = time_t(when);
	target.tv_nsec = long((when - double(target.tv_sec)) * 1e9);
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, NULL) == EINTR) {
	}
}

double Median(std::vector<double> values)
{
	if (values.empty())
		return -1;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// The median as the figure, with how many were measured and the slowest.
void ReportMilliseconds(const char* figure, const char* what, const std::vector<double>& seconds)
{
	if (seconds.empty()) {
		fprintf(stderr, "%s: the viewer's window did not show\n", figure);
		return;
	}
	printf("  %zu %s, the slowest %.1f ms\n", seconds.size(), what,
		1000 * *std::max_element(seconds.begin(), seconds.end()));
	printf("%s: %.1f\n", figure, 1000 * Median(seconds));
}

// kLinesPerBlock different lines of lineBytes each, newline included; with
// coloured, the level is coloured as grep --color=always colours a match,
// the text the same.
std::string LineBlock(size_t lineBytes = kLineBytes, bool coloured = false)
{
	std::string block;
	std::string line;
	char time[32];
	for (int i = 0; i < kLinesPerBlock; i++) {
		snprintf(time, sizeof(time), "2026-12-22 10:%02d:%02d.%03d", i / 60 % 60, i % 60, i % 1000);
		const std::string rest = " worker-" + std::to_string(i % 8) + " item " + std::to_string(i);
		line = std::string(time) + " INFO" + rest;
		// Padded with spaces to the same length.
		line.append(lineBytes - 1 - line.size(), ' ');
		if (coloured)
			line.replace(24, 4, "\x1b[01;31m\x1b[KINFO\x1b[m\x1b[K");
		block += line + "\n";
	}
	return block;
}

bool WriteAll(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, data, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		data += written;
		size -= size_t(written);
	}
	return true;
}

// A child writing lines into fd: blocks of lines as fast as the reader takes
// them, or, with linesPerSecond, paced every millisecond; until count lines
// (0: until the reader goes).
pid_t StartWriter(int fd, long long count, long long linesPerSecond,
	const std::string& block = LineBlock())
{
	pid_t pid = fork();
	if (pid != 0)
		return pid;
	signal(SIGPIPE, SIG_IGN);
	if (linesPerSecond == 0) {
		for (long long written = 0; written < count; written += kLinesPerBlock) {
			if (!WriteAll(fd, block.data(), block.size()))
				_exit(1);
		}
		_exit(0);
	}
	const size_t perTick = size_t(linesPerSecond / 1000) * kLineBytes;
	size_t at = 0;
	double tick = Now();
	for (;;) {
		if (at + perTick > block.size())
			at = 0;
		if (!WriteAll(fd, block.data() + at, perTick))
			_exit(0);
		at += perTick;
		tick += 0.001;
		SleepUntil(tick);
	}
}

// Starts program with arguments; stdin from input unless -1; stdout to output
// unless -1, else with stderr to /dev/null; extra environment as NAME=VALUE.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, int input,
	const std::vector<std::string>& environment, int output = -1)
{
	pid_t pid = fork();
	if (pid != 0)
		return pid;
	if (input >= 0)
		dup2(input, STDIN_FILENO);
	int quiet = open("/dev/null", O_WRONLY);
	dup2(output >= 0 ? output : quiet, STDOUT_FILENO);
	dup2(quiet, STDERR_FILENO);
	for (const std::string& setting : environment)
		putenv(const_cast<char*>(setting.c_str()));
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(program.c_str()));
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(NULL);
	execvp(program.c_str(), argv.data());
	_exit(127);
}

void StopProgram(pid_t pid)
{
	kill(pid, SIGTERM);
	waitpid(pid, NULL, 0);
}

struct Finished {
	double seconds;
	long maxRssKib;
	int status;
};

// Pipes count lines of block into program and waits for it; its output to
// output unless -1.
Finished PipeThrough(const std::string& program, const std::vector<std::string>& arguments,
	long long count, int output = -1, const std::string& block = LineBlock())
{
	int fds[2];
	// Only the writer and the reader may hold the pipe's ends, or it never ends.
	if (pipe2(fds, O_CLOEXEC) != 0)
		return Finished{-1, -1, -1};
	const double start = Now();
	pid_t writer = StartWriter(fds[1], count, 0, block);
	pid_t reader = Spawn(program, arguments, fds[0], {"QB_DISPLAY=headless"}, output);
	close(fds[0]);
	close(fds[1]);
	int status = 0;
	rusage usage;
	wait4(reader, &status, 0, &usage);
	const double seconds = Now() - start;
	waitpid(writer, NULL, 0);
	return Finished{seconds, usage.ru_maxrss, status};
}

void Ingest()
{
	const long long lines = 10000000;
	std::vector<double> ours;
	std::vector<double> theirs;
	for (int round = 0; round < 3; round++) {
		ours.push_back(PipeThrough(QB_TAIL_PROGRAM, {"--once", "--lines", "10000"}, lines).seconds);
		theirs.push_back(PipeThrough("tail", {"-n", "10000"}, lines).seconds);
	}
	printf("  10,000,000 lines: quellbrook-tail %.3f s, tail %.3f s (medians of 3)\n", Median(ours),
		Median(theirs));
	printf("tail_ingest_vs_tail: %.2f\n", Median(ours) / Median(theirs));
}

void GrepAgainstGrep()
{
	const long long lines = 10000000;
	const std::string expression = "worker-3|item 4";
	// GNU grep stops at the first match when its output is /dev/null: it
	// counts into a file.
	FILE* counted = tmpfile();
	if (counted == NULL)
		return;
	std::vector<double> ours;
	std::vector<double> theirs;
	for (int round = 0; round < 3; round++) {
		ours.push_back(PipeThrough(QB_TAIL_PROGRAM,
			{"--once", "--lines", "10000", "--grep", expression}, lines).seconds);
		theirs.push_back(PipeThrough("grep", {"-E", "-c", expression}, lines, fileno(counted))
			.seconds);
	}
	fclose(counted);
	printf("  10,000,000 lines through '%s': quellbrook-tail %.3f s, grep -E -c %.3f s "
		"(medians of 3)\n", expression.c_str(), Median(ours), Median(theirs));
	printf("tail_grep_vs_grep: %.2f\n", Median(ours) / Median(theirs));
}

void AnsiIngest()
{
	const long long lines = 10000000;
	const std::vector<std::string> arguments = {"--once", "--lines", "10000"};
	double ratio = 0;
	for (size_t lineBytes : {size_t(100), kLineBytes}) {
		const std::string plain = LineBlock(lineBytes);
		const std::string coloured = LineBlock(lineBytes, true);
		std::vector<double> plainTimes;
		std::vector<double> colouredTimes;
		for (int round = 0; round < 3; round++) {
			plainTimes.push_back(PipeThrough(QB_TAIL_PROGRAM, arguments, lines, -1, plain).seconds);
			colouredTimes.push_back(
				PipeThrough(QB_TAIL_PROGRAM, arguments, lines, -1, coloured).seconds);
		}
		const double shown = Median(colouredTimes) / Median(plainTimes);
		printf("  10,000,000 lines of %zu bytes: coloured %.3f s, plain %.3f s, %.2f (medians of "
			"3; the coloured lines are %zu bytes)\n", lineBytes, Median(colouredTimes),
			Median(plainTimes), shown, coloured.size() / kLinesPerBlock);
		if (lineBytes == 100)
			ratio = shown;
	}
	printf("tail_ansi_ingest_vs_plain: %.2f\n", ratio);
}

// The viewer's window over one source of 10,000 kept lines of 100 bytes: each
// key typed into its filter field makes a new filter; the time from the key
// to the list that shows what it lets through, drawn.
void FilterChange()
{
	BApplication application("application/x-vnd.Harrowmont-Quellbrook-TailBench");
	qb::testing::UseHeadlessDisplay();
	const int32 kept = 10000;
	tail::SystemClock clock;
	tail::Arrival arrival;
	tail::LiveFilter live;
	tail::SourceLines source(size_t(kept), arrival);
	{
		const std::string block = LineBlock(100);
		tail::SourceLines::Writer writer(source);
		for (int32 i = 0; i < kept; i++)
			writer.Add(clock.Wall(), block.data() + size_t(i) * 100, 99, tail::LineKind::kWhole);
	}
	tail::ViewerSettings settings;
	settings.sources = {"bench"};
	settings.capacity = kept;
	settings.runFrames = false;
	tail::TailWindow* window = new tail::TailWindow(settings, {&source}, live, clock);
	window->Show();
	window->PostMessage(tail::kFrame);
	qb::testing::WaitForIdle(window);
	window->Lock();
	window->FilterField()->MakeFocus(true);
	window->Unlock();

	auto shows = [&](uint64 before) {
		window->Lock();
		const bool shown = window->ShownGeneration() > before
			&& window->ShownGeneration() == live.Generation();
		window->Unlock();
		return shown;
	};
	std::vector<double> times;
	const std::string typed = "worker-3";
	const char backspace[] = {char(B_BACKSPACE), 0};
	for (int round = 0; round < 5; round++) {
		std::vector<std::string> keys;
		for (char c : typed)
			keys.push_back(std::string(1, c));
		keys.insert(keys.end(), typed.size(), backspace);
		for (const std::string& key : keys) {
			const uint64 before = live.Generation();
			const double start = Now();
			qb::testing::KeyDown(window, key.c_str());
			while (!shows(before) && Now() - start < 20)
				usleep(100);
			qb::testing::WaitForIdle(window);
			times.push_back(Now() - start);
		}
	}
	window->Lock();
	window->Quit();
	ReportMilliseconds("tail_filter_change_ms", "keys typed", times);
}

// Resident memory of a running process, in KiB; -1 once it is gone.
long ResidentKib(pid_t pid)
{
	std::string path = "/proc/" + std::to_string(pid) + "/status";
	FILE* file = fopen(path.c_str(), "r");
	if (file == NULL)
		return -1;
	char line[256];
	long kib = -1;
	while (fgets(line, sizeof(line), file) != NULL) {
		if (sscanf(line, "VmRSS: %ld kB", &kib) == 1)
			break;
	}
	fclose(file);
	return kib;
}

// The viewer at its defaults on a pipe that stays open: longLines lines of
// 64 KiB, then 1,000,000 short ones; its resident memory once it has taken
// them all in and a second has passed.
long ResidentAfter(int longLines)
{
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return -1;
	pid_t viewer = Spawn(QB_TAIL_PROGRAM, {}, fds[0], {"QB_DISPLAY=headless"});
	close(fds[0]);
	std::string longLine(64 * 1024 - 1, 'x');
	longLine += '\n';
	bool written = true;
	for (int i = 0; i < longLines && written; i++)
		written = WriteAll(fds[1], longLine.data(), longLine.size());
	const std::string block = LineBlock();
	for (int i = 0; i < 1000000 / kLinesPerBlock && written; i++)
		written = WriteAll(fds[1], block.data(), block.size());
	// Everything written has been read once the pipe is empty.
	int unread = 1;
	while (written && ioctl(fds[1], FIONREAD, &unread) == 0 && unread > 0)
		usleep(10000);
	usleep(1000000);
	const long kib = ResidentKib(viewer);
	close(fds[1]);
	StopProgram(viewer);
	return kib;
}

void MemoryAfterLongLines()
{
	const long shortOnly = ResidentAfter(0);
	const long afterLong = ResidentAfter(20000);
	printf("  resident: %.1f MiB after 1,000,000 short lines alone, %.1f MiB after 20,000 of "
		"64 KiB first\n", double(shortOnly) / 1024, double(afterLong) / 1024);
	printf("tail_rss_after_long_lines_mib: %.1f\n", double(afterLong) / 1024);
}

std::string TemporaryDirectory()
{
	const char* temporary = getenv("TMPDIR");
	std::string directory = std::string(temporary != NULL ? temporary : P_tmpdir)
		+ "/quellbrook-tail-bench-XXXXXX";
	if (mkdtemp(&directory[0]) == NULL)
		return "";
	return directory;
}

// Writes a file of about bytes bytes of lines.
bool WriteLines(const std::string& path, long long bytes)
{
	int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (file < 0)
		return false;
	const std::string block = LineBlock();
	bool written = true;
	for (long long at = 0; at < bytes && written; at += (long long)block.size())
		written = WriteAll(file, block.data(), block.size());
	close(file);
	return written;
}

double OnceOn(const std::string& path)
{
	const double start = Now();
	pid_t viewer = Spawn(QB_TAIL_PROGRAM, {"--once", path}, -1, {"QB_DISPLAY=headless"});
	waitpid(viewer, NULL, 0);
	return Now() - start;
}

void OpenBigFile()
{
	const std::string directory = TemporaryDirectory();
	if (directory.empty())
		return;
	const std::string small = directory + "/small.log";
	const std::string big = directory + "/big.log";
	if (WriteLines(small, 10000000) && WriteLines(big, 1000000000)) {
		std::vector<double> smallTimes;
		std::vector<double> bigTimes;
		for (int round = 0; round < 3; round++) {
			smallTimes.push_back(OnceOn(small));
			bigTimes.push_back(OnceOn(big));
		}
		printf("  --once: %.1f ms on 10 MB, %.1f ms on 1 GB (medians of 3)\n",
			1000 * Median(smallTimes), 1000 * Median(bigTimes));
		printf("tail_open_ms_1gb: %.1f\n", 1000 * Median(bigTimes));
	}
	unlink(small.c_str());
	unlink(big.c_str());
	rmdir(directory.c_str());
}

void MemoryGrowth()
{
	const std::vector<std::string> arguments = {"--once", "--lines", "10000"};
	Finished small = PipeThrough(QB_TAIL_PROGRAM, arguments, 1000000);
	Finished large = PipeThrough(QB_TAIL_PROGRAM, arguments, 10000000);
	printf("  peak resident: %ld KiB for 1,000,000 lines, %ld KiB for 10,000,000\n",
		small.maxRssKib, large.maxRssKib);
	printf("tail_rss_growth_kib: %ld\n", large.maxRssKib - small.maxRssKib);
}

// Xvfb on a display it picks; stopped with the object.
class VirtualServer {
public:
	bool Start()
	{
		int fds[2];
		if (pipe(fds) != 0)
			return false;
		fPid = fork();
		if (fPid == 0) {
			close(fds[0]);
			int quiet = open("/dev/null", O_WRONLY);
			dup2(quiet, STDOUT_FILENO);
			dup2(quiet, STDERR_FILENO);
			std::string fd = std::to_string(fds[1]);
			execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
				"-nolisten", "tcp", (char*)NULL);
			_exit(127);
		}
		close(fds[1]);
		// The number comes with a newline, in as many reads as it takes.
		std::string number;
		char byte;
		while (read(fds[0], &byte, 1) == 1 && byte != '\n')
			number += byte;
		close(fds[0]);
		if (number.empty())
			return false;
		fName = ":" + number;
		return true;
	}
	~VirtualServer()
	{
		if (fPid > 0) {
			kill(fPid, SIGTERM);
			waitpid(fPid, NULL, 0);
		}
	}
	const std::string& Name() const { return fName; }

private:
	pid_t fPid = -1;
	std::string fName;
};

// Whether any visible row shows the error tint, read from the server.
bool TintShown(Display* display, Window window, int rows)
{
	XImage* image = XGetImage(display, window, kProbeX, kListTop, 1, rows * kRowHeight, AllPlanes,
		ZPixmap);
	if (image == NULL)
		return false;
	bool shown = false;
	for (int row = 0; row < rows && !shown; row++)
		shown = (XGetPixel(image, 0, row * kRowHeight + kRowHeight / 2) & 0xffffff) == kErrorTint;
	XDestroyImage(image);
	return shown;
}

// Context switches of all of a process's threads so far.
long long ContextSwitches(pid_t pid)
{
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* directory = opendir(tasks.c_str());
	if (directory == NULL)
		return -1;
	long long total = 0;
	while (dirent* entry = readdir(directory)) {
		if (entry->d_name[0] == '.')
			continue;
		FILE* status = fopen((tasks + "/" + entry->d_name + "/status").c_str(), "r");
		if (status == NULL)
			continue;
		char line[256];
		long long count;
		while (fgets(line, sizeof(line), status) != NULL) {
			if (sscanf(line, "voluntary_ctxt_switches: %lld", &count) == 1
				|| sscanf(line, "nonvoluntary_ctxt_switches: %lld", &count) == 1) {
				total += count;
			}
		}
		fclose(status);
	}
	closedir(directory);
	return total;
}

void IdleWakeups(const VirtualServer& server)
{
	const std::string directory = TemporaryDirectory();
	if (directory.empty())
		return;
	const std::string path = directory + "/quiet.log";
	WriteLines(path, 1000);
	const std::string display = "DISPLAY=" + server.Name();
	pid_t viewer = Spawn(QB_TAIL_PROGRAM, {path}, -1, {display, "QB_DISPLAY="});
	qb::XDriver driver(server.Name().c_str());
	Window window = driver.IsOpen() ? driver.WaitForWindow((path + " - *").c_str(), 20000) : 0;
	if (window != 0) {
		// Settled: the first lines are in and the title has shown its last rate.
		usleep(2000000);
		const long long before = ContextSwitches(viewer);
		usleep(10000000);
		const long long after = ContextSwitches(viewer);
		printf("tail_idle_wakeups_10s: %lld\n", after - before);
	} else {
		fprintf(stderr, "tail_idle_wakeups_10s: the viewer's window did not show\n");
	}
	StopProgram(viewer);
	unlink(path.c_str());
	rmdir(directory.c_str());
}

void Latency(const VirtualServer& server)
{
	const std::string directory = TemporaryDirectory();
	if (directory.empty())
		return;
	const std::string path = directory + "/followed.log";
	int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
	const std::string display = "DISPLAY=" + server.Name();
	pid_t viewer = Spawn(QB_TAIL_PROGRAM, {path}, -1, {display, "QB_DISPLAY="});
	qb::XDriver driver(server.Name().c_str());
	Window window = driver.IsOpen() ? driver.WaitForWindow((path + " - *").c_str(), 20000) : 0;
	Display* probe = XOpenDisplay(server.Name().c_str());
	std::vector<double> latencies;
	if (window != 0 && probe != NULL) {
		const int rows = 25;
		// Plain lines at 1,000 a second; every 100th an error line, whose
		// tint shows when it reaches the screen. By the next, the last one
		// has scrolled out of sight.
		const std::string plain = LineBlock().substr(0, kLineBytes);
		double tick = Now();
		for (int line = 0; line < 6000; line++) {
			const bool marker = line % 100 == 50;
			if (marker) {
				while (TintShown(probe, window, rows))
					usleep(500);
				const std::string text = "ERROR marker " + std::to_string(line) + "\n";
				const double written = Now();
				WriteAll(file, text.data(), text.size());
				while (!TintShown(probe, window, rows) && Now() - written < 2)
					usleep(200);
				latencies.push_back(Now() - written);
			} else {
				WriteAll(file, plain.data(), plain.size());
			}
			tick += 0.001;
			if (tick > Now())
				SleepUntil(tick);
		}
	}
	if (probe != NULL)
		XCloseDisplay(probe);
	StopProgram(viewer);
	close(file);
	unlink(path.c_str());
	rmdir(directory.c_str());
	ReportMilliseconds("tail_latency_ms", "lines timed", latencies);
}

// CPU time in seconds of the process's window thread (named "w>" and its
// title; the first of them, threads it starts take its name too), from the
// scheduler's count; -1 when there is none.
double WindowThreadSeconds(pid_t pid)
{
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* directory = opendir(tasks.c_str());
	if (directory == NULL)
		return -1;
	double seconds = -1;
	long first = 0;
	while (dirent* entry = readdir(directory)) {
		const long id = atol(entry->d_name);
		if (id <= 0 || (first != 0 && id > first))
			continue;
		const std::string task = tasks + "/" + entry->d_name;
		char name[32] = "";
		FILE* comm = fopen((task + "/comm").c_str(), "r");
		if (comm == NULL)
			continue;
		bool window = fgets(name, sizeof(name), comm) != NULL && strncmp(name, "w>", 2) == 0;
		fclose(comm);
		FILE* schedstat = window ? fopen((task + "/schedstat").c_str(), "r") : NULL;
		unsigned long long nanoseconds;
		if (schedstat != NULL && fscanf(schedstat, "%llu", &nanoseconds) == 1) {
			seconds = nanoseconds / 1e9;
			first = id;
		}
		if (schedstat != NULL)
			fclose(schedstat);
	}
	closedir(directory);
	return seconds;
}

// The window thread's share of a core while program shows lines coming at
// 1,000 a second, over 5 s once settled; -1 when it could not be read.
double WindowThreadShare(const VirtualServer& server, qb::XDriver& driver,
	const std::string& program)
{
	const std::string display = "DISPLAY=" + server.Name();
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return -1;
	pid_t writer = StartWriter(fds[1], 0, 1000);
	pid_t viewer = Spawn(program, {}, fds[0], {display, "QB_DISPLAY="});
	close(fds[0]);
	close(fds[1]);
	double share = -1;
	if (driver.WaitForWindow("standard input - *", 20000) != 0) {
		// Settled: the window drawn, the lines coming steadily.
		usleep(2000000);
		const double before = WindowThreadSeconds(viewer);
		const double start = Now();
		usleep(5000000);
		const double after = WindowThreadSeconds(viewer);
		if (before >= 0 && after >= 0)
			share = 100 * (after - before) / (Now() - start);
	}
	StopProgram(viewer);
	StopProgram(writer);
	return share;
}

// With a peer (another build of the viewer), its rounds alternate with ours.
void WindowThreadCpu(const VirtualServer& server, const std::string& peer)
{
	qb::XDriver driver(server.Name().c_str());
	std::vector<double> shares;
	std::vector<double> peerShares;
	// Five rounds: on a shared machine single runs differ by a fifth.
	for (int round = 0; round < 5 && driver.IsOpen(); round++) {
		const double share = WindowThreadShare(server, driver, QB_TAIL_PROGRAM);
		if (share >= 0)
			shares.push_back(share);
		const double peerShare = peer.empty() ? -1 : WindowThreadShare(server, driver, peer);
		if (peerShare >= 0)
			peerShares.push_back(peerShare);
	}
	if (shares.empty()) {
		fprintf(stderr, "tail_window_cpu_pct: no window thread measured\n");
		return;
	}
	printf("  the window thread at 1,000 lines a second: %zu runs of 5 s\n", shares.size());
	printf("tail_window_cpu_pct: %.2f\n", Median(shares));
	if (peerShares.empty())
		return;
	printf("  the peer's, alternating with ours: %.2f %% of a core\n", Median(peerShares));
	printf("tail_window_cpu_vs_peer: %.2f\n", Median(shares) / Median(peerShares));
}

void CloseUnderFlood(const VirtualServer& server)
{
	const std::string display = "DISPLAY=" + server.Name();
	qb::XDriver driver(server.Name().c_str());
	std::vector<double> closes;
	if (!driver.IsOpen())
		fprintf(stderr, "tail_bench: cannot open %s\n", server.Name().c_str());
	for (int round = 0; round < 3 && driver.IsOpen(); round++) {
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0)
			break;
		pid_t writer = StartWriter(fds[1], 0, 1000000);
		pid_t viewer = Spawn(QB_TAIL_PROGRAM, {}, fds[0], {display, "QB_DISPLAY="});
		close(fds[0]);
		close(fds[1]);
		Window window = driver.WaitForWindow("standard input - *", 20000);
		if (window == 0) {
			int status = 0;
			if (waitpid(viewer, &status, WNOHANG) == viewer)
				fprintf(stderr, "tail_bench: the viewer ended at once, status %d\n", status);
			StopProgram(viewer);
			StopProgram(writer);
			break;
		}
		// A second of the flood first.
		usleep(1000000);
		const double asked = Now();
		driver.RequestClose(window);
		int status = 0;
		waitpid(viewer, &status, 0);
		closes.push_back(Now() - asked);
		StopProgram(writer);
	}
	ReportMilliseconds("tail_close_ms_under_flood", "closes", closes);
}

}  // namespace

// With names (ingest, ansi, grep, growth, long-lines, open, filter, latency,
// idle, window-cpu, close), only those figures; --peer=PROGRAM measures
// another build of the viewer beside this one for window-cpu.
int main(int argc, char** argv)
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	const std::vector<std::string> names = {"ingest", "ansi", "grep", "growth", "long-lines",
		"open", "filter", "latency", "idle", "window-cpu", "close"};
	std::vector<std::string> chosen;
	std::string peer;
	for (int i = 1; i < argc; i++) {
		if (strncmp(argv[i], "--peer=", 7) == 0)
			peer = argv[i] + 7;
		else if (std::find(names.begin(), names.end(), argv[i]) != names.end())
			chosen.push_back(argv[i]);
	}
	auto wanted = [&](const char* name) {
		return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
	};
	if (wanted("ingest"))
		Ingest();
	if (wanted("ansi"))
		AnsiIngest();
	if (wanted("grep"))
		GrepAgainstGrep();
	if (wanted("growth"))
		MemoryGrowth();
	if (wanted("long-lines"))
		MemoryAfterLongLines();
	if (wanted("open"))
		OpenBigFile();
	if (wanted("filter"))
		FilterChange();
	if (!wanted("latency") && !wanted("idle") && !wanted("window-cpu") && !wanted("close"))
		return 0;
	VirtualServer server;
	if (!server.Start()) {
		fprintf(stderr, "tail_bench: no Xvfb, so no latency, idle or close figures\n");
		return 0;
	}
	if (wanted("latency"))
		Latency(server);
	if (wanted("idle"))
		IdleWakeups(server);
	if (wanted("window-cpu"))
		WindowThreadCpu(server, peer);
	if (wanted("close"))
		CloseUnderFlood(server);
	return 0;
}
