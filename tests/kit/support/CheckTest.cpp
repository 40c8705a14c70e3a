// SPDX-License-Identifier: MIT
// The kit's invariant check: where it is on, a broken invariant stops the
// program and says where and what; where it is off, the condition is not
// even evaluated.
#include "support/Check.h"

#include <gtest/gtest.h>

namespace {

TEST(KitCheck, ABrokenInvariantStopsTheProgramWithItsPlaceOrCostsNothingWhenOff)
{
	int evaluated = 0;
	QB_CHECK(++evaluated == 1);
#ifdef QB_CHECKS
	EXPECT_EQ(evaluated, 1);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(QB_CHECK(evaluated == 2),
		"CheckTest\\.cpp:[0-9]+: kit invariant broken: evaluated == 2");
#else
	EXPECT_EQ(evaluated, 0);
	QB_CHECK(evaluated == 2);
#endif
}

}  // namespace
