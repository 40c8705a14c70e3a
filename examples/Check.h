// SPDX-License-Identifier: MIT
// The examples' tests need no test framework: CHECK reports a failed
// condition with its place and counts it, and CheckResult() is main's exit
// status.
#ifndef EXAMPLE_CHECK_H
#define EXAMPLE_CHECK_H

#include <stdio.h>

#define CHECK(condition) CountFailure((condition), #condition, __FILE__, __LINE__)

inline int& FailureCount()
{
	static int failures = 0;
	return failures;
}

inline void CountFailure(bool ok, const char* what, const char* file, int line)
{
	if (!ok) {
		fprintf(stderr, "%s:%d: failed: %s\n", file, line, what);
		FailureCount()++;
	}
}

inline int CheckResult(const char* name)
{
	if (FailureCount() == 0)
		printf("all %s checks passed\n", name);
	return FailureCount() == 0 ? 0 : 1;
}

#endif
