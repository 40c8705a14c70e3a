// SPDX-License-Identifier: MIT
#include "Wait.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qbtest {

namespace {

// Polls a condition with doubling sleeps, from 500 microseconds up to a ceiling of 20
// milliseconds, until it holds or a steady-clock deadline passes.
const std::chrono::microseconds kFirstPoll(500);
const std::chrono::microseconds kLongestPoll(20000);

}  // namespace

bool WaitFor(const std::function<bool()>& condition, int64_t timeout)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
	std::chrono::microseconds poll = kFirstPoll;
	for (;;) {
		if (condition())
			return true;
		// Checked after the condition, so even a zero timeout tests it once.
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(poll);
		poll = std::min(poll * 2, kLongestPoll);
	}
}

}  // namespace qbtest
