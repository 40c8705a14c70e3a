// SPDX-License-Identifier: MIT
// The list view's costs, headless with drawing included: a batch against a
// whole-view repaint and against its floor, the batch cost across capacities,
// a drawing pass against the rows it touches, and the memory held after ten
// million items. Prints its headline figures as `name: value` lines.
#include <Application.h>
#include <ScrollView.h>
#include <Window.h>

#include <KitTesting.h>

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "FastListView.h"
#include "TestListItem.h"

namespace {

typedef FastListView<TestListItem> ItemList;

// A shown window holding a filled list view in a scroll view, as the
// demonstration has it. The bench thread holds the window's lock while it
// measures, so it draws as the window's own thread would.
class ListScene {
public:
	ListScene(int32 capacity, float height, int32 items)
	{
		fWindow = new BWindow(BRect(0, 0, 440, height + 40), "bench", B_TITLED_WINDOW, 0);
		fList = new ItemList(BRect(0, 0, 399, height - 1), "list", capacity, B_FOLLOW_NONE,
			B_WILL_DRAW | B_FRAME_EVENTS);
		fWindow->AddChild(new BScrollView("scroll", fList, B_FOLLOW_NONE, 0, true, true));
		fWindow->Show();
		qb::testing::WaitForIdle(fWindow);
		fWindow->Lock();
		AddBatch(items);
	}

	~ListScene() { fWindow->Quit(); }

	void AddBatch(int32 count)
	{
		fList->DisableForAdd(true);
		for (int32 i = 0; i < count; i++)
			fList->AddItem(new TestListItem);
		fList->DisableForAdd(false);
	}

	void RepaintWhole()
	{
		fList->Invalidate();
		fWindow->UpdateIfNeeded();
	}

	ItemList* List() const { return fList; }

private:
	BWindow* fWindow;
	ItemList* fList;
};

// The row height of the list views: where the second row starts.
int32 RowHeight()
{
	static const int32 height = [] {
		ItemList probe(BRect(0, 0, 1, 1), "probe", 2, B_FOLLOW_NONE, 0);
		probe.DisableForAdd(true);
		probe.AddItem(new TestListItem);
		probe.AddItem(new TestListItem);
		probe.DisableForAdd(false);
		int32 y = 0;
		while (probe.IndexOf(BPoint(0, float(y))) == 0)
			y++;
		return y;
	}();
	return height;
}

std::map<std::string, std::unique_ptr<ListScene>>& Scenes()
{
	static std::map<std::string, std::unique_ptr<ListScene>> scenes;
	return scenes;
}

ListScene& Scene(const std::string& name, int32 capacity, float height, int32 items)
{
	std::unique_ptr<ListScene>& scene = Scenes()[name];
	if (!scene)
		scene.reset(new ListScene(capacity, height, items));
	return *scene;
}

// The headline view: 400 x 1000 pixels, 62 rows in sight, over a full ring.
const float kTallView = 1000;
const int32 kTallCapacity = 1000;

ListScene& TallScene()
{
	return Scene("tall", kTallCapacity, kTallView, kTallCapacity);
}

std::map<std::string, double>& Figures()
{
	static std::map<std::string, double> figures;
	return figures;
}

// Times two workloads by turns, so that a change in the shared machine's load
// weighs on both alike, and records the ratio of the first to the second.
template <class First, class Second>
void CompareByTurns(benchmark::State& state, const char* figure, First first, Second second)
{
	typedef std::chrono::steady_clock Clock;
	Clock::duration firstTime(0);
	Clock::duration secondTime(0);
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		first();
		const Clock::time_point middle = Clock::now();
		second();
		secondTime += Clock::now() - middle;
		firstTime += middle - start;
	}
	const double firstSeconds = std::chrono::duration<double>(firstTime).count();
	const double secondSeconds = std::chrono::duration<double>(secondTime).count();
	const double iterations = double(state.iterations());
	state.counters["first_us"] = firstSeconds * 1e6 / iterations;
	state.counters["second_us"] = secondSeconds * 1e6 / iterations;
	state.counters["ratio"] = secondSeconds > 0 ? firstSeconds / secondSeconds : 0;
	Figures()[figure] = state.counters["ratio"];
}

// A batch of five against the same five shown by a whole-view repaint: entered
// into a twin ring that draws nothing, then the tall view repainted.
void BM_WholeRepaintOverBatch5(benchmark::State& state)
{
	ListScene& scene = TallScene();
	ItemList twin(BRect(0, 0, 399, kTallView - 1), "twin", kTallCapacity, B_FOLLOW_NONE,
		B_WILL_DRAW);
	CompareByTurns(state, "batch5_speedup_vs_full_repaint",
		[&] {
			twin.DisableForAdd(true);
			for (int i = 0; i < 5; i++)
				twin.AddItem(new TestListItem);
			twin.DisableForAdd(false);
			scene.RepaintWhole();
		},
		[&] { scene.AddBatch(5); });
}
BENCHMARK(BM_WholeRepaintOverBatch5)->MinTime(2);

// A batch of five against what no batch can beat: the pixel copy of the view
// and the five new rows drawn straight.
void BM_Batch5OverFloor(benchmark::State& state)
{
	ListScene& scene = TallScene();
	ItemList* list = scene.List();
	const int32 h = RowHeight();
	TestListItem rows[5];
	BRegion region;
	CompareByTurns(state, "batch5_vs_floor", [&] { scene.AddBatch(5); },
		[&] {
			const BRect bounds = list->Bounds();
			list->CopyBits(bounds, bounds.OffsetByCopy(0, float(5 * h)));
			for (int32 i = 0; i < 5; i++) {
				BRect row(0, float(i * h), bounds.right, float(i * h + h - 1));
				region.Set(row);
				list->ConstrainClippingRegion(&region);
				BRect box(0, 0, 0, 0);
				rows[i].DrawItem(list, row, &box, 9, true);
			}
			list->ConstrainClippingRegion(NULL);
			list->Sync();
		});
}
BENCHMARK(BM_Batch5OverFloor)->MinTime(2);

// Batches of five at capacity 1,000,000 against capacity 35, each in a view
// that its ring overflows, so both copy and draw the same pixels.
void BM_Capacity1e6Over35(benchmark::State& state)
{
	const float view = 500;
	ListScene& large = Scene("1e6", 1000000, view, 1000000);
	ListScene& small = Scene("35", 35, view, 35);
	CompareByTurns(state, "capacity_1e6_vs_35", [&] { large.AddBatch(5); },
		[&] { small.AddBatch(5); });
}
BENCHMARK(BM_Capacity1e6Over35)->MinTime(2);

// A drawing pass over the first 60 rows of the tall view against one over the
// first 6, as updates of those rows would ask.
void BM_Draw60RowsOver6(benchmark::State& state)
{
	ItemList* list = TallScene().List();
	const int32 h = RowHeight();
	const BRect sixRows(0, 0, 399, float(5 * h));
	const BRect sixtyRows(0, 0, 399, float(59 * h));
	CompareByTurns(state, "draw_rows_scaling", [&] { list->Draw(sixtyRows); },
		[&] { list->Draw(sixRows); });
}
BENCHMARK(BM_Draw60RowsOver6)->MinTime(2);

long ResidentKiB()
{
	long pages = 0;
	long resident = 0;
	FILE* statm = fopen("/proc/self/statm", "r");
	if (statm == NULL)
		return 0;
	if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
		resident = 0;
	fclose(statm);
	return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ten million items through a 35-slot ring in a shown view one row tall, by
// turns a whole ring's worth (the view repainted) and one item (the rows
// copied); the growth after a warm-up is what leaks.
long ResidentGrowthAfterTenMillionItems()
{
	ListScene scene(35, float(RowHeight() + 4), 0);
	const int32 itemsPerTurn = 36;
	for (int32 turn = 0; turn < 10000; turn++) {
		scene.AddBatch(35);
		scene.AddBatch(1);
	}
	const long before = ResidentKiB();
	for (int32 items = 0; items < 10000000; items += itemsPerTurn) {
		scene.AddBatch(35);
		scene.AddBatch(1);
	}
	return ResidentKiB() - before;
}

}

int main(int argc, char** argv)
{
	BApplication application("application/x-vnd.Harrowmont-Quellbrook-bench");
	qb::testing::UseHeadlessDisplay();

	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	Scenes().clear();

	for (const auto& figure : Figures())
		printf("%s: %.3f\n", figure.first.c_str(), figure.second);
	printf("rss_growth_kib_1e7_items: %ld\n", ResidentGrowthAfterTenMillionItems());
	benchmark::Shutdown();
	return 0;
}
