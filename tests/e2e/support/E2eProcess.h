// SPDX-License-Identifier: MIT
// Helpers for tests that run built programs on a real X server: a private Xvfb
// on a display number it picks itself, and a child program whose standard
// output the test reads while it runs.
#ifndef QB_E2E_PROCESS_H
#define QB_E2E_PROCESS_H

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qb {
namespace e2e {

// The full path of an executable found through PATH; empty when there is none.
std::string FindInPath(const char* program);

// Polls condition every 20 ms until it holds or timeoutMs has passed; the
// final answer of condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// How often word occurs in text.
int CountOf(const std::string& text, const std::string& word);

class ChildProcess {
public:
	ChildProcess() {}
	// Ends a child still running.
	~ChildProcess();

	struct Environment {
		std::vector<std::pair<std::string, std::string>> set;
		std::vector<std::string> unset;
	};

	// Starts path with no arguments in this process's environment changed as
	// given. With captureOutput its standard output is collected; otherwise it
	// is inherited. extraFd, when not -1, stays open in the child.
	bool Start(const std::string& path, const std::vector<std::string>& arguments,
		const Environment& environment, bool captureOutput, int extraFd = -1);

	pid_t Pid() const { return fPid; }
	// What the child wrote to standard output so far.
	std::string Output() const;

	// The exit status (128 + the signal when killed), or -1 while it still
	// runs after timeoutMs. Once reported, the status is kept.
	int WaitForExit(int timeoutMs);
	// SIGTERM, then SIGKILL if it does not end within a few seconds.
	void Stop();

private:
	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	void Collect(int fd);

	pid_t fPid = -1;
	int fStatus = -1;
	std::thread fReader;
	mutable std::mutex fLock;
	std::string fOutput;
};

// Xvfb on a free display, with one 24-bit screen.
class XvfbServer {
public:
	// What a program started on this server needs: its DISPLAY, and none of
	// the settings that would send it to another display.
	ChildProcess::Environment ClientEnvironment() const;
	// False, with a reason, when the server did not come up.
	bool Start(std::string* error);
	// ":N"
	const std::string& DisplayName() const { return fDisplayName; }
	// For a test that freezes the server (SIGSTOP) and thaws it.
	pid_t Pid() const { return fServer.Pid(); }
	// Ends the server as a crash would, with its clients still connected.
	void Kill();

private:
	ChildProcess fServer;
	std::string fDisplayName;
};

}  // namespace e2e
}  // namespace qb

#endif
