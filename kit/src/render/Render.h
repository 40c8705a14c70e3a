// SPDX-License-Identifier: MIT
// The software canvas the windows draw into: a 32-bit pixel buffer and the
// operations on it. Everything here works in surface (window) coordinates and
// is clipped to a pixman region given by the caller. Safe to call from several
// window threads at once (each on its own surface).
#ifndef QB_RENDER_RENDER_H
#define QB_RENDER_RENDER_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include "support/TestingExport.h"

#include <pixman.h>

namespace qb {
namespace render {

// Inclusive integer rectangle: (0, 0, 9, 9) is 10 x 10 pixels.
struct IntRect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;

	bool IsValid() const { return left <= right && top <= bottom; }
	bool operator==(const IntRect& other) const
	{
		return left == other.left && top == other.top && right == other.right
			&& bottom == other.bottom;
	}
	int32 Width() const { return right - left + 1; }
	int32 Height() const { return bottom - top + 1; }
};

inline IntRect Intersect(IntRect a, IntRect b)
{
	return IntRect{max_c(a.left, b.left), max_c(a.top, b.top), min_c(a.right, b.right),
		min_c(a.bottom, b.bottom)};
}

inline IntRect Union(IntRect a, IntRect b)
{
	return IntRect{min_c(a.left, b.left), min_c(a.top, b.top), max_c(a.right, b.right),
		max_c(a.bottom, b.bottom)};
}

// No pixels: any union with it is the other rectangle.
const IntRect kNoRect = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

inline int64 Area(IntRect rect)
{
	return rect.IsValid() ? (int64)rect.Width() * rect.Height() : 0;
}

inline IntRect RectOfBox(const pixman_box32_t& box)
{
	return IntRect{box.x1, box.y1, box.x2 - 1, box.y2 - 1};
}

// The largest side of a window's pixel buffer, and so of what a window shows:
// a window may be made larger, and then shows this much of itself. Wide
// enough for the widest screens (5K, 8K, two 4K side by side); displays ask
// window managers for no more.
const int32 kMaxSurfaceSide = 8192;

// Where a surface may keep its pixels instead of ordinary memory: a display
// that reads them straight from where they are drawn.
class PixelStore {
public:
	virtual ~PixelStore() {}
	// Room for width * height pixels, row after row; NULL when there is none.
	virtual uint32* Allocate(int32 width, int32 height) = 0;
	// Gives back what Allocate returned.
	virtual void Free(uint32* pixels) = 0;
};

// Pixels are 0xAARRGGBB with alpha 0xff, rows Stride() pixels apart.
class Surface {
public:
	Surface();
	Surface(int32 width, int32 height);
	~Surface();

	// Keeps the pixels of the area both sizes share; new pixels are white.
	void Resize(int32 width, int32 height);
	// Moves the pixels into the store's memory, now and at each resize
	// (ordinary memory where it has none, or for NULL). A store set must
	// outlive its use: it is taken back with UseStore(NULL).
	void UseStore(PixelStore* store);
	// The pixels are in the store's memory.
	bool InStore() const { return fOwner != NULL; }

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 Stride() const { return fWidth; }
	uint32* Pixels() { return fPixels; }
	const uint32* Pixels() const { return fPixels; }
	// Drawing goes to other memory, laid out as the pixels are, until they
	// are given back the same way; returns the pixels in use before. The
	// surface is not resized or moved to a store meanwhile.
	uint32* SwapPixels(uint32* pixels)
	{
		uint32* before = fPixels;
		fPixels = pixels;
		return before;
	}
	uint32 PixelAt(int32 x, int32 y) const { return fPixels[y * fWidth + x]; }
	IntRect Bounds() const { return IntRect{0, 0, fWidth - 1, fHeight - 1}; }

private:
	Surface(const Surface&) = delete;
	Surface& operator=(const Surface&) = delete;

	// A new buffer of that size holding the pixels both sizes share.
	void Reallocate(int32 width, int32 height);
	void FreePixels();

	int32 fWidth;
	int32 fHeight;
	uint32* fPixels;
	PixelStore* fStore;  // for new pixels
	PixelStore* fOwner;  // of the pixels; NULL for ordinary memory
};

// What a drawing operation paints with. The pattern is aligned to the view's
// coordinate grid: pattern row = (y - originY) mod 8, column likewise.
struct Paint {
	rgb_color high;
	rgb_color low;
	drawing_mode mode;
	pattern stipple;
	int32 originX;
	int32 originY;
	// Plain fills and lines only read the pixels already holding what they
	// paint, and leave them out of the box they return: worth the reading
	// only where much of what is painted may be so already.
	bool leavesRightPixels = false;
};

QB_EXPORT_FOR_TESTING rgb_color UnpackColor(uint32 pixel);

// Fills and lines return the box of the pixels they may have changed
// (invalid when none): with leavesRightPixels, B_OP_COPY and a solid B_OP_OVER
// or B_OP_ERASE leave out the pixels already holding what they paint.
IntRect FillRect(Surface& surface, const pixman_region32_t& clip, IntRect rect,
	const Paint& paint);
IntRect FillRegion(Surface& surface, const pixman_region32_t& clip,
	const pixman_region32_t& area, const Paint& paint);
// A one-pixel line between two pixel centres, both ends included.
IntRect StrokeLine(Surface& surface, const pixman_region32_t& clip, float x0, float y0,
	float x1, float y1, const Paint& paint);
// Moves the pixels of source by (dx, dy); the areas may overlap. The caller
// clips source and destination to what may be read and written.
void CopyRect(Surface& surface, IntRect source, int32 dx, int32 dy);
// Writes the pixels of the width by height pixels at from that differ from
// those at to, each rows its stride apart; returns the box of those, with
// (0, 0) the first pixel (invalid when none differ).
IntRect CopyDifferences(const uint32* from, int32 fromStride, uint32* to, int32 toStride,
	int32 width, int32 height);

// A font face at one size, with its glyph cache. The registry keeps the faces
// asked for most recently; a face lives on while anything holds it.
class FontFace;

// A counted hold on a face (or on none); NULL is taken and ignored.
void HoldFace(FontFace* face);
void ReleaseFace(FontFace* face);
// FontFace::Serial, for callers that only hold the face.
uint64 FaceSerial(const FontFace* face);

class FaceHold {
public:
	FaceHold() = default;
	explicit FaceHold(FontFace* face)
		: fFace(face)
	{
		HoldFace(face);
	}
	FaceHold(const FaceHold& other)
		: FaceHold(other.fFace)
	{
	}
	FaceHold(FaceHold&& other)
		: fFace(other.Release())
	{
	}
	~FaceHold() { ReleaseFace(fFace); }
	FaceHold& operator=(FaceHold other)
	{
		FontFace* face = fFace;
		fFace = other.fFace;
		other.fFace = face;
		return *this;
	}

	FontFace* Get() const { return fFace; }
	// Gives the hold to the caller, who releases it.
	FontFace* Release()
	{
		FontFace* face = fFace;
		fFace = NULL;
		return face;
	}

private:
	FontFace* fFace = NULL;
};

struct FontMetrics {
	float ascent;
	float descent;
	float leading;
};

// Found through fontconfig; falls back to the closest match, none only if no font exists.
FaceHold FindFace(const char* family, const char* style, float size);

// The installed family and style fontconfig picks for a request (a NULL style
// asks for the regular one); false when the family is not installed.
struct FontName {
	char family[64];
	char style[64];
};
bool MatchFont(const char* family, const char* style, FontName* found);
FontMetrics Metrics(FontFace* face);
float StringWidth(FontFace* face, const char* utf8, int32 length);
// The widths of the text's prefixes ending at each of count ascending byte
// offsets, as StringWidth measures each; one pass over text that needs no shaping.
void PrefixWidths(FontFace* face, const char* utf8, int32 length, const int32* offsets,
	int32 count, float* widths);
// Draws at the baseline point (x, y); returns the pen advance. In B_OP_COPY each
// glyph's coverage blends from the low to the high colour, in B_OP_OVER from the
// pixels beneath to the high colour. inked, when given, is set to the box of
// the pixels the glyphs may have written (kNoRect when none).
float DrawString(Surface& surface, const pixman_region32_t& clip, FontFace* face,
	const char* utf8, int32 length, float x, float y, const Paint& paint,
	IntRect* inked = NULL);

QB_EXPORT_FOR_TESTING bool WritePNG(const Surface& surface, IntRect area, const char* path);

}  // namespace render
}  // namespace qb

#endif
