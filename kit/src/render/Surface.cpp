// SPDX-License-Identifier: MIT
#include "render/Render.h"

#include <string.h>

#include <algorithm>
#include <new>

namespace qb {
namespace render {

namespace {

const uint32 kWhite = 0xffffffffu;

void ClampSize(int32* width, int32* height)
{
	// A huge request cannot exhaust memory.
	*width = std::min(std::max(*width, int32(0)), kMaxSurfaceSide);
	*height = std::min(std::max(*height, int32(0)), kMaxSurfaceSide);
}

}  // namespace

Surface::Surface()
	: fWidth(0),
	  fHeight(0),
	  fPixels(NULL)
{
}

Surface::Surface(int32 width, int32 height)
	: Surface()
{
	Resize(width, height);
}

Surface::~Surface()
{
	delete[] fPixels;
}

void Surface::Resize(int32 width, int32 height)
{
	ClampSize(&width, &height);
	if (width == fWidth && height == fHeight)
		return;

	uint32* pixels = NULL;
	if (width > 0 && height > 0) {
		pixels = new (std::nothrow) uint32[size_t(width) * height];
		if (pixels == NULL)
			width = height = 0;
	} else
		width = height = 0;

	if (pixels != NULL) {
		int32 keptWidth = std::min(width, fWidth);
		int32 keptHeight = std::min(height, fHeight);
		for (int32 y = 0; y < height; y++) {
			uint32* row = pixels + size_t(y) * width;
			int32 kept = y < keptHeight ? keptWidth : 0;
			if (kept > 0)
				memcpy(row, fPixels + size_t(y) * fWidth, size_t(kept) * sizeof(uint32));
			std::fill(row + kept, row + width, kWhite);
		}
	}

	delete[] fPixels;
	fPixels = pixels;
	fWidth = width;
	fHeight = height;
}

rgb_color UnpackColor(uint32 pixel)
{
	return make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff, pixel >> 24);
}

}  // namespace render
}  // namespace qb
