// SPDX-License-Identifier: MIT
// Time and thread services of the system library.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#define B_INFINITE_TIMEOUT ((bigtime_t)INT64_MAX)

// Thread priorities. Every kit thread runs at the system's normal priority;
// the values are accepted for compatibility.
enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

// Microseconds on a monotonic clock; never goes backwards.
bigtime_t system_time();

// Sleeps the calling thread for the given number of microseconds.
status_t snooze(bigtime_t microseconds);

// With NULL, the calling thread's id; threads are not looked up by name, so
// any name gives B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

#endif
