// SPDX-License-Identifier: MIT
// The text entry: a key typed into a field and drawn, against a repaint of
// the same field from scratch (the floor: what drawing it costs at all), for
// short and long Latin text and for text that needs shaping. Prints the
// headline figures after the table.
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "HeadlessBenchMain.h"

#include <stdio.h>

#include <chrono>
#include <string>

namespace {

const char kDevanagariWord[] = "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87 ";

std::string Repeated(const std::string& piece, size_t bytes)
{
	std::string text;
	while (text.size() < bytes)
		text += piece;
	return text;
}

// A shown window holding one focused field with text; locked while it lives.
class Field {
public:
	explicit Field(const std::string& text)
	{
		fWindow = new BWindow(BRect(100, 100, 499, 139), "bench", B_TITLED_WINDOW, 0);
		fControl = new BTextControl(BRect(5, 5, 394, 27), "field", "Text:", text.c_str(), NULL);
		fWindow->AddChild(fControl);
		fWindow->Show();
		qb::testing::WaitForIdle(fWindow);
		fWindow->Lock();
		fControl->MakeFocus(true);
		View()->Select(View()->TextLength(), View()->TextLength());
		fWindow->UpdateIfNeeded();
	}

	~Field()
	{
		fWindow->Quit();
	}

	BTextView* View() { return fControl->TextView(); }

	// A key typed and taken back, each drawn as the window would.
	void TypeAndErase()
	{
		View()->KeyDown("x", 1);
		fWindow->UpdateIfNeeded();
		View()->KeyDown("\x08", 1);
		fWindow->UpdateIfNeeded();
	}

	// The field drawn twice from scratch: the floor of two keys' drawing.
	void RepaintTwice()
	{
		for (int i = 0; i < 2; i++) {
			View()->Invalidate();
			fWindow->UpdateIfNeeded();
		}
	}

private:
	BWindow* fWindow;
	BTextControl* fControl;
};

std::string TextOf(int64 kind)
{
	switch (kind) {
		case 0:
			return "search term";
		case 1:
			return Repeated("a long line of log text, ", 2000);
		default:
			return Repeated(kDevanagariWord, 300);
	}
}

void BM_TypeAndErase(benchmark::State& state)
{
	Field field(TextOf(state.range(0)));
	for (auto _ : state)
		field.TypeAndErase();
}
BENCHMARK(BM_TypeAndErase)->Arg(0)->Arg(1)->Arg(2);

void BM_RepaintTwice(benchmark::State& state)
{
	Field field(TextOf(state.range(0)));
	for (auto _ : state)
		field.RepaintTwice();
}
BENCHMARK(BM_RepaintTwice)->Arg(0)->Arg(1)->Arg(2);

// Microseconds per round of job, best of a few runs of rounds.
template <typename Job>
double BestMicroseconds(Job job, int32 rounds)
{
	double best = 1e30;
	for (int run = 0; run < 5; run++) {
		auto start = std::chrono::steady_clock::now();
		for (int32 i = 0; i < rounds; i++)
			job();
		std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
		best = std::min(best, spent.count() / rounds);
	}
	return best;
}

int Report()
{
	const char* names[] = {"short", "long", "shaped"};
	const int32 rounds[] = {400, 40, 10};
	for (int64 kind = 0; kind < 3; kind++) {
		Field field(TextOf(kind));
		double typed = BestMicroseconds([&] { field.TypeAndErase(); }, rounds[kind]);
		double repainted = BestMicroseconds([&] { field.RepaintTwice(); }, rounds[kind]);
		printf("text_key_%s_us: %.1f\n", names[kind], typed / 2);
		printf("text_key_%s_vs_repaint: %.2f\n", names[kind], typed / repainted);
	}
	return 0;
}

}  // namespace

int main(int argc, char** argv)
{
	return RunHeadlessBenchmarks(argc, argv, Report);
}
