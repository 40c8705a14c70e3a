// SPDX-License-Identifier: MIT
// PNG writing, checked by reading the file back with libpng.
#include "CanvasTesting.h"

#include <png.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

using namespace canvas_testing;
using qb::render::WritePNG;

namespace {

// A decoded file, with its rows stored one after another and no padding between them.
struct Image {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint32> pixels;  // 0xffRRGGBB
};

// Uses libpng's two-step reading: the first call fills in the size, from which the buffer is
// allocated before the second call decodes into it. False means that either step failed.
bool ReadPNG(const std::string& path, Image* image)
{
	png_image reader;
	// libpng expects the structure to be zeroed and its version set before the first call.
	memset(&reader, 0, sizeof(reader));
	reader.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&reader, path.c_str()))
		return false;
	// Must come after the first call, which stores the file's own format here, and before the
	// second, which converts to the format it finds.
	reader.format = PNG_FORMAT_BGRA;
	image->width = reader.width;
	image->height = reader.height;
	image->pixels.resize(size_t(reader.width) * reader.height);
	// BGRA bytes in memory are 0xAARRGGBB words on a little-endian machine.
	bool read = png_image_finish_read(&reader, NULL, image->pixels.data(), 0, NULL);
	png_image_free(&reader);
	return read;
}

class PngTest : public ::testing::Test {
protected:
	// Runs even when an ASSERT ends a test early. If no file was written, unlink fails and that is
	// ignored.
	void TearDown() override { unlink(fPath.c_str()); }

	// The process id keeps test processes running at the same time off each other's file.
	std::string fPath = ::testing::TempDir() + "render-png-test-"
		+ std::to_string(getpid()) + ".png";
};

}  // namespace

TEST_F(PngTest, WrittenPixelsReadBackUnchanged)
{
	Surface surface(37, 21);
	Clip all = Everything();
	qb::render::FillRect(surface, all, IntRect{0, 0, 36, 20},
		MakePaint(kGreen, kGrey, B_OP_COPY, kStripes));
	// The three colour values differ, so channels swapped on the way would not read back equal.
	qb::render::FillRect(surface, all, IntRect{5, 5, 9, 9}, MakePaint({1, 2, 3, 255}));

	struct Case {
		IntRect area;
		IntRect expected;
	};
	// The last area reaches outside the 37 by 21 surface and is cut to columns 0 to 36 and rows 15
	// to 20, an image of 37 by 6.
	const Case cases[] = {
		{surface.Bounds(), surface.Bounds()},
		{IntRect{3, 4, 20, 10}, IntRect{3, 4, 20, 10}},
		{IntRect{-10, 15, 100, 40}, IntRect{0, 15, 36, 20}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.area.left << "," << c.area.top << ","
			<< c.area.right << "," << c.area.bottom);
		ASSERT_TRUE(WritePNG(surface, c.area, fPath.c_str()));
		Image image;
		ASSERT_TRUE(ReadPNG(fPath, &image));
		ASSERT_EQ(uint32(c.expected.Width()), image.width);
		ASSERT_EQ(uint32(c.expected.Height()), image.height);
		for (int32 y = 0; y < c.expected.Height(); y++) {
			for (int32 x = 0; x < c.expected.Width(); x++) {
				// The image starts at its own (0,0) while the surface is read at the area's
				// corner, hence the added left and top.
				ASSERT_EQ(surface.PixelAt(c.expected.left + x, c.expected.top + y),
					image.pixels[y * image.width + x]) << x << "," << y;
			}
		}
	}
}

TEST_F(PngTest, NothingToWriteOrNowhereToWriteFails)
{
	Surface surface(8, 8);
	Surface empty;
	// The right edge lies left of the left edge, so the area holds no pixels; the next one is
	// valid but wholly outside the surface.
	EXPECT_FALSE(WritePNG(surface, IntRect{5, 5, 4, 4}, fPath.c_str()));
	EXPECT_FALSE(WritePNG(surface, IntRect{20, 20, 30, 30}, fPath.c_str()));
	EXPECT_FALSE(WritePNG(empty, empty.Bounds(), fPath.c_str()));
	EXPECT_FALSE(WritePNG(surface, surface.Bounds(), NULL));
	std::string missingFolder = ::testing::TempDir() + "no-such-folder-here/out.png";
	EXPECT_FALSE(WritePNG(surface, surface.Bounds(), missingFolder.c_str()));
	// The failed calls given this path must not leave a file behind, not even an empty one.
	EXPECT_NE(0, access(fPath.c_str(), F_OK));
}
