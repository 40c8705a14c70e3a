// SPDX-License-Identifier: MIT
// A private X server for each test of a program on a real display, one 24-bit
// screen unless the fixture asks for others; the test is skipped where Xvfb is
// not installed. A fixture deriving from it calls
// its SetUp first and returns when that skipped or failed.
#ifndef QB_E2E_X_SERVER_TEST_H
#define QB_E2E_X_SERVER_TEST_H

#include <gtest/gtest.h>

#include "E2eProcess.h"

#include <string>

namespace qb {
namespace e2e {

class XServerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (FindInPath("Xvfb").empty())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(fServer.Start(&error, ServerSetup())) << error;
	}

	// The server a fixture's tests need: its screens, TCP.
	virtual XvfbSetup ServerSetup() const { return XvfbSetup(); }

	// Stopped after the members of a fixture built on this one: its X
	// connections and programs go before their server does.
	XvfbServer fServer;
};

}  // namespace e2e
}  // namespace qb

#endif
