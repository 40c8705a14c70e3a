// SPDX-License-Identifier: MIT
#include "render/Render.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

namespace qb {
namespace render {

namespace {

// libpng reports errors by longjmp, so this function holds nothing that
// needs a destructor; the caller owns the file and the row buffer.
bool Encode(FILE* file, const Surface& surface, IntRect area, uint8* row)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	if (png == NULL)
		return false;
	png_infop info = png_create_info_struct(png);
	// Control comes back here when a later libpng call fails. Neither png nor info is assigned
	// after setjmp, so both still hold their values for the cleanup.
	if (info == NULL || setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, png_uint_32(area.Width()), png_uint_32(area.Height()), 8,
		PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = area.top; y <= area.bottom; y++) {
		const uint32* source = surface.Pixels() + size_t(y) * surface.Stride() + area.left;
		for (int32 x = 0; x < area.Width(); x++) {
			// Writes the bytes in R, G, B order whatever the machine's endianness, dropping alpha:
			// 0xff336699 becomes 33 66 99.
			row[3 * x] = uint8(source[x] >> 16);
			row[3 * x + 1] = uint8(source[x] >> 8);
			row[3 * x + 2] = uint8(source[x]);
		}
		png_write_row(png, row);
	}
	png_write_end(png, NULL);
	png_destroy_write_struct(&png, &info);
	return true;
}

}  // namespace

bool WritePNG(const Surface& surface, IntRect area, const char* path)
{
	if (path == NULL || !area.IsValid())
		return false;
	IntRect bounds = surface.Bounds();
	area = IntRect{std::max(area.left, bounds.left), std::max(area.top, bounds.top),
		std::min(area.right, bounds.right), std::min(area.bottom, bounds.bottom)};
	// An area wholly outside the surface comes out of the clipping inverted: columns 20 to 30 on a
	// surface 10 wide give left 20, right 9.
	if (!area.IsValid())
		return false;

	FILE* file = fopen(path, "wb");
	if (file == NULL)
		return false;
	std::vector<uint8> row(size_t(area.Width()) * 3);
	bool written = Encode(file, surface, area, row.data());
	// fclose comes first so that it runs even after a failed encode; it also flushes buffered
	// bytes, so a full disk may show only here.
	written = fclose(file) == 0 && written;
	if (!written)
		remove(path);
	return written;
}

}  // namespace render
}  // namespace qb
