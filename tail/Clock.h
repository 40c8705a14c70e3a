// SPDX-License-Identifier: MIT
// The program's two clocks behind one interface, so tests can stand a fake in:
// a steady one for rates and frame pacing, and the wall clock for the arrival
// times rows show.
#ifndef QB_TAIL_CLOCK_H
#define QB_TAIL_CLOCK_H

#include <SupportDefs.h>

namespace tail {

class Clock {
public:
	virtual ~Clock() {}
	// Microseconds from an arbitrary start; never goes back.
	virtual bigtime_t Steady() const = 0;
	// Microseconds since 1970, local time zone applied when shown.
	virtual bigtime_t Wall() const = 0;
};

class SystemClock : public Clock {
public:
	bigtime_t Steady() const override;
	bigtime_t Wall() const override;
};

}  // namespace tail

#endif
