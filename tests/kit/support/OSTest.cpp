// SPDX-License-Identifier: MIT
#include <OS.h>

#include <gtest/gtest.h>

// Times a 2 ms snooze with the system clock; waking late still passes.
TEST(SystemTime, IsMonotonicAndSnoozeWaitsAtLeastTheTimeAsked)
{
	bigtime_t start = system_time();
	ASSERT_EQ(snooze(2000), B_OK);
	bigtime_t end = system_time();
	EXPECT_GE(end - start, 2000);
	EXPECT_GT(start, 0);
}
