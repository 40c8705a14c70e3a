// SPDX-License-Identifier: MIT
// BView: drawing state and operations, clipping, invalidation, pixel copies
// and scrolling. All drawing lands in the window's surface, clipped to the
// view's visible part; inside Draw also to the update region.
#include <View.h>

#include <ScrollBar.h>
#include <Window.h>

#include "interface/Finite.h"
#include "interface/FontAccess.h"
#include "interface/RegionAccess.h"
#include "interface/WindowState.h"
#include "render/Fingerprint.h"

#include <math.h>
#include <string.h>

using qb::IsFinite;
using qb::ViewClipping;
using qb::WindowState;
namespace render = qb::render;

namespace {

// Font attribute masks of SetFont.
enum {
	// SetFont tests these bits one by one, so each must stay a bit of its own. Bits other than
	// these two change nothing there.
	kFontFamilyAndStyle = 0x00000001,
	kFontSize = 0x00000002
};

}  // namespace

// #pragma mark - drawing state

void BView::SetHighColor(rgb_color color)
{
	// Only stored here. PrepareDrawing copies the colors, mode and pattern into each operation's
	// paint, so a change affects later drawing and never pixels already made.
	fHighColor = color;
}

void BView::SetHighColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	fHighColor = make_color(red, green, blue, alpha);
}

rgb_color BView::HighColor() const
{
	return fHighColor;
}

void BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}

void BView::SetLowColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	fLowColor = make_color(red, green, blue, alpha);
}

rgb_color BView::LowColor() const
{
	return fLowColor;
}

void BView::SetViewColor(rgb_color color)
{
	// Requests no repaint; a caller that wants the new background to show must invalidate the view
	// as well.
	fViewColor = color;
}

void BView::SetViewColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
	return fViewColor;
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fDrawingMode = mode;
}

drawing_mode BView::DrawingMode() const
{
	return fDrawingMode;
}

// With both bits set the whole BFont is copied, including whatever it holds besides family, style
// and size. With one bit only that part is taken over: a mask of 0x2 changes the size and keeps
// the family and style.
void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	if ((mask & (kFontFamilyAndStyle | kFontSize)) == (kFontFamilyAndStyle | kFontSize)) {
		fFont = *font;
		return;
	}
	if ((mask & kFontFamilyAndStyle) != 0) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		fFont.SetFamilyAndStyle(family, style);
	}
	if ((mask & kFontSize) != 0)
		fFont.SetSize(font->Size());
}

void BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fFont;
}

void BView::SetFontSize(float size)
{
	// A NaN or infinite size is ignored and the font keeps the size it had.
	if (isfinite(size))
		fFont.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	if (height != NULL)
		fFont.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}

void BView::MovePenTo(BPoint where)
{
	// A point with a NaN or infinite coordinate is dropped and the pen stays where it was.
	if (IsFinite(where))
		fPenLocation = where;
}

void BView::MovePenTo(float x, float y)
{
	MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float dx, float dy)
{
	// Goes through MovePenTo so that a sum that overflows to infinity leaves the pen alone.
	MovePenTo(BPoint(fPenLocation.x + dx, fPenLocation.y + dy));
}

BPoint BView::PenLocation() const
{
	return fPenLocation;
}

// #pragma mark - drawing

namespace {

// Everything a drawing operation needs, or nothing when it may not draw.
struct DrawTarget {
	// Set together with clip, so it may be used only after IsValid has returned true.
	qb::WindowUpdates* updates = NULL;
	// Points at the region that the window's updates hold, not at a copy. The target neither owns
	// nor frees it.
	const pixman_region32_t* clip = NULL;
	render::Paint paint;
	// While the window tells repainted pixels by the drawing that made them:
	// the operation, its clip and paint, and what it draws.
	bool described = false;
	// Holds a meaningful value only while described is true; Drawn passes 0 otherwise.
	render::Fingerprint drawing;

	// The clip stands for the whole target, because PrepareDrawing sets it only after its last
	// early return.
	bool IsValid() const { return clip != NULL; }
	void Describe(render::IntRect rect)
	{
		if (described) {
			drawing.AddPair(rect.left, rect.top);
			drawing.AddPair(rect.right, rect.bottom);
		}
	}
	// Hands the box of what was drawn on.
	void Drawn(render::IntRect rect)
	{
		updates->NoteDrawn(rect, *clip, described ? drawing.Value() : 0);
	}
};

// The kind goes into the fingerprint, so filling and inverting the same rectangle are described
// differently.
enum DrawingKind { kFillRect = 1, kStrokeLine, kFillRegion, kInvertRect, kDrawString };

}  // namespace

// The common start of the operations that paint. It returns an invalid target when there is no
// window state or nothing of the view can be drawn on, and callers must test for that before they
// use updates or clip. The operation then adds its own geometry to the fingerprint, paints, and
// reports the result through Drawn.
static DrawTarget PrepareDrawing(BView* view, WindowState* state, DrawingKind kind,
	const pattern& stipple, rgb_color high, rgb_color low, drawing_mode mode)
{
	DrawTarget target;
	if (state == NULL)
		return target;
	qb::WindowUpdates& updates = state->Updates();
	const pixman_region32_t& clip = updates.DrawingClip(view);
	// An empty clip leaves before PrepareToDraw, so a view that cannot be drawn on causes no
	// preparation.
	if (!pixman_region32_not_empty(&clip))
		return target;
	// Must come before the first pixel changes, which is why it sits here and not in the single
	// operations.
	updates.PrepareToDraw(clip);
	const ViewClipping& clipping = qb::InterfaceAccess::ClippingOf(view);
	target.updates = &updates;
	target.clip = &clip;
	target.paint.high = high;
	target.paint.low = low;
	target.paint.mode = mode;
	target.paint.stipple = stipple;
	target.paint.originX = clipping.originX;
	target.paint.originY = clipping.originY;
	target.paint.leavesRightPixels = updates.LeavesRightPixels();
	if (updates.TellsDrawingApart()) {
		target.described = true;
		render::Fingerprint& drawing = target.drawing;
		// Starts from the view's own print and adds what the operations have in common. Anything
		// new in the paint that can change pixels belongs here too, or two different drawings
		// would be described alike.
		drawing = render::Fingerprint(clipping.drawingPrint);
		drawing.Add(kind);
		drawing.AddColor(high);
		drawing.AddColor(low);
		drawing.AddBytes(stipple.data, sizeof(stipple.data));
		drawing.Add(mode);
		drawing.AddPair(clipping.originX, clipping.originY);
	}
	return target;
}

// The window pixels of a rectangle in view coordinates.
static bool WindowPixels(const ViewClipping& clipping, BRect rect, render::IntRect* pixels)
{
	// False means there is nothing to draw, and pixels must not be read then. The origin is added
	// before the conversion to whole pixels: with an origin of (10, 20), the rectangle (0, 0, 4,
	// 4) is converted as (10, 20, 14, 24).
	if (!IsFinite(rect))
		return false;
	return qb::PixelRect(rect.OffsetByCopy(clipping.origin), pixels);
}

void BView::FillRect(BRect rect, pattern stipple)
{
	if (fWindow == NULL)
		return;
	DrawTarget target = PrepareDrawing(
		this, State(), kFillRect, stipple, fHighColor, fLowColor, fDrawingMode);
	render::IntRect pixels;
	if (!target.IsValid() || !WindowPixels(*fClipping, rect, &pixels))
		return;
	target.Describe(pixels);
	// What gets reported is the box that the renderer returns, not the rectangle that was asked
	// for.
	target.Drawn(render::FillRect(target.updates->Surface(), *target.clip, pixels, target.paint));
}

void BView::StrokeRect(BRect rect, pattern stipple)
{
	if (!rect.IsValid() || !IsFinite(rect))
		return;
	// One pixel wide: the four edges, each pixel painted once.
	FillRect(BRect(rect.left, rect.top, rect.right, rect.top), stipple);
	// With a height below 1 the bottom edge would fall on the top one and paint it twice, which
	// shows in modes such as B_OP_INVERT.
	if (rect.bottom - rect.top >= 1)
		FillRect(BRect(rect.left, rect.bottom, rect.right, rect.bottom), stipple);
	if (rect.bottom - rect.top >= 2) {
		// The side edges leave out the corner rows. For (0, 0, 3, 3) the top and bottom cover rows
		// 0 and 3, and the sides rows 1 and 2, which makes 12 pixels, each painted once. A width
		// below 1 needs only the left side.
		FillRect(BRect(rect.left, rect.top + 1, rect.left, rect.bottom - 1), stipple);
		if (rect.right - rect.left >= 1)
			FillRect(BRect(rect.right, rect.top + 1, rect.right, rect.bottom - 1), stipple);
	}
}

void BView::StrokeLine(BPoint end, pattern stipple)
{
	StrokeLine(fPenLocation, end, stipple);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern stipple)
{
	if (!IsFinite(start) || !IsFinite(end))
		return;
	// The pen moves before the window and the clip are looked at, so a line that cannot be seen
	// still leaves the pen at its end.
	fPenLocation = end;
	if (fWindow == NULL)
		return;
	DrawTarget target = PrepareDrawing(
		this, State(), kStrokeLine, stipple, fHighColor, fLowColor, fDrawingMode);
	render::IntRect pixels;
	// Sorts the end points into a valid rectangle, whichever way the line runs. It serves only to
	// check that the line converts to window pixels; the drawing itself uses the exact end points.
	BRect span(fminf(start.x, end.x), fminf(start.y, end.y), fmaxf(start.x, end.x),
		fmaxf(start.y, end.y));
	if (!target.IsValid() || !WindowPixels(*fClipping, span, &pixels))
		return;
	BPoint origin = fClipping->origin;
	const BPoint from = start + origin;
	const BPoint to = end + origin;
	// The end points are added instead of the box, since both diagonals of one box would otherwise
	// be described alike.
	if (target.described) {
		target.drawing.AddPoint(from.x, from.y);
		target.drawing.AddPoint(to.x, to.y);
	}
	target.Drawn(render::StrokeLine(
		target.updates->Surface(), *target.clip, from.x, from.y, to.x, to.y, target.paint));
}

void BView::FillRegion(BRegion* region, pattern stipple)
{
	if (region == NULL || fWindow == NULL)
		return;
	DrawTarget target = PrepareDrawing(
		this, State(), kFillRegion, stipple, fHighColor, fLowColor, fDrawingMode);
	if (!target.IsValid())
		return;
	const pixman_region32_t& area = qb::RegionData(*region);
	if (!pixman_region32_not_empty(&area))
		return;
	// The view's scratch region saves building a new one and leaves the caller's region untouched.
	// Invalidate with a region overwrites it too, so its content holds only until the next use.
	pixman_region32_t& moved = fClipping->scratch;
	pixman_region32_copy(&moved, &area);
	pixman_region32_translate(&moved, fClipping->originX, fClipping->originY);
	if (target.described)
		target.drawing.AddRegion(moved);
	target.Drawn(render::FillRegion(target.updates->Surface(), *target.clip, moved, target.paint));
}

void BView::InvertRect(BRect rect)
{
	if (fWindow == NULL)
		return;
	// The loop below reads neither colors, mode nor pattern; here they only go into the
	// description of the drawing.
	DrawTarget target = PrepareDrawing(
		this, State(), kInvertRect, B_SOLID_HIGH, fHighColor, fLowColor, fDrawingMode);
	render::IntRect pixels;
	if (!target.IsValid() || !WindowPixels(*fClipping, rect, &pixels))
		return;
	target.Describe(pixels);
	render::Surface& surface = target.updates->Surface();
	int32 count;
	// pixman's accessor takes a pointer that is not const, although it only reads the region.
	const pixman_box32_t* boxes = pixman_region32_rectangles(
		const_cast<pixman_region32_t*>(target.clip), &count);
	for (int32 i = 0; i < count; i++) {
		// A pixman box ends before x2 and y2, while an IntRect includes its right and bottom,
		// hence the - 1. A box from 0 to 10 and pixels 5 to 20 give columns 5 to 9. Without an
		// overlap left exceeds right, or top exceeds bottom, and the loops do nothing.
		int32 left = max_c(boxes[i].x1, pixels.left);
		int32 right = min_c(boxes[i].x2 - 1, pixels.right);
		int32 top = max_c(boxes[i].y1, pixels.top);
		int32 bottom = min_c(boxes[i].y2 - 1, pixels.bottom);
		for (int32 y = top; y <= bottom; y++) {
			// Flipping the low 24 bits and keeping the top 8 means that a second inversion
			// restores the pixel. The boxes of a region do not overlap, so no pixel is flipped
			// twice in one call.
			uint32* row = surface.Pixels() + y * surface.Stride();
			for (int32 x = left; x <= right; x++)
				row[x] ^= 0x00ffffff;
		}
	}
	target.Drawn(pixels);
}

void BView::DrawString(const char* string)
{
	// INT32_MAX only removes the limit; the overload with a length still stops at the terminating
	// zero.
	DrawString(string, INT32_MAX, fPenLocation);
}

void BView::DrawString(const char* string, BPoint where)
{
	DrawString(string, INT32_MAX, where);
}

void BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, fPenLocation);
}

// Draws at most length bytes, fewer if the string ends sooner, and treats a negative length as
// none. The pen ends up behind the text whether or not anything was drawn. A NULL string or a
// point that is not finite leaves it unmoved.
void BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == NULL || !IsFinite(where))
		return;
	// No characters still move the pen to where.
	length = length > 0 ? (int32)strnlen(string, (size_t)length) : 0;
	float advance = 0;
	// Stays invalid without a window or without characters, which leads to the measuring branch
	// below.
	DrawTarget target;
	if (fWindow != NULL && length > 0)
		target = PrepareDrawing(
			this, State(), kDrawString, B_SOLID_HIGH, fHighColor, fLowColor, fDrawingMode);
	render::FontFace* face = target.IsValid() ? qb::FaceOf(fFont) : NULL;
	if (face != NULL) {
		const BPoint at = where + fClipping->origin;
		if (target.described) {
			// The face's serial is part of the description, because the same bytes at the same
			// point look different in another face.
			target.drawing.Add(render::FaceSerial(face));
			target.drawing.AddPoint(at.x, at.y);
			target.drawing.AddBytes(string, (size_t)length);
		}
		render::IntRect inked;
		advance = render::DrawString(target.updates->Surface(), *target.clip, face, string, length,
			at.x, at.y, target.paint, &inked);
		// Text may advance the pen without leaving any ink, and then there is no box to report.
		if (inked.IsValid())
			target.Drawn(inked);
	} else {
		// Nothing can be drawn, but the width is still measured so that text drawn next at the pen
		// lands in the right place.
		advance = fFont.StringWidth(string, length);
	}
	fPenLocation = BPoint(where.x + advance, where.y);
}

// #pragma mark - clipping

void BView::ConstrainClippingRegion(BRegion* region)
{
	if (region != NULL) {
		// The region is copied, so the caller may change or delete its own afterwards. Passing
		// NULL only clears the flag; the old constraint stays stored but no longer counts.
		fClipping->constraint = *region;
		fClipping->constrained = true;
	} else {
		fClipping->constrained = false;
	}
	// Reset in both branches, since setting and lifting a constraint each change the clip.
	fClipping->drawStamp = 0;
}

void BView::GetClippingRegion(BRegion* region) const
{
	if (region == NULL)
		return;
	// Emptied first, so a view without a window reports an empty region and not the caller's old
	// content.
	region->MakeEmpty();
	if (fWindow == NULL)
		return;
	BView* self = const_cast<BView*>(this);
	pixman_region32_t& data = qb::RegionData(*region);
	pixman_region32_copy(&data, &State()->Updates().DrawingClip(self));
	// The clip is in window pixels; taking the origin off again gives view coordinates. With an
	// origin of (10, 20), window pixel (10, 20) becomes (0, 0).
	pixman_region32_translate(&data, -fClipping->originX, -fClipping->originY);
}

// #pragma mark - invalidation

void BView::InvalidateFrame()
{
	// Does not test for a window itself, so callers must make sure that the view is attached, as
	// Invalidate does.
	qb::WindowUpdates& updates = State()->Updates();
	// Must come before area is read, here and in the other methods that use it.
	updates.EnsureVisible(this);
	if (fClipping->area.IsValid())
		updates.InvalidateRect(fClipping->area);
}

void BView::Invalidate()
{
	if (fWindow != NULL)
		InvalidateFrame();
}

void BView::Invalidate(BRect rect)
{
	if (fWindow == NULL)
		return;
	qb::WindowUpdates& updates = State()->Updates();
	updates.EnsureVisible(this);
	render::IntRect pixels;
	if (!fClipping->area.IsValid() || !WindowPixels(*fClipping, rect, &pixels))
		return;
	const render::IntRect& area = fClipping->area;
	// The overlap of two rectangles with inclusive edges. For an area of columns 0 to 99, pixels
	// 90 to 120 become 90 to 99, while 120 to 130 become 120 to 99, which is not valid and is
	// dropped.
	render::IntRect inside = {max_c(pixels.left, area.left), max_c(pixels.top, area.top),
		min_c(pixels.right, area.right), min_c(pixels.bottom, area.bottom)};
	if (inside.IsValid())
		updates.InvalidateRect(inside);
}

void BView::Invalidate(const BRegion* region)
{
	if (fWindow == NULL || region == NULL)
		return;
	qb::WindowUpdates& updates = State()->Updates();
	updates.EnsureVisible(this);
	if (!fClipping->area.IsValid())
		return;
	pixman_region32_t& moved = fClipping->scratch;
	pixman_region32_copy(&moved, &qb::RegionData(*region));
	// Moved first and cut afterwards, because area is in window pixels while the caller's region
	// is in view coordinates.
	pixman_region32_translate(&moved, fClipping->originX, fClipping->originY);
	const render::IntRect& area = fClipping->area;
	pixman_region32_intersect_rect(&moved, &moved, area.left, area.top, area.Width(),
		area.Height());
	updates.InvalidateRegion(moved);
}

// #pragma mark - pixel copies and scrolling

void BView::CopyBits(BRect source, BRect destination)
{
	if (fWindow == NULL || !IsFinite(source) || !IsFinite(destination))
		return;
	qb::WindowUpdates& updates = State()->Updates();
	render::IntRect from;
	render::IntRect to;
	updates.EnsureVisible(this);
	// Only the left-top of the destination counts later, yet both rectangles must convert or
	// nothing is copied. A source at column 10 and a destination at column 30 give a shift of 20.
	if (!WindowPixels(*fClipping, source, &from) || !WindowPixels(*fClipping, destination, &to))
		return;
	// The source's size at the destination's left-top; nothing is scaled.
	updates.CopyPixels(*fClipping, from, to.left - from.left, to.top - from.top,
		updates.DrawingClip(this));
}

void BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fScrollOffset.x + dx, fScrollOffset.y + dy));
}

void BView::ScrollTo(BPoint where)
{
	// Scrolling to the current offset ends here, so neither the pixels nor the scroll bars hear of
	// it.
	if (!IsFinite(where) || where == fScrollOffset)
		return;
	if (fWindow == NULL) {
		fScrollOffset = where;
	} else {
		qb::WindowUpdates& updates = State()->Updates();
		// Brings the origin up to date before it is remembered; a stale one would give the wrong
		// shift below.
		updates.EnsureVisible(this);
		int32 oldX = fClipping->originX;
		int32 oldY = fClipping->originY;
		fScrollOffset = where;
		// The order matters: the new offset is stored, the geometry is marked as changed, and
		// EnsureVisible then works out the new origin. ScrollArea gets the difference of the two
		// origins, which is in whole pixels, unlike the offsets.
		updates.GeometryChanged();
		updates.EnsureVisible(this);
		updates.ScrollArea(fClipping->area, fClipping->originX - oldX, fClipping->originY - oldY);
	}
	// The scroll bars are told last, when the view already stands at its new offset, and also when
	// there is no window.
	if (fVerScroller != NULL)
		qb::InterfaceAccess::TargetScrolledTo(fVerScroller, where.y);
	if (fHorScroller != NULL)
		qb::InterfaceAccess::TargetScrolledTo(fHorScroller, where.x);
}

void BView::Sync() const
{
	if (fWindow != NULL)
		State()->Updates().Sync();
}

void BView::Flush() const
{
	if (fWindow != NULL)
		State()->Updates().Send();
}
