// SPDX-License-Identifier: MIT
// Makes one non-throwing array allocation fail, as it would when memory runs
// out: the test program replaces the global nothrow operator new[].
#ifndef FAILING_ALLOCATION_H
#define FAILING_ALLOCATION_H

#include <stddef.h>

// The next nothrow new[] of exactly bytes bytes, on any thread, yields null.
void FailNextNothrowArrayAllocation(size_t bytes);

#endif
