// SPDX-License-Identifier: MIT
// The software canvas: fill throughput, pixel copies against a plain memmove,
// one cached line of text and one of mixed directions, and a long mixed line
// full of brackets against one of letters. Prints its headline figures after
// the table.
#include "render/Render.h"

#include <Font.h>

#include "interface/FontAccess.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>

using qb::render::IntRect;
using qb::render::Paint;
using qb::render::Surface;

namespace {

const int32 kFillSide = 1000;
// The copy moves a 400 x 1000 area down by one 16-pixel row inside a wider window.
const int32 kCopyWidth = 400;
const int32 kCopyHeight = 1000;
const int32 kCopyShift = 16;
const int32 kWindowWidth = 800;

const pattern kStripes = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};
const char* kLine = "This is some nice text for us to draw - 18446744073709551615";

struct Clip {
	Clip(int32 width, int32 height) { pixman_region32_init_rect(&region, 0, 0, width, height); }
	~Clip() { pixman_region32_fini(&region); }
	pixman_region32_t region;
};

Paint MakePaint(const pattern& stipple)
{
	return Paint{make_color(0, 255, 0), make_color(255, 255, 255), B_OP_COPY, stipple, 0, 0};
}

void FillRect(benchmark::State& state, const pattern& stipple)
{
	Surface surface(kFillSide, kFillSide);
	Clip clip(kFillSide, kFillSide);
	Paint paint = MakePaint(stipple);
	for (auto _ : state) {
		qb::render::FillRect(surface, clip.region, IntRect{0, 0, kFillSide - 1, kFillSide - 1},
			paint);
		benchmark::DoNotOptimize(surface.Pixels());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(kFillSide) * kFillSide);
}

void BM_FillRectSolid(benchmark::State& state)
{
	FillRect(state, B_SOLID_HIGH);
}
BENCHMARK(BM_FillRectSolid)->Unit(benchmark::kMicrosecond);

void BM_FillRectStriped(benchmark::State& state)
{
	FillRect(state, kStripes);
}
BENCHMARK(BM_FillRectStriped)->Unit(benchmark::kMicrosecond);

void BM_CopyRect(benchmark::State& state)
{
	Surface surface(kWindowWidth, kCopyHeight + kCopyShift);
	for (auto _ : state) {
		qb::render::CopyRect(surface, IntRect{0, 0, kCopyWidth - 1, kCopyHeight - 1}, 0,
			kCopyShift);
		benchmark::DoNotOptimize(surface.Pixels());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(kCopyWidth) * kCopyHeight * 4);
}
BENCHMARK(BM_CopyRect)->Unit(benchmark::kMicrosecond);

// The same number of bytes, moved by one memmove in the same kind of buffer.
void BM_Memmove(benchmark::State& state)
{
	Surface surface(kWindowWidth, kCopyHeight + kCopyShift);
	const size_t bytes = size_t(kCopyWidth) * kCopyHeight * 4;
	uint32* pixels = surface.Pixels();
	for (auto _ : state) {
		memmove(pixels + kCopyShift * surface.Stride(), pixels, bytes);
		benchmark::DoNotOptimize(pixels);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_Memmove)->Unit(benchmark::kMicrosecond);

void BM_DrawString(benchmark::State& state)
{
	Surface surface(600, 20);
	Clip clip(600, 20);
	Paint paint = MakePaint(B_SOLID_HIGH);
	qb::render::FontFace* face = qb::FaceOf(*be_plain_font);
	const int32 length = int32(strlen(kLine));
	// Fill the glyph cache first: the figure is for a cached line.
	qb::render::DrawString(surface, clip.region, face, kLine, length, 0, 13, paint);
	for (auto _ : state) {
		float advance
			= qb::render::DrawString(surface, clip.region, face, kLine, length, 0, 13, paint);
		benchmark::DoNotOptimize(advance);
	}
}
BENCHMARK(BM_DrawString)->Unit(benchmark::kMicrosecond);

// A line that mixes directions: Hebrew and Arabic runs among Latin, laid out
// in the bidirectional order and shaped.
void BM_DrawStringBidi(benchmark::State& state)
{
	static const char* const kMixedLine = "Build 17: \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d "
		"\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d, \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 - done";
	Surface surface(600, 20);
	Clip clip(600, 20);
	Paint paint = MakePaint(B_SOLID_HIGH);
	qb::render::FontFace* face = qb::FaceOf(*be_plain_font);
	const int32 length = int32(strlen(kMixedLine));
	qb::render::DrawString(surface, clip.region, face, kMixedLine, length, 0, 13, paint);
	for (auto _ : state) {
		float advance
			= qb::render::DrawString(surface, clip.region, face, kMixedLine, length, 0, 13, paint);
		benchmark::DoNotOptimize(advance);
	}
}
BENCHMARK(BM_DrawStringBidi)->Unit(benchmark::kMicrosecond);

// A Hebrew word and 20,000 pairs of brackets (or of letters) measured: the
// brackets are paired by the bidirectional algorithm.
void MeasureLongMixedLine(benchmark::State& state, const char* pair)
{
	std::string line = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d ";
	for (int i = 0; i < 20000; i++)
		line += pair;
	qb::render::FontFace* face = qb::FaceOf(*be_plain_font);
	for (auto _ : state) {
		float width = qb::render::StringWidth(face, line.c_str(), int32(line.size()));
		benchmark::DoNotOptimize(width);
	}
}

void BM_MeasureLineOfBrackets(benchmark::State& state)
{
	MeasureLongMixedLine(state, "()");
}
BENCHMARK(BM_MeasureLineOfBrackets)->Unit(benchmark::kMillisecond);

void BM_MeasureLineOfLetters(benchmark::State& state)
{
	MeasureLongMixedLine(state, "ab");
}
BENCHMARK(BM_MeasureLineOfLetters)->Unit(benchmark::kMillisecond);

// Shows the usual table and keeps each benchmark's real time per iteration, in microseconds.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
	// Colours only on a terminal, so the figures that follow start their lines cleanly.
	RecordingReporter()
		:
		ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
	{
	}

	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
				double seconds = run.GetAdjustedRealTime()
					/ benchmark::GetTimeUnitMultiplier(run.time_unit);
				microseconds[run.benchmark_name()] = seconds * 1e6;
			}
		}
		ConsoleReporter::ReportRuns(runs);
	}

	double Microseconds(const std::string& name) const
	{
		auto found = microseconds.find(name);
		return found != microseconds.end() ? found->second : 0;
	}

private:
	std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RecordingReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();

	double fill = reporter.Microseconds("BM_FillRectSolid");
	double copy = reporter.Microseconds("BM_CopyRect");
	double move = reporter.Microseconds("BM_Memmove");
	double text = reporter.Microseconds("BM_DrawString");
	double bidi = reporter.Microseconds("BM_DrawStringBidi");
	double brackets = reporter.Microseconds("BM_MeasureLineOfBrackets");
	double letters = reporter.Microseconds("BM_MeasureLineOfLetters");
	if (fill > 0)
		printf("fill_mpx_s: %.0f\n", double(kFillSide) * kFillSide / fill);
	if (copy > 0 && move > 0)
		printf("copybits_vs_memmove: %.2f\n", copy / move);
	if (text > 0)
		printf("drawstring_us: %.2f\n", text);
	if (bidi > 0)
		printf("drawstring_bidi_us: %.2f\n", bidi);
	if (brackets > 0 && letters > 0)
		printf("brackets_vs_letters: %.2f\n", brackets / letters);
	return 0;
}
