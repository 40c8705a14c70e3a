// SPDX-License-Identifier: MIT
#include "Clock.h"

#include <time.h>

namespace tail {

namespace {

// Reads a kernel clock in whole microseconds, dropping the rest: 2 s and 3,500 ns come out as
// 2,000,003.
bigtime_t Read(clockid_t id)
{
	timespec now;
	clock_gettime(id, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

bigtime_t SystemClock::Steady() const
{
	return Read(CLOCK_MONOTONIC);
}

bigtime_t SystemClock::Wall() const
{
	return Read(CLOCK_REALTIME);
}

}  // namespace tail
