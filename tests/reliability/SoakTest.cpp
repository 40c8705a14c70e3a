// SPDX-License-Identifier: MIT
// A short soak: the demonstration's timer path at full speed keeps resident
// memory flat once the ring has long been full. The long one, with its figure,
// is the reliability benchmark.
#include "ReliabilitySupport.h"

namespace {

class SoakTest : public HeadlessTest {};

TEST_F(SoakTest, ResidentMemoryStaysFlatOnceTheRingIsFull)
{
	if (kSanitizedBuild)
		GTEST_SKIP() << "the sanitizers' allocators hold freed memory back on purpose";
	DemoWindow demo;
	ASSERT_TRUE(demo.Open());
	ASSERT_TRUE(DriveTimerBatches(demo.window, demo.top, 10000));
	const int64 warm = ResidentMemoryKiB();
	ASSERT_GE(warm, 0);

	ASSERT_TRUE(DriveTimerBatches(demo.window, demo.top, 50000));

	// A batch makes five items of some 250 bytes each; keeping back as little
	// as 50 bytes a batch would pass this bound.
	EXPECT_LT(ResidentMemoryKiB() - warm, 2048);
	EXPECT_TRUE(demo.CloseAndWait());
}

}  // namespace
