// SPDX-License-Identifier: MIT
// The demonstration's item: its numbered text and how it paints a row.
#include "ListTestSupport.h"

#include <algorithm>
#include <string>

namespace {

// Checks the demonstration's item in two parts: the number in its text, and the pixels DrawItem
// leaves on a row. The drawing tests put one plain view in a window, call DrawItem on rows chosen
// by hand, then capture the row and compare pixels. Column tests paint the same strings themselves
// on a second row and expect equal pixels, so they rest on the view's own font and not on stored
// images. Numbers come from a counter shared by the items of a process, which some tests set
// beforehand.
const std::string kSentence = "This is some nice text for us to draw - ";

TEST(TestListItemText, NumbersItemsFromZeroWithoutGapsOrReuse)
{
	// The counter belongs to the process, so an item made by an earlier test would shift the
	// numbers expected here.
	if (TestListItemInspector::NextNumber() != 0)
		GTEST_SKIP() << "needs a process of its own, as the test runner gives it";
	TestListItem* first = new TestListItem;
	TestListItem* second = new TestListItem;
	EXPECT_EQ(kSentence + "0", TestListItemInspector::Text(*first));
	EXPECT_EQ(kSentence + "1", TestListItemInspector::Text(*second));
	// Both are deleted before the third is made, to show that a freed number does not come back.
	delete first;
	delete second;

	TestListItem third;
	EXPECT_EQ(kSentence + "2", TestListItemInspector::Text(third));
}

TEST(TestListItemText, ShowsEvery64BitNumberInFull)
{
	// The values sit where narrower types fail: 4294967296 is 2^32 and would become 0 in 32 bits,
	// and 9223372036854775808 is 2^63 and would turn negative if printed as signed.
	const struct {
		uint64 number;
		const char* digits;
	} cases[] = {
		{4294967295ull, "4294967295"},
		{4294967296ull, "4294967296"},
		{9223372036854775808ull, "9223372036854775808"},
		{18446744073709551615ull, "18446744073709551615"},
	};
	for (const auto& c : cases) {
		TestListItemInspector::SetNextNumber(c.number);
		TestListItem item;
		EXPECT_EQ(kSentence + c.digits, TestListItemInspector::Text(item));
	}
}

// Differs from white and grey, so a row that DrawItem did not fill can be told from one it did.
const rgb_color kHostColor = {10, 20, 30, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kGrey = {192, 192, 192, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kRed = {225, 0, 0, 255};
// An extent in the BRect sense, so a row is 720 pixels wide. The height below is a pixel count,
// which is why Row subtracts 1 from it.
const float kRowWidth = 719;
const float kRowHeight = 16;

// A window with one plain view in which the test paints rows by hand.
class TestListItemDrawing : public HeadlessTest {
protected:
	void SetUp() override
	{
		HeadlessTest::SetUp();
		fWindow = new BWindow(BRect(50, 50, 50 + kRowWidth, 250), "items", B_TITLED_WINDOW, 0);
		fHost = new BView(BRect(0, 0, kRowWidth, 199), "host", B_FOLLOW_NONE, B_WILL_DRAW);
		fHost->SetViewColor(kHostColor);
		fWindow->AddChild(fHost);
		fWindow->Show();
		ASSERT_TRUE(qb::testing::WaitForIdle(fWindow));
	}

	void TearDown() override
	{
		// Quit must be called with the lock held and destroys the window along with its view, so
		// no Unlock follows.
		fWindow->Lock();
		fWindow->Quit();
		HeadlessTest::TearDown();
	}

	// Row n of the host view.
	static BRect Row(int32 n)
	{
		// Rows start 20 pixels apart and are 16 high, which leaves a gap of 4: row 1 covers 20 to
		// 35.
		return BRect(0, n * 20, kRowWidth, n * 20 + kRowHeight - 1);
	}

	void Draw(TestListItem& item, int32 row, int32 boxcount, bool complete)
	{
		fWindow->Lock();
		BRect box(0, 0, 0, 0);
		item.DrawItem(fHost, Row(row), &box, boxcount, complete);
		fHost->Sync();
		fWindow->Unlock();
	}

	qb::testing::Snapshot Capture(BRect area)
	{
		EXPECT_TRUE(qb::testing::WaitForIdle(fWindow));
		return qb::testing::Capture(fWindow, area);
	}

	static uint32 Pixel(rgb_color color)
	{
		// Packs the colour as alpha, red, green, blue from the top byte down, with alpha fixed at
		// 255: kRed gives 0xffe10000.
		return 0xff000000u | uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
	}

	// Pixels of the row's text band (between the two lines) other than background.
	static int32 InkBetween(const qb::testing::Snapshot& row, int32 left, int32 right,
		uint32 background)
	{
		int32 ink = 0;
		// Leaves out the first and last pixel rows, where the striped lines run; in a row of 16
		// this counts y 1 to 14. The right edge is exclusive.
		for (int32 y = 1; y < row.height - 1; y++) {
			for (int32 x = left; x < right && x < row.width; x++) {
				if (row.At(x, y) != background)
					ink++;
			}
		}
		return ink;
	}

	BWindow* fWindow = NULL;
	BView* fHost = NULL;
};

struct FillCase {
	const char* name;
	bool selected;
	bool complete;
	rgb_color background;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
	*os << c.name;
}

class TestListItemFill : public TestListItemDrawing,
	public ::testing::WithParamInterface<FillCase> {};

TEST_P(TestListItemFill, FillsTheRowOnlyWhenSelectedOrComplete)
{
	const FillCase& c = GetParam();
	TestListItem item;
	if (c.selected)
		item.Select();
	// A boxcount of 0 draws no columns, so no text can cover the pixels probed below.
	Draw(item, 0, 0, c.complete);
	qb::testing::Snapshot row = Capture(Row(0));
	// Not the same as c.background: an unselected, incomplete row keeps the host colour, yet the
	// gaps in its lines are white.
	const rgb_color backcolor = c.selected ? kGrey : kWhite;

	EXPECT_EQ(Pixel(c.background), row.At(300, 8));
	EXPECT_EQ(Pixel(c.background), row.At(0, 1));
	EXPECT_EQ(Pixel(c.background), row.At(int32(kRowWidth), 14));

	// The striped lines: five of every eight pixels in the line colour, the
	// rest in the low colour, which is the background colour.
	const struct {
		int32 y;
		rgb_color color;
	} lines[] = {{0, kGreen}, {int32(kRowHeight) - 1, kRed}};
	for (const auto& line : lines) {
		// 720 pixels make 90 groups of eight. Counting per group leaves open where in the group
		// the stripe begins.
		for (int32 group = 0; group + 8 <= row.width; group += 8) {
			int32 inLineColor = 0;
			for (int32 x = group; x < group + 8; x++) {
				const uint32 pixel = row.At(x, line.y);
				ASSERT_TRUE(pixel == Pixel(line.color) || pixel == Pixel(backcolor))
					<< "x " << x << ", y " << line.y << std::hex << ": " << pixel;
				if (pixel == Pixel(line.color))
					inLineColor++;
			}
			ASSERT_EQ(5, inLineColor) << "pixels " << group << " to " << group + 7;
		}
	}

	fWindow->Lock();
	EXPECT_TRUE(SameColor(kRed, fHost->HighColor()));
	EXPECT_EQ(255, fHost->HighColor().alpha);
	EXPECT_TRUE(SameColor(backcolor, fHost->LowColor()));
	EXPECT_EQ(B_OP_COPY, fHost->DrawingMode());
	fWindow->Unlock();
}

INSTANTIATE_TEST_SUITE_P(States, TestListItemFill,
	::testing::Values(FillCase{"unselected", false, false, kHostColor},
		FillCase{"unselected_complete", false, true, kWhite},
		FillCase{"selected", true, false, kGrey}, FillCase{"selected_complete", true, true, kGrey}),
	[](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST_F(TestListItemDrawing, DrawsTheFirstBoxcountColumns)
{
	const float offsets[] = {0, 50, 100, 150, 200, 250, 300, 350, 400};
	TestListItem item;
	// Counts below 0 draw nothing and those above 9 draw nine columns. Cases 1 and 4 end with
	// "Method" and "Line", which must fit their columns, since ink spilling over would count as
	// the next column drawn.
	const struct {
		int32 boxcount;
		int32 columns;
	} cases[] = {{-3, 0}, {0, 0}, {1, 1}, {4, 4}, {9, 9}, {12, 9}};

	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
		Draw(item, int32(i), cases[i].boxcount, true);
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		SCOPED_TRACE(::testing::Message() << "boxcount " << cases[i].boxcount);
		qb::testing::Snapshot row = Capture(Row(int32(i)));
		for (int32 k = 1; k <= 9; k++) {
			const int32 left = int32(offsets[k - 1]);
			const int32 right = k < 9 ? int32(offsets[k]) - 2 : row.width;
			const int32 ink = InkBetween(row, left, right, Pixel(kWhite));
			if (k <= cases[i].columns)
				EXPECT_GT(ink, 0) << "column " << k << " is missing";
			else
				EXPECT_EQ(0, ink) << "column " << k << " is drawn";
		}
	}
}

struct Column {
	const char* text;
	float offset;
};

// The offsets are those DrawItem is expected to use. The number in the last text is the one the
// baseline test gives its item.
const Column kColumns[] = {{"Method", 0}, {"Class", 50}, {"File", 100}, {"Line", 150},
	{"ThreadID", 200}, {"Sequence", 250}, {"Date", 300}, {"Time", 350},
	{"This is some nice text for us to draw - 1234567", 400}};
const int32 kColumnCount = int32(sizeof(kColumns) / sizeof(kColumns[0]));

class TestListItemColumns : public TestListItemDrawing {
protected:
	// Paints the given columns by hand on a clean row, in the order given.
	qb::testing::Snapshot PaintByHand(const std::vector<int32>& order)
	{
		fWindow->Lock();
		const BRect row = Row(1);
		fHost->SetHighColor(kWhite);
		fHost->FillRect(row);
		// White as low colour matches what DrawItem leaves for an unselected row, so both
		// paintings are made under the same colours.
		fHost->SetLowColor(kWhite);
		fHost->SetHighColor(0, 0, 0);
		for (int32 k : order)
			fHost->DrawString(kColumns[k].text, BPoint(kColumns[k].offset, row.top + 13));
		fHost->Sync();
		fWindow->Unlock();
		return Capture(Row(1));
	}

	float Width(int32 k)
	{
		fWindow->Lock();
		const float width = fHost->StringWidth(kColumns[k].text);
		fWindow->Unlock();
		return width;
	}

	// Whether the text bands of two rows are equal from left to right.
	static bool SameText(const qb::testing::Snapshot& a, const qb::testing::Snapshot& b,
		int32 left, int32 right)
	{
		for (int32 y = 1; y < int32(kRowHeight) - 1; y++) {
			// The right edge is included here, unlike in InkBetween, hence the right + 1 where
			// both are used on one range.
			for (int32 x = left; x <= right && x < a.width; x++) {
				if (a.At(x, y) != b.At(x, y))
					return false;
			}
		}
		return true;
	}
};

TEST_F(TestListItemColumns, CaptionsAndTextSitOnTheBaselineAtTheirOffsets)
{
	TestListItemInspector::SetNextNumber(1234567);
	TestListItem item;
	Draw(item, 0, 9, true);
	qb::testing::Snapshot drawn = Capture(Row(0));

	for (int32 k = 0; k < kColumnCount; k++) {
		SCOPED_TRACE(kColumns[k].text);
		qb::testing::Snapshot alone = PaintByHand({k});
		// Where no neighbour's text reaches.
		int32 left = int32(kColumns[k].offset);
		// The compared range is this text's own extent, cut back to start after the previous text
		// ends and to stop before the next column begins.
		int32 right = int32(kColumns[k].offset + Width(k));
		if (k > 0)
			left = std::max(left, int32(kColumns[k - 1].offset + Width(k - 1)) + 1);
		if (k + 1 < kColumnCount)
			right = std::min(right, int32(kColumns[k + 1].offset) - 1);
		// SameText holds for an empty or blank range, so this makes sure there is text to compare.
		ASSERT_GT(InkBetween(alone, left, right + 1, Pixel(kWhite)), 0);
		EXPECT_TRUE(SameText(alone, drawn, left, right));
	}
}

TEST_F(TestListItemColumns, ColumnsAreDrawnFromTheLastToTheFirst)
{
	TestListItem item;
	Draw(item, 0, 9, true);
	qb::testing::Snapshot drawn = Capture(Row(0));

	std::vector<int32> rightToLeft;
	for (int32 k = kColumnCount - 1; k >= 0; k--)
		rightToLeft.push_back(k);
	std::vector<int32> leftToRight(rightToLeft.rbegin(), rightToLeft.rend());

	// Captions wider than their column overlap the next one, where the order shows.
	EXPECT_TRUE(SameText(PaintByHand(rightToLeft), drawn, 0, 399));
	// Without this check the one above would prove nothing: if no captions overlapped, both orders
	// would give the same pixels. Stopping at 399 leaves out the numbered text, which differs from
	// the one painted by hand.
	EXPECT_FALSE(SameText(PaintByHand(leftToRight), drawn, 0, 399))
		<< "no caption reaches into the next column: the order does not show";
}

}
