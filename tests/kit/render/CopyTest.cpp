// SPDX-License-Identifier: MIT
// Pixel copies inside a surface: overlap in every direction, edges, and pattern continuity.
#include "CanvasTesting.h"

using namespace canvas_testing;
using qb::render::CopyRect;
using qb::render::FillRect;
using qb::render::StrokeLine;

namespace {

// Every pixel different, so a pixel from the wrong place shows.
void FillWithCoordinates(Surface& surface)
{
	for (int32 y = 0; y < surface.Height(); y++) {
		for (int32 x = 0; x < surface.Width(); x++)
			surface.Pixels()[y * surface.Stride() + x] = 0xff000000u | uint32(y) << 12 | uint32(x);
	}
}

// What a copy must give: computed pixel by pixel from the pixels before it.
std::vector<uint32> ExpectedCopy(const Surface& before, IntRect source, int32 dx, int32 dy)
{
	std::vector<uint32> expected = PixelsOf(before);
	for (int32 y = source.top; y <= source.bottom; y++) {
		for (int32 x = source.left; x <= source.right; x++) {
			int64 toX = int64(x) + dx;
			int64 toY = int64(y) + dy;
			bool readable = x >= 0 && y >= 0 && x < before.Width() && y < before.Height();
			bool writable = toX >= 0 && toY >= 0 && toX < before.Width() && toY < before.Height();
			if (readable && writable)
				expected[toY * before.Width() + toX] = before.PixelAt(x, y);
		}
	}
	return expected;
}

}  // namespace

TEST(CopyTest, OverlappingCopiesInEveryDirectionMoveThePixelsIntact)
{
	const IntRect source = {5, 6, 24, 30};
	struct Case {
		int32 dx;
		int32 dy;
	};
	const Case cases[] = {{0, 5}, {0, -5}, {3, 0}, {-3, 0}, {4, 4}, {-4, 4}, {4, -4}, {-4, -4},
		{0, 16}, {1, -1}, {30, 0}};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "by " << c.dx << "," << c.dy);
		Surface surface(64, 48);
		FillWithCoordinates(surface);
		std::vector<uint32> expected = ExpectedCopy(surface, source, c.dx, c.dy);
		CopyRect(surface, source, c.dx, c.dy);
		EXPECT_EQ(expected, PixelsOf(surface));
	}
}

TEST(CopyTest, CopiesAreCutToTheSurfaceAndBadInputIsSafe)
{
	struct Case {
		const char* name;
		IntRect source;
		int32 dx;
		int32 dy;
	};
	const Case cases[] = {
		{"source beyond the left and top", {-10, -10, 9, 9}, 5, 5},
		{"destination beyond the right and bottom", {20, 20, 31, 31}, 10, 8},
		{"destination beyond the top", {0, 0, 31, 31}, 0, -20},
		{"huge offset", {0, 0, 31, 31}, INT32_MAX, INT32_MIN},
		{"whole surface by huge source", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, -3, 2},
		{"invalid source", {10, 10, 5, 5}, 1, 1},
		{"no move", {0, 0, 31, 31}, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Surface surface(32, 32);
		FillWithCoordinates(surface);
		std::vector<uint32> expected = c.source.IsValid()
			? ExpectedCopy(surface, IntRect{std::max(c.source.left, -64), std::max(c.source.top, -64),
				std::min(c.source.right, 64), std::min(c.source.bottom, 64)}, c.dx, c.dy)
			: PixelsOf(surface);
		CopyRect(surface, c.source, c.dx, c.dy);
		EXPECT_EQ(expected, PixelsOf(surface));
	}
}

TEST(CopyTest, StripesCopiedDownByWholeRowsMatchStripesPaintedThere)
{
	// Rows as the list view draws them: a striped line at the top and bottom of
	// each 16-pixel row and a mark that tells the items apart. Shifting the
	// drawn rows down and painting only the new top rows must give the screen
	// that painting everything from scratch gives.
	const int32 width = 60;
	const int32 rowHeight = 16;
	const int32 rows = 6;
	auto paintItem = [&](Surface& surface, int32 row, int32 item) {
		Clip all = Everything();
		int32 top = row * rowHeight;
		StrokeLine(surface, all, 0, top, width - 1, top,
			MakePaint(kGreen, kWhite, B_OP_COPY, kStripes));
		StrokeLine(surface, all, 0, top + rowHeight - 1, width - 1, top + rowHeight - 1,
			MakePaint(kRed, kWhite, B_OP_COPY, kStripes));
		FillRect(surface, all, IntRect{3 + 4 * item, top + 4, 9 + 4 * item, top + 9},
			MakePaint(kBlack, kGrey, B_OP_COPY, kStripes));
	};
	const int32 newest = 10;

	for (int32 newRows : {1, 2, 3}) {
		SCOPED_TRACE(::testing::Message() << newRows << " new rows");
		Surface fresh(width, rows * rowHeight);
		for (int32 row = 0; row < rows; row++)
			paintItem(fresh, row, newest - row);

		Surface shifted(width, rows * rowHeight);
		for (int32 row = 0; row < rows; row++)
			paintItem(shifted, row, newest - newRows - row);
		const int32 shift = newRows * rowHeight;
		CopyRect(shifted, IntRect{0, 0, width - 1, rows * rowHeight - 1 - shift}, 0, shift);
		for (int32 row = 0; row < newRows; row++) {
			Clip all = Everything();
			FillRect(shifted, all, IntRect{0, row * rowHeight, width - 1, (row + 1) * rowHeight - 1},
				MakePaint(kWhite));
			paintItem(shifted, row, newest - row);
		}
		EXPECT_TRUE(SamePixels(fresh, shifted));
	}
}

// Copying only what differs leaves the target equal to the source and gives
// the box of exactly the pixels that differed, wherever they fall: at the
// ends of rows, on either side of where the comparison goes a block at a
// time, or nowhere.
TEST(CopyTest, CopyingTheDifferencesGivesTheirBoxAndLeavesBothEqual)
{
	const int32 width = 40;
	const int32 height = 3;
	const struct {
		const char* name;
		std::vector<std::pair<int32, int32>> changed;  // (x, y)
		IntRect box;
	} cases[] = {
		{"nothing", {}, qb::render::kNoRect},
		{"the first pixel", {{0, 0}}, IntRect{0, 0, 0, 0}},
		{"the last pixel", {{39, 2}}, IntRect{39, 2, 39, 2}},
		{"both sides of a block's end", {{15, 1}, {16, 1}}, IntRect{15, 1, 16, 1}},
		{"a block's last pixel and the row's", {{31, 0}, {39, 0}}, IntRect{31, 0, 39, 0}},
		{"two rows apart", {{20, 0}, {5, 2}}, IntRect{5, 0, 20, 2}},
	};
	for (const auto& c : cases) {
		std::vector<uint32> held(width * height);
		for (size_t i = 0; i < held.size(); i++)
			held[i] = 0xff000000u | uint32(i) * 2654435761u >> 8;
		std::vector<uint32> drawn = held;
		for (const auto& at : c.changed)
			drawn[at.second * width + at.first] ^= 0x00010203;
		const IntRect box = qb::render::CopyDifferences(
			drawn.data(), width, held.data(), width, width, height);
		EXPECT_EQ(held, drawn) << c.name;
		if (c.box.IsValid()) {
			EXPECT_TRUE(box.left == c.box.left && box.top == c.box.top
				&& box.right == c.box.right && box.bottom == c.box.bottom)
				<< c.name << ": " << box.left << " " << box.top << " " << box.right << " "
				<< box.bottom;
		} else {
			EXPECT_FALSE(box.IsValid()) << c.name;
		}
	}
}
