// SPDX-License-Identifier: MIT
// The X server going away under a program that is drawing: the program says
// "display connection lost" once and exits with status 1, however many of
// its threads were talking to the server.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"
#include "XServerTest.h"

namespace {

using namespace qb::e2e;

const char* kTitle = "Quellbrook batch readback";

class DisplayLostTest : public XServerTest {};

TEST_F(DisplayLostTest, AProgramDrawingWhenTheServerDiesSaysSoOnceAndExitsWithOne)
{
	ChildProcess program;
	// Its standard error joins the output read here.
	ASSERT_TRUE(program.Start("/bin/sh", {"-c", "exec \"$0\" 2>&1", QB_BATCH_WINDOW},
		fServer.ClientEnvironment(), true));
	{
		qb::XDriver driver(fServer.DisplayName().c_str());
		ASSERT_TRUE(driver.IsOpen());
		Window window = driver.WaitForWindow(kTitle, kPatienceMs);
		ASSERT_NE(window, 0u);
		// Held down, the key repeats: batch after batch while the server dies.
		ASSERT_TRUE(driver.HoldKey(window, "5"));
		ASSERT_TRUE(WaitFor([&] { return CountOf(program.Output(), "done 5") >= 5; }));
	}
	fServer.Kill();
	EXPECT_EQ(program.WaitForExit(kPatienceMs), 1);
	EXPECT_EQ(CountOf(program.Output(), "display connection lost"), 1) << program.Output();
}

}  // namespace
