// SPDX-License-Identifier: MIT
#include "support/Check.h"

#include <stdio.h>
#include <stdlib.h>

namespace qb {
namespace support {

// Reports the broken invariant on stderr, then aborts; the process ends here and callers never
// resume.
void CheckFailed(const char* file, int line, const char* condition)
{
	fprintf(stderr, "%s:%d: kit invariant broken: %s\n", file, line, condition);
	fflush(stderr);
	abort();
}

}  // namespace support
}  // namespace qb
