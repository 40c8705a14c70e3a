// SPDX-License-Identifier: MIT
// The X server going away under a program that is drawing: the program says
// "display connection lost" once and exits with status 1, however many of
// its threads were talking to the server.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"

#include <string>

namespace {

const char* kTitle = "Quellbrook batch readback";
const int kWaitMs = 20000;

TEST(DisplayLostTest, AProgramDrawingWhenTheServerDiesSaysSoOnceAndExitsWithOne)
{
	if (qb::e2e::FindInPath("Xvfb").empty())
		GTEST_SKIP() << "Xvfb is not installed";
	qb::e2e::XvfbServer server;
	std::string error;
	ASSERT_TRUE(server.Start(&error)) << error;
	qb::e2e::ChildProcess program;
	// Its standard error joins the output read here.
	ASSERT_TRUE(program.Start("/bin/sh", {"-c", "exec \"$0\" 2>&1", QB_BATCH_WINDOW},
		server.ClientEnvironment(), true));
	{
		qb::XDriver driver(server.DisplayName().c_str());
		ASSERT_TRUE(driver.IsOpen());
		Window window = driver.WaitForWindow(kTitle, kWaitMs);
		ASSERT_NE(window, 0u);
		// Held down, the key repeats: batch after batch while the server dies.
		ASSERT_TRUE(driver.HoldKey(window, "5"));
		ASSERT_TRUE(qb::e2e::WaitUntil(
			[&] { return qb::e2e::CountOf(program.Output(), "done 5") >= 5; }, kWaitMs));
	}
	server.Kill();
	EXPECT_EQ(program.WaitForExit(kWaitMs), 1);
	EXPECT_EQ(qb::e2e::CountOf(program.Output(), "display connection lost"), 1) << program.Output();
}

}  // namespace
