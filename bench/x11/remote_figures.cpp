// SPDX-License-Identifier: MIT
// What a user of the demonstration feels when it runs on a display reached
// through a slow link (as with ssh -X): the program's connection goes through
// the link, while the user's input and the readback go straight to the server.
// Prints, as `PREFIXnameSUFFIX: value`:
//   resize_settle_s               200 sizes sent in 0.8 s: from the last one until a
//                                 key pressed after them has been handled
//   close_after_resizes_s         200 sizes, then a close request: until the program ends
//   timer_batches_10s             the timer's batches in 10 s
//   key_lag_ms                    20 spaces at 10 a second with the timer on: from the
//                                 last press to its entry (key_lag_first_ms, key_lag_max_ms)
//   whole_window_exposures_pct    a window dragged over it with the timer on: the share
//                                 of exposures repainted as the whole window
//   exposures                     how many exposures it was told of then
//   drag_mib                      the pixels it sent in that run, in MiB
//   remote_figures PROGRAM SERVER_DISPLAY PROGRAM_DISPLAY PREFIX SUFFIX
// PROGRAM is remote_demo, the demonstration that tells its display's counts at its end.
#include "XDriver.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* kTitle = "The Quellbrook Sample App";
// Slow links make everything slow; no figure waits longer than this.
const double kPatienceS = 120;

double Now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

void SleepUntil(double when)
{
	double left = when - Now();
	if (left > 0)
		std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

// The program on the display given, its standard output read line by line
// as it comes, each line with the time it came.
class Program {
public:
	Program(const char* path, const char* display)
	{
		int output[2];
		if (pipe2(output, O_CLOEXEC) != 0)
			return;
		std::string setting = std::string("DISPLAY=") + display;
		std::vector<char*> environment;
		for (char** entry = environ; *entry != NULL; entry++) {
			if (strncmp(*entry, "DISPLAY=", 8) != 0)
				environment.push_back(*entry);
		}
		environment.push_back(&setting[0]);
		environment.push_back(NULL);
		char* argv[] = {const_cast<char*>(path), NULL};
		fPid = fork();
		if (fPid == 0) {
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			dup2(output[1], STDOUT_FILENO);
			execve(path, argv, environment.data());
			_exit(127);
		}
		close(output[1]);
		fReader = std::thread(&Program::Read, this, output[0]);
	}

	~Program()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, NULL, 0);
		}
		if (fReader.joinable())
			fReader.join();
	}

	// The time the count-th line holding text came (counted from the
	// start), or -1 if it did not within kPatienceS.
	double WaitForLine(const char* text, int count)
	{
		std::unique_lock<std::mutex> hold(fLock);
		double found = -1;
		fChanged.wait_for(hold, std::chrono::duration<double>(kPatienceS), [&] {
			int seen = 0;
			for (const Line& line : fLines) {
				if (line.text.find(text) != std::string::npos && ++seen == count) {
					found = line.time;
					return true;
				}
			}
			return fEnded;
		});
		return found;
	}

	int CountLines(const char* text, double from, double to)
	{
		std::lock_guard<std::mutex> hold(fLock);
		return (int)std::count_if(fLines.begin(), fLines.end(), [&](const Line& line) {
			return line.time >= from && line.time < to
				&& line.text.find(text) != std::string::npos;
		});
	}

	// The number after "name: " in the output, or -1.
	double Figure(const char* name)
	{
		std::lock_guard<std::mutex> hold(fLock);
		std::string prefix = std::string(name) + ": ";
		for (const Line& line : fLines) {
			if (line.text.compare(0, prefix.size(), prefix) == 0)
				return atof(line.text.c_str() + prefix.size());
		}
		return -1;
	}

	// The time the program ended, or -1 if it did not within kPatienceS.
	// Its window may outlive it by the link's delay.
	double WaitForExit()
	{
		double deadline = Now() + kPatienceS;
		while (Now() < deadline) {
			int status;
			if (waitpid(fPid, &status, WNOHANG) == fPid) {
				double ended = Now();
				fPid = -1;
				fReader.join();
				return ended;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return -1;
	}

private:
	struct Line {
		double time;
		std::string text;
	};

	void Read(int fd)
	{
		std::string partial;
		char buffer[4096];
		ssize_t got;
		while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
			double now = Now();
			std::lock_guard<std::mutex> hold(fLock);
			partial.append(buffer, (size_t)got);
			size_t end;
			while ((end = partial.find('\n')) != std::string::npos) {
				fLines.push_back(Line{now, partial.substr(0, end)});
				partial.erase(0, end + 1);
			}
			fChanged.notify_all();
		}
		close(fd);
		std::lock_guard<std::mutex> hold(fLock);
		fEnded = true;
		fChanged.notify_all();
	}

	pid_t fPid = -1;
	std::thread fReader;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Line> fLines;
	bool fEnded = false;
};

// 200 sizes in 0.8 s, as a user dragging the corner; returns when the last was sent.
double SendResizes(qb::XDriver& driver, Window window)
{
	double start = Now();
	for (int i = 0; i < 200; i++) {
		driver.Resize(window, 451 + (i * 37) % 200, 151 + (i * 23) % 150);
		SleepUntil(start + (i + 1) * 0.004);
	}
	return Now();
}

// What each figure's name starts and ends with.
std::string sPrefix;
std::string sSuffix;

void Print(const char* name, double value)
{
	printf("%s%s%s: %.3f\n", sPrefix.c_str(), name, sSuffix.c_str(), value);
	fflush(stdout);
}

// The window of a run before goes once the link has carried the end of its
// connection; a new run waits for that, so that it finds its own window.
void WaitForNoWindow(qb::XDriver& driver)
{
	for (double deadline = Now() + kPatienceS; driver.WindowExists(kTitle) && Now() < deadline;)
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Waits until the program's window has shown and handles a key: a first entry.
Window StartAndWaitReady(Program& program, qb::XDriver& driver)
{
	Window window = driver.WaitForWindow(kTitle, (int)(kPatienceS * 1000));
	if (window == 0)
		return 0;
	driver.Key(window, "space");
	return program.WaitForLine("what = 'adde'", 1) < 0 ? 0 : window;
}

bool Resizing(const char* path, const char* programDisplay, qb::XDriver& driver)
{
	WaitForNoWindow(driver);
	Program program(path, programDisplay);
	Window window = StartAndWaitReady(program, driver);
	if (window == 0)
		return false;
	double sent = SendResizes(driver, window);
	driver.Key(window, "space");
	double handled = program.WaitForLine("what = 'adde'", 2);
	if (handled < 0)
		return false;
	Print("resize_settle_s", handled - sent);

	sent = SendResizes(driver, window);
	driver.RequestClose(window);
	double ended = program.WaitForExit();
	if (ended < 0)
		return false;
	Print("close_after_resizes_s", ended - sent);
	return true;
}

bool Timer(const char* path, const char* programDisplay, qb::XDriver& driver)
{
	WaitForNoWindow(driver);
	Program program(path, programDisplay);
	Window window = StartAndWaitReady(program, driver);
	if (window == 0)
		return false;
	// "Add an entry" has the focus; two tabs reach the timer's check box.
	driver.Key(window, "Tab");
	driver.Key(window, "Tab");
	driver.Key(window, "space");
	if (program.WaitForLine("what = 'auto'", 1) < 0)
		return false;
	double from = Now() + 0.5;
	SleepUntil(from + 10);
	Print("timer_batches_10s", program.CountLines("what = 'auto'", from, from + 10));

	// Back to "Add an entry", then 20 spaces at 10 a second.
	driver.Key(window, "Shift_L+Tab");
	driver.Key(window, "Shift_L+Tab");
	const int presses = 20;
	std::vector<double> pressed;
	double start = Now() + 0.2;
	for (int i = 0; i < presses; i++) {
		SleepUntil(start + i * 0.1);
		pressed.push_back(Now());
		driver.Key(window, "space");
	}
	double first = 0, last = 0, worst = 0;
	for (int i = 0; i < presses; i++) {
		// The first entry came from the readiness key.
		double handled = program.WaitForLine("what = 'adde'", i + 2);
		if (handled < 0)
			return false;
		double lag = (handled - pressed[i]) * 1000;
		if (i == 0)
			first = lag;
		last = lag;
		worst = std::max(worst, lag);
	}
	Print("key_lag_ms", last);
	Print("key_lag_first_ms", first);
	Print("key_lag_max_ms", worst);

	driver.RequestClose(window);
	return program.WaitForExit() >= 0;
}

bool Exposures(const char* path, const char* programDisplay, qb::XDriver& driver)
{
	WaitForNoWindow(driver);
	Program program(path, programDisplay);
	Window window = StartAndWaitReady(program, driver);
	if (window == 0)
		return false;
	// Tall enough that each batch moves the rows on screen by a copy.
	driver.Resize(window, 700, 500);
	driver.Key(window, "Tab");
	driver.Key(window, "Tab");
	driver.Key(window, "space");
	if (program.WaitForLine("what = 'auto'", 1) < 0)
		return false;
	// Another client's window dragged across while the timer runs.
	int left, top, width, height;
	if (!driver.Geometry(window, &left, &top, &width, &height))
		return false;
	Window cover = driver.Cover(left - 100, top + 100, 120, 200);
	for (int step = 0; step <= 100; step++) {
		driver.Move(cover, left - 100 + step * (width + 100) / 100, top + 100 + step % 7);
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	driver.Uncover(cover);
	// The timer off; once that has been handled, so have the exposures before it.
	driver.Key(window, "space");
	if (program.WaitForLine("what = 'timr'", 2) < 0)
		return false;
	driver.RequestClose(window);
	if (program.WaitForExit() < 0)
		return false;
	double exposures = program.Figure("exposures");
	double whole = program.Figure("whole_window_exposures");
	if (exposures <= 0)
		return false;
	Print("whole_window_exposures_pct", 100 * whole / exposures);
	Print("drag_mib", program.Figure("presented_bytes") / (1024 * 1024));
	Print("exposures", exposures);
	return true;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 6) {
		fprintf(stderr,
			"usage: remote_figures PROGRAM SERVER_DISPLAY PROGRAM_DISPLAY PREFIX SUFFIX\n");
		return 2;
	}
	qb::XDriver driver(argv[2]);
	if (!driver.IsOpen()) {
		fprintf(stderr, "remote_figures: cannot open %s\n", argv[2]);
		return 1;
	}
	sPrefix = argv[4];
	sSuffix = argv[5];
	if (!Resizing(argv[1], argv[3], driver)) {
		fprintf(stderr, "remote_figures: the resizing figures did not come\n");
		return 1;
	}
	if (!Timer(argv[1], argv[3], driver)) {
		fprintf(stderr, "remote_figures: the timer figures did not come\n");
		return 1;
	}
	if (!Exposures(argv[1], argv[3], driver)) {
		fprintf(stderr, "remote_figures: the exposure figures did not come\n");
		return 1;
	}
	return 0;
}
