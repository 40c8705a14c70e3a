// SPDX-License-Identifier: MIT
// After any sequence of batches, selections and scrolls, what the list view
// shows equals the same list painted from scratch, pixel for pixel.
#include "ListTestSupport.h"

#include <random>

namespace {

typedef FastListView<TestListItem> ItemList;

struct ViewSetup {
	const char* name;
	float viewHeight;
	uint32 seed;
};

void PrintTo(const ViewSetup& c, std::ostream* os)
{
	*os << c.name;
}

class ScreenEquivalenceTest : public HeadlessTest, public ::testing::WithParamInterface<ViewSetup> {};

TEST_P(ScreenEquivalenceTest, BatchesLeaveTheScreenAsARepaintWouldPaintIt)
{
	const ViewSetup& setup = GetParam();
	ListWindow<TestListItem> view(35, 620, setup.viewHeight);
	ItemList* list = view.list;
	BScrollBar* bar = Inspect::VerticalBar(*list);
	std::mt19937 random(setup.seed);

	for (int step = 0; step < 60; step++) {
		view.window->Lock();
		const uint32 choice = random() % 10;
		float min;
		float max;
		bar->GetRange(&min, &max);
		if (choice < 2) {
			bar->SetValue(float(random() % (uint32(max) + 1)));
		} else if (choice < 4) {
			// A short scroll leaves most pixels in place and a strip to redraw.
			bar->SetValue(bar->Value() + float(int32(random() % 81) - 40));
		} else if (choice < 6 && Inspect::Count(*list) > 0) {
			list->Select(int32(random() % uint32(Inspect::Count(*list))));
		}
		// Mostly the demonstration's batches of 1 and 5, now and then more than fit.
		const uint32 sizes[] = {1, 1, 5, 5, 5, 2, 12, 40};
		const int32 count = int32(sizes[random() % 8]);
		list->DisableForAdd(true);
		for (int32 i = 0; i < count; i++)
			list->AddItem(new TestListItem);
		list->DisableForAdd(false);
		view.window->Unlock();

		ASSERT_TRUE(qb::testing::WaitForIdle(view.window));
		ASSERT_EQ("", qbtest::DifferenceFromRepaint(view.window, list))
			<< "step " << step << ", " << count << " items, " << Inspect::Count(*list)
			<< " in the list, scrolled to " << bar->Value();
	}
}

INSTANTIATE_TEST_SUITE_P(Views, ScreenEquivalenceTest,
	::testing::Values(ViewSetup{"short", 60, 1}, ViewSetup{"five_rows_exactly", 80, 2},
		ViewSetup{"one_pixel_more", 81, 3}, ViewSetup{"medium", 299, 4}, ViewSetup{"odd", 333, 5},
		ViewSetup{"taller_than_the_ring", 640, 6}),
	[](const ::testing::TestParamInfo<ViewSetup>& info) { return info.param.name; });

}
