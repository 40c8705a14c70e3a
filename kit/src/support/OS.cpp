// SPDX-License-Identifier: MIT
#include <OS.h>

#include <errno.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// Provides time, sleep and thread identity from Linux calls, with times in microseconds; the
// monotonic clock is unaffected by changes to the wall clock.
bigtime_t system_time()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	struct timespec wait;
	wait.tv_sec = microseconds / 1000000;
	wait.tv_nsec = (microseconds % 1000000) * 1000;
	// An interrupting signal makes nanosleep store the time left in wait, so the next round sleeps
	// only the remainder.
	while (nanosleep(&wait, &wait) != 0) {
		if (errno != EINTR)
			return B_ERROR;
	}
	return B_OK;
}

thread_id find_thread(const char* name)
{
	// Only the calling thread can be found, by passing NULL.
	if (name != NULL)
		return B_NAME_NOT_FOUND;
	// The kernel's id for the thread: the one debuggers and tools show.
	static thread_local thread_id current = (thread_id)syscall(SYS_gettid);
	return current;
}
