// SPDX-License-Identifier: MIT
// The measure shared by the X11 batch programs (ours and the FLTK peer): time
// per batch from entering it until the X server has it (synced), and the CPU
// time of the program and of the X server per batch, from /proc.
#ifndef QB_BENCH_BATCH_MEASURE_H
#define QB_BENCH_BATCH_MEASURE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qb {
namespace bench {

// What one run is asked to do: the list's capacity, rows per batch, how many
// batches are timed (after a few that are not), and the window's size.
struct BatchJob {
	int capacity = 35;
	int rows = 5;
	int batches = 500;
	int warmup = 50;
	int width = 400;
	int height = 300;

	// capacity, rows, batches and optionally WIDTHxHEIGHT from the command
	// line, in that order.
	bool Parse(int argc, char** argv)
	{
		if (argc != 4 && argc != 5)
			return false;
		capacity = atoi(argv[1]);
		rows = atoi(argv[2]);
		batches = atoi(argv[3]);
		if (argc == 5 && (sscanf(argv[4], "%dx%d", &width, &height) != 2 || width < 100
				|| height < 100 || width > 8192 || height > 8192)) {
			return false;
		}
		return capacity > 0 && rows > 0 && batches > 0;
	}
};


inline double NowMs()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// User and system time of a process in milliseconds, to the nanosecond where
// the system keeps the process's CPU clock, else in clock ticks from /proc; 0
// when it cannot be read.
inline double CpuMs(long pid)
{
	clockid_t clock;
	timespec used;
	if (clock_getcpuclockid((pid_t)pid, &clock) == 0 && clock_gettime(clock, &used) == 0)
		return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
	std::string path = "/proc/" + std::to_string(pid) + "/stat";
	FILE* file = fopen(path.c_str(), "r");
	if (file == NULL)
		return 0;
	char line[1024];
	size_t length = fread(line, 1, sizeof(line) - 1, file);
	fclose(file);
	line[length] = '\0';
	// The name in parentheses may hold blanks: count the fields after it.
	const char* rest = strrchr(line, ')');
	if (rest == NULL)
		return 0;
	unsigned long utime = 0;
	unsigned long stime = 0;
	if (sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime)
		!= 2) {
		return 0;
	}
	return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// The X server's process, from QB_XSERVER_PID; 0 when not given.
inline long ServerPid()
{
	const char* pid = getenv("QB_XSERVER_PID");
	return pid != NULL ? atol(pid) : 0;
}

// Times the batches that doBatch runs and prints the figures as `name: value`;
// started is called once the untimed batches are done.
template<typename Batch, typename Started>
void MeasureBatches(const BatchJob& job, Batch doBatch, Started started)
{
	for (int i = 0; i < job.warmup; i++)
		doBatch();
	started();
	const long server = ServerPid();
	std::vector<double> times;
	times.reserve(job.batches);
	double cpuBefore = CpuMs(getpid()) + (server != 0 ? CpuMs(server) : 0);
	for (int i = 0; i < job.batches; i++) {
		double start = NowMs();
		doBatch();
		times.push_back(NowMs() - start);
	}
	double cpuAfter = CpuMs(getpid()) + (server != 0 ? CpuMs(server) : 0);
	std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
	printf("time_ms: %.4f\n", times[times.size() / 2]);
	printf("cpu_ms: %.4f\n", (cpuAfter - cpuBefore) / job.batches);
	fflush(stdout);
}

}  // namespace bench
}  // namespace qb

#endif
