// SPDX-License-Identifier: MIT
// Waiting without guessing at sleeps, for every suite: the end-to-end ones,
// which drive other programs and link none of the kit, too.
#ifndef QB_TEST_WAIT_H
#define QB_TEST_WAIT_H

#include <stdint.h>

#include <functional>

namespace qbtest {

// How long any one wait of a test may take, in microseconds (as the kit's
// bigtime_t). Generous: these machines are shared and may be slow, and the
// suites also run under sanitizers. Only a fault makes a wait run out.
const int64_t kPatience = 20000000;
// The same patience, for interfaces that count milliseconds.
const int kPatienceMs = int(kPatience / 1000);

// Polls condition until it holds; false once timeout has passed. The polls
// come quickly at first and further apart as the wait goes on, so a long wait
// on a loaded machine leaves it to the thread or program waited for.
bool WaitFor(const std::function<bool()>& condition, int64_t timeout = kPatience);

}  // namespace qbtest

#endif
