// SPDX-License-Identifier: MIT
#include "render/Render.h"

#include <string.h>

#include <algorithm>
#include <new>

namespace qb {
namespace render {

namespace {

// Manages a block of 32-bit pixels whose rows lie end to end. Changes of size and of store both go
// through Reallocate, which carries over the shared top-left part and paints the rest white.
// fOwner records where the present block came from, so FreePixels can give it back correctly even
// after fStore has changed.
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
	  fPixels(NULL),
	  fStore(NULL),
	  fOwner(NULL)
{
}

Surface::Surface(int32 width, int32 height)
	: Surface()
{
	Resize(width, height);
}

Surface::~Surface()
{
	FreePixels();
}

void Surface::Resize(int32 width, int32 height)
{
	ClampSize(&width, &height);
	if (width != fWidth || height != fHeight)
		Reallocate(width, height);
}

void Surface::UseStore(PixelStore* store)
{
	if (store == fStore)
		return;
	fStore = store;
	Reallocate(fWidth, fHeight);
}

// Growing 2x2 to 3x3 keeps two pixels in rows 0 and 1, adds a white one to each, and makes row 2
// white. Without memory, or with a zero side, the surface becomes 0x0.
void Surface::Reallocate(int32 width, int32 height)
{
	uint32* pixels = NULL;
	PixelStore* owner = NULL;
	if (width > 0 && height > 0) {
		if (fStore != NULL) {
			pixels = fStore->Allocate(width, height);
			owner = pixels != NULL ? fStore : NULL;
		}
		// Heap pixels leave owner NULL, which makes FreePixels use delete[].
		if (pixels == NULL)
			pixels = new (std::nothrow) uint32[size_t(width) * height];
	}
	if (pixels == NULL)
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

	// The old block and fWidth, its stride, are needed until the copy is done.
	FreePixels();
	fPixels = pixels;
	fOwner = owner;
	fWidth = width;
	fHeight = height;
}

void Surface::FreePixels()
{
	if (fOwner != NULL)
		fOwner->Free(fPixels);
	else
		delete[] fPixels;
	fPixels = NULL;
	fOwner = NULL;
}

rgb_color UnpackColor(uint32 pixel)
{
	return make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff, pixel >> 24);
}

}  // namespace render
}  // namespace qb
