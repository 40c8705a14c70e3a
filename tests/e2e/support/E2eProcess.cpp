// SPDX-License-Identifier: MIT
#include "E2eProcess.h"

#include <errno.h>
#include <stdio.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs programs for tests as child processes and builds a private X server on top of them.
// ChildProcess prepares arguments and environment, forks, and lets a reader thread gather the
// output, which the test reads under a lock; WaitForExit reaps the child and keeps its status.
// XvfbServer starts Xvfb through it and learns the display number over a pipe, so its display name
// is of use only after Start succeeds. DelayedLink needs a server that is already started, as it
// passes that server's port to its program.
extern char** environ;

namespace qb {
namespace e2e {

namespace {

const int kStopGraceMs = 5000;

std::string NameOf(const std::string& entry)
{
	return entry.substr(0, entry.find('='));
}

// Entries named in either list are dropped before the new ones are appended, so an inherited value
// cannot shadow a changed one: DISPLAY=:0 with DISPLAY set to :5 leaves only DISPLAY=:5.
std::vector<std::string> ChangedEnvironment(const ChildProcess::Environment& changes)
{
	std::vector<std::string> result;
	for (char** entry = environ; *entry != NULL; entry++) {
		std::string name = NameOf(*entry);
		bool dropped = false;
		for (const std::string& unset : changes.unset)
			dropped = dropped || unset == name;
		for (const auto& set : changes.set)
			dropped = dropped || set.first == name;
		if (!dropped)
			result.push_back(*entry);
	}
	for (const auto& set : changes.set)
		result.push_back(set.first + "=" + set.second);
	return result;
}

// The pointers borrow the strings' own buffers, so the vector must stay alive and unchanged until
// execve; the closing NULL is how execve finds the end.
std::vector<char*> PointersTo(std::vector<std::string>& strings)
{
	std::vector<char*> pointers;
	for (std::string& text : strings)
		pointers.push_back(&text[0]);
	pointers.push_back(NULL);
	return pointers;
}

}  // namespace

std::string FindInPath(const char* program)
{
	const char* path = getenv("PATH");
	if (path == NULL)
		return std::string();
	std::string paths(path);
	size_t start = 0;
	while (start <= paths.size()) {
		size_t end = paths.find(':', start);
		if (end == std::string::npos)
			end = paths.size();
		std::string candidate = paths.substr(start, end - start) + "/" + program;
		// An empty PATH entry, as in "/a::/b", has end equal to start and is skipped.
		if (end > start && access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return std::string();
}

int CountOf(const std::string& text, const std::string& word)
{
	int count = 0;
	// Stepping on by one character counts overlaps too: "aa" occurs twice in "aaa".
	for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
		count++;
	return count;
}

ChildProcess::~ChildProcess()
{
	Stop();
}

bool ChildProcess::Start(const std::string& path, const std::vector<std::string>& arguments,
	const Environment& environment, bool captureOutput, int extraFd)
{
	// Everything the child needs is built before fork: between fork and exec
	// a child of a threaded process may only make async-signal-safe calls.
	std::vector<std::string> argumentStrings;
	argumentStrings.push_back(path);
	argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
	std::vector<char*> argv = PointersTo(argumentStrings);
	std::vector<std::string> environmentStrings = ChangedEnvironment(environment);
	std::vector<char*> envp = PointersTo(environmentStrings);

	int output[2] = {-1, -1};
	if (captureOutput && pipe2(output, O_CLOEXEC) != 0)
		return false;

	const pid_t parent = getpid();
	fPid = fork();
	if (fPid < 0) {
		if (captureOutput) {
			close(output[0]);
			close(output[1]);
		}
		return false;
	}
	if (fPid == 0) {
		// A test killed on its timeout takes its children with it.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		// If the parent died before prctl took effect, no signal will come; getppid has changed by
		// then, so the child leaves by itself.
		if (getppid() != parent)
			_exit(127);
		if (captureOutput)
			dup2(output[1], STDOUT_FILENO);
		if (extraFd >= 0)
			fcntl(extraFd, F_SETFD, 0);
		execve(argv[0], argv.data(), envp.data());
		// A failed exec shows only as exit status 127, since Start returns true in the parent
		// either way. _exit skips the exit handlers and stdio buffers copied from the parent.
		_exit(127);
	}
	if (captureOutput) {
		// The parent must drop its copy of the write end, or read would never report the end of
		// the output.
		close(output[1]);
		fReader = std::thread(&ChildProcess::Collect, this, output[0]);
	}
	return true;
}

void ChildProcess::Collect(int fd)
{
	char buffer[4096];
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		// Held for the append alone, not for the blocking read, so Output can be called while the
		// child is silent.
		std::lock_guard<std::mutex> hold(fLock);
		fOutput.append(buffer, size_t(got));
	}
	close(fd);
}

std::string ChildProcess::Output() const
{
	std::lock_guard<std::mutex> hold(fLock);
	return fOutput;
}

int ChildProcess::WaitForExit(int timeoutMs)
{
	if (fPid <= 0)
		return fStatus;
	int status = 0;
	bool ended = WaitFor([&] { return waitpid(fPid, &status, WNOHANG) == fPid; },
		int64_t(timeoutMs) * 1000);
	// fPid stays set, so the caller can wait again or send a stronger signal.
	if (!ended)
		return -1;
	// SIGKILL is signal 9, so a child killed by it gives 137.
	fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	// Reaping frees the pid for reuse; forgetting it keeps a later Stop from signalling an
	// unrelated process.
	fPid = -1;
	// The child is gone, so the pipe reaches its end once what it wrote is read.
	if (fReader.joinable())
		fReader.join();
	return fStatus;
}

void ChildProcess::Stop()
{
	if (fPid > 0) {
		kill(fPid, SIGTERM);
		// A reaped child's status is never negative, so this means the wait timed out; the two
		// waits together can take 10 seconds.
		if (WaitForExit(kStopGraceMs) < 0) {
			kill(fPid, SIGKILL);
			WaitForExit(kStopGraceMs);
		}
	}
	if (fReader.joinable())
		fReader.join();
}

XvfbServer::~XvfbServer()
{
	// Stopped here rather than left to the member's destructor, which would run only after the
	// authority file was removed.
	fServer.Stop();
	if (!fAuthority.empty())
		unlink(fAuthority.c_str());
}

// One cookie for every display (family "wild", no display number), in the
// authority file's binary form.
static bool WriteAuthority(const std::string& path)
{
	unsigned char cookie[16];
	int random = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
	bool read16 = random >= 0 && read(random, cookie, sizeof(cookie)) == (ssize_t)sizeof(cookie);
	if (random >= 0)
		close(random);
	FILE* file = read16 ? fopen(path.c_str(), "wb") : NULL;
	if (file == NULL)
		return false;
	const char name[] = "MIT-MAGIC-COOKIE-1";
	const unsigned char head[] = {0xff, 0xff, 0, 0, 0, 0, 0, sizeof(name) - 1};
	const unsigned char length[] = {0, sizeof(cookie)};
	bool written = fwrite(head, sizeof(head), 1, file) == 1
		&& fwrite(name, sizeof(name) - 1, 1, file) == 1
		&& fwrite(length, sizeof(length), 1, file) == 1
		&& fwrite(cookie, sizeof(cookie), 1, file) == 1;
	// fclose comes first so the file is closed even after a failed write; its result counts
	// because buffered bytes may fail only then.
	return fclose(file) == 0 && written;
}

bool XvfbServer::Start(std::string* error, const XvfbSetup& setup)
{
	std::string path = FindInPath("Xvfb");
	if (path.empty()) {
		*error = "Xvfb is not installed";
		return false;
	}
	std::vector<std::string> arguments;
	for (size_t i = 0; i < setup.screens.size(); i++) {
		arguments.push_back("-screen");
		arguments.push_back(std::to_string(i));
		arguments.push_back(setup.screens[i]);
	}
	if (setup.tcp) {
		const char* directory = getenv("TMPDIR");
		std::string pattern = std::string(directory != NULL ? directory : P_tmpdir)
			+ "/qb-e2e-auth-XXXXXX";
		// mkstemp fills in the X's in place and creates the file for its owner alone;
		// WriteAuthority then reopens it by that name.
		int file = mkstemp(&pattern[0]);
		if (file >= 0)
			close(file);
		if (file < 0 || !WriteAuthority(pattern)) {
			*error = "cannot write a cookie";
			return false;
		}
		fAuthority = pattern;
		// For the test's own clients as well as the programs it starts.
		setenv("XAUTHORITY", fAuthority.c_str(), 1);
		arguments.insert(arguments.end(), {"-listen", "tcp", "-auth", fAuthority});
	} else {
		arguments.insert(arguments.end(), {"-nolisten", "tcp"});
	}
	// A server left with no clients would otherwise reset, and refuse whoever
	// connects meanwhile: a test's programs come and go one at a time.
	arguments.push_back("-noreset");
	int channel[2];
	if (pipe2(channel, O_CLOEXEC) != 0) {
		*error = strerror(errno);
		return false;
	}
	arguments.insert(arguments.begin(), {"-displayfd", std::to_string(channel[1])});
	// Xvfb picks a free display number itself and writes it to the pipe.
	bool started = fServer.Start(path, arguments, ChildProcess::Environment(), false,
		channel[1]);
	// With this copy closed, a server that dies ends the loop below at once instead of after
	// kPatienceMs.
	close(channel[1]);
	std::string number;
	pollfd ready = {channel[0], POLLIN, 0};
	char byte;
	// The patience applies to each byte, not to the whole number. From "12" and a newline the loop
	// keeps "12", which makes the display ":12".
	while (started && poll(&ready, 1, kPatienceMs) == 1 && read(channel[0], &byte, 1) == 1
		&& byte != '\n') {
		number += byte;
	}
	close(channel[0]);
	if (number.empty()) {
		*error = "Xvfb did not report a display";
		fServer.Stop();
		return false;
	}
	fNumber = atoi(number.c_str());
	fDisplayName = ":" + number;
	return true;
}

bool DelayedLink::Start(const std::string& program, const XvfbServer& server, int delayMs,
	std::string* error)
{
	if (!fLink.Start(program, {std::to_string(server.TcpPort()), std::to_string(delayMs)},
			ChildProcess::Environment(), true)) {
		*error = "cannot start " + program;
		return false;
	}
	// It prints its display's number once it listens.
	if (!WaitFor([&] { return fLink.Output().find('\n') != std::string::npos; })) {
		*error = "the link did not report a display";
		return false;
	}
	// The host name makes clients connect over TCP, where a bare ":11" would mean the local
	// socket; "11" and a newline give "localhost:11".
	std::string output = fLink.Output();
	fDisplayName = "localhost:" + output.substr(0, output.find('\n'));
	return true;
}

ChildProcess::Environment XvfbServer::ClientEnvironment(const std::string& display) const
{
	ChildProcess::Environment environment;
	environment.set.push_back({"DISPLAY", display.empty() ? fDisplayName : display});
	if (!fAuthority.empty())
		environment.set.push_back({"XAUTHORITY", fAuthority});
	environment.unset = {"QB_DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
	return environment;
}

void XvfbServer::Kill()
{
	// The pid is -1 once the child is reaped, and kill with -1 would signal every process the user
	// may signal.
	if (fServer.Pid() > 0)
		kill(fServer.Pid(), SIGKILL);
	fServer.WaitForExit(kStopGraceMs);
}

}  // namespace e2e
}  // namespace qb
