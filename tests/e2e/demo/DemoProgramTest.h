// SPDX-License-Identifier: MIT
// What the tests of the built demonstration share: a private Xvfb, the program
// started on it, an X driver that found its window, the message dump read
// from its standard output, and the reference that knows its layout.
#ifndef QB_DEMO_PROGRAM_TEST_H
#define QB_DEMO_PROGRAM_TEST_H

// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "DemoDump.h"
#include "DemoReference.h"
#include "E2eProcess.h"
#include "XDriver.h"

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qb {
namespace e2e {

const char* const kDemoTitle = "The Quellbrook Sample App";
// Generous: the machines are shared and the suite also runs under sanitizers.
const int kWaitMs = 20000;
const uint32_t kTopViewColor = 0xff8080;

inline void Pause(int ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class DemoProgramTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (FindInPath("Xvfb").empty())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;

		CreateApplication();
		fHaveApplication = true;
		fReference.reset(new DemoReference);
		fLayout = fReference->Layout();
		fRowHeight = fReference->RowHeight();
	}

	void TearDown() override
	{
		// Whatever a test did to the server, it runs again before it is stopped.
		if (fServer.Pid() > 0)
			kill(fServer.Pid(), SIGCONT);
		// The X connection goes before its server does.
		fDriver.reset();
		fProgram.Stop();
		fReference.reset();
		if (fHaveApplication)
			DeleteApplication();
	}

	// Starts the demonstration through the shell, which applies redirections
	// to the descriptors the program starts with ("$1" is argument), with
	// settings added to its environment; waits for its window.
	void Launch(const std::string& redirections = "", const std::string& argument = "",
		const std::vector<std::pair<std::string, std::string>>& settings = {})
	{
		ChildProcess::Environment environment = fServer.ClientEnvironment();
		environment.set.insert(environment.set.end(), settings.begin(), settings.end());
		ASSERT_TRUE(fProgram.Start("/bin/sh",
			{"-c", "exec \"$0\" " + redirections, QB_DEMO_PROGRAM, argument}, environment, true));

		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
		fWindow = fDriver->WaitForWindow(kDemoTitle, kWaitMs);
		ASSERT_NE(fWindow, 0u) << "no window titled \"" << kDemoTitle << "\"";
	}

	std::vector<DumpedMessage> Dump() { return ParseDump(fProgram.Output()); }

	::testing::AssertionResult DumpReaches(const std::string& code, int count,
		int timeoutMs = kWaitMs)
	{
		if (WaitUntil([&] { return CountOf(Dump(), code) >= count; }, timeoutMs))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "the dump holds " << CountOf(Dump(), code)
			<< " '" << code << "', not " << count << ":\n" << fProgram.Output();
	}

	XvfbServer fServer;
	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	std::unique_ptr<DemoReference> fReference;
	bool fHaveApplication = false;
	Window fWindow = 0;
	DemoLayout fLayout;
	int fRowHeight = 0;
};

}  // namespace e2e
}  // namespace qb

#endif
