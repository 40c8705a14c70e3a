// SPDX-License-Identifier: MIT
// The main of a benchmark program on the headless display: an application of
// its own, the benchmarks the command line selects, then the program's own
// figures.
#ifndef QB_HEADLESS_BENCH_MAIN_H
#define QB_HEADLESS_BENCH_MAIN_H

#include <Application.h>
#include <KitTesting.h>

#include <benchmark/benchmark.h>

#include <functional>

// report prints the figures that follow the benchmarks' table and returns the
// program's exit status; the application still runs meanwhile.
inline int RunHeadlessBenchmarks(int argc, char** argv, const std::function<int()>& report)
{
	BApplication application("application/x-vnd.Harrowmont-Quellbrook-bench");
	qb::testing::UseHeadlessDisplay();

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return report();
}

#endif
