// SPDX-License-Identifier: MIT
// Helpers for tests that run built programs on a real X server: a private Xvfb
// on a display number it picks itself, and a child program whose standard
// output the test reads while it runs.
#ifndef QB_E2E_PROCESS_H
#define QB_E2E_PROCESS_H

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Wait.h"

namespace qb {
namespace e2e {

using qbtest::kPatienceMs;
using qbtest::WaitFor;

// The full path of an executable found through PATH; empty when there is none.
std::string FindInPath(const char* program);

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

// What an Xvfb server is made of.
struct XvfbSetup {
	// One -screen each, as "WIDTHxHEIGHTxDEPTH".
	std::vector<std::string> screens = {"1024x768x24"};
	// Also listening on TCP (port 6000 + the display's number). The server
	// then takes only clients holding a cookie of its own, this process's
	// too: XAUTHORITY names it from Start on.
	bool tcp = false;
};

// Xvfb on a free display, with one 24-bit screen unless asked otherwise.
class XvfbServer {
public:
	~XvfbServer();

	// What a program started on this server needs: its DISPLAY (the server's
	// own unless another way to it is given, a DelayedLink's say), and none of
	// the settings that would send it to another display.
	ChildProcess::Environment ClientEnvironment(const std::string& display = "") const;
	// False, with a reason, when the server did not come up.
	bool Start(std::string* error, const XvfbSetup& setup = XvfbSetup());
	// ":N"
	const std::string& DisplayName() const { return fDisplayName; }
	int TcpPort() const { return 6000 + fNumber; }
	// For a test that freezes the server (SIGSTOP) and thaws it.
	pid_t Pid() const { return fServer.Pid(); }
	// Ends the server as a crash would, with its clients still connected.
	void Kill();

private:
	ChildProcess fServer;
	std::string fDisplayName;
	int fNumber = 0;
	std::string fAuthority;  // the cookie's file, when there is one
};

// A link to a server's TCP port that holds everything for a while each way
// (quellbrook-delay-link), as a display reached over ssh -X is.
class DelayedLink {
public:
	// False, with a reason, when the link did not come up.
	bool Start(const std::string& program, const XvfbServer& server, int delayMs,
		std::string* error);
	// "localhost:N", for DISPLAY.
	const std::string& DisplayName() const { return fDisplayName; }

private:
	ChildProcess fLink;
	std::string fDisplayName;
};

}  // namespace e2e
}  // namespace qb

#endif
