// SPDX-License-Identifier: MIT
// QB_CHECK(condition): an invariant of the kit's own, checked where breaking
// it would otherwise show only far from its cause. Not for callers' mistakes,
// which keep the platform's return codes. Where QB_CHECKS is defined (Debug
// builds, and every sanitizer build whatever its type) a broken one prints
// its file, line and condition and aborts; elsewhere the condition is
// compiled but never evaluated.
#ifndef QB_SUPPORT_CHECK_H
#define QB_SUPPORT_CHECK_H

namespace qb {
namespace support {

[[noreturn]] void CheckFailed(const char* file, int line, const char* condition);

}  // namespace support
}  // namespace qb

#ifdef QB_CHECKS
#define QB_CHECK(condition) \
	((condition) ? (void)0 : ::qb::support::CheckFailed(__FILE__, __LINE__, #condition))
#else
#define QB_CHECK(condition) ((void)sizeof(!(condition)))
#endif

#endif
