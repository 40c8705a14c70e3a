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
#include "XServerTest.h"

#include <signal.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace e2e {

const char* const kDemoTitle = "The Quellbrook Sample App";
const uint32_t kTopViewColor = 0xff8080;
// The top view's timer.
const long long kTimerIntervalUs = 50000;

class DemoProgramTest : public XServerTest {
protected:
	void SetUp() override
	{
		XServerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;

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
		fWindow = fDriver->WaitForWindow(kDemoTitle, kPatienceMs);
		ASSERT_NE(fWindow, 0u) << "no window titled \"" << kDemoTitle << "\"";
	}

	std::vector<DumpedMessage> Dump() { return ParseDump(fProgram.Output()); }

	::testing::AssertionResult DumpReaches(const std::string& code, int count,
		int timeoutMs = kPatienceMs)
	{
		if (WaitFor([&] { return CountOf(Dump(), code) >= count; }, int64_t(timeoutMs) * 1000))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "the dump holds " << CountOf(Dump(), code)
			<< " '" << code << "', not " << count << ":\n" << fProgram.Output();
	}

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
