// Time and thread services of the system library.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#define B_INFINITE_TIMEOUT ((bigtime_t)INT64_MAX)

// Microseconds on a monotonic clock; never goes backwards.
bigtime_t system_time();

// Sleeps the calling thread for the given number of microseconds.
status_t snooze(bigtime_t microseconds);

#endif
