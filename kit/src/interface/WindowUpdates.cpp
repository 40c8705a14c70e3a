// SPDX-License-Identifier: MIT
// The window's drawing machinery: clipping caches, the dirty region and the
// update pass, pixel copies, and the changed rectangles handed to the display.
#include "interface/WindowUpdates.h"

#include <View.h>
#include <Window.h>

#include "display/Display.h"
#include "interface/InterfaceAccess.h"
#include "interface/RegionAccess.h"
#include "interface/WindowState.h"
#include "support/Check.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>

namespace qb {

namespace {

int32 SurfaceSide(float size)
{
	if (!(size >= 0))
		return 1;
	if (size >= render::kMaxSurfaceSide - 1)
		return render::kMaxSurfaceSide;
	return (int32)floorf(size) + 1;
}

void NextStamp(uint32* stamp)
{
	// Zero means stale in the views' caches.
	if (++*stamp == 0)
		*stamp = 1;
}

// A tile is as wide as the glyphs of a few characters and as high as a row
// of text; a band of four rows of tiles across a wide window (480 KiB at a
// width of 1920) stays in a processor's cache while it is drawn and taken.
const int32 kTileWidth = 64;
const int32 kTileHeight = 16;
const int32 kBandHeight = 4 * kTileHeight;

// Where the drawing of a tile starts from.
const uint64 kTileSeed = 0x8c1b5e3a4f2d6079ULL;

}  // namespace

// #pragma mark - ViewClipping

ViewClipping::ViewClipping()
	: visibleStamp(0),
	  drawStamp(0),
	  originX(0),
	  originY(0),
	  area{0, 0, -1, -1},
	  drawingPrint(0),
	  constrained(false)
{
	pixman_region32_init(&visible);
	pixman_region32_init(&drawing);
	pixman_region32_init(&scratch);
}

ViewClipping::~ViewClipping()
{
	pixman_region32_fini(&visible);
	pixman_region32_fini(&drawing);
	pixman_region32_fini(&scratch);
}

// #pragma mark - WindowUpdates

WindowUpdates::WindowUpdates(WindowState& state, float width, float height)
	: fState(state),
	  fSurface(SurfaceSide(width), SurfaceSide(height)),
	  fUpdatePending(false),
	  fUpdateWanted(false),
	  fInUpdatePass(false),
	  fSyncAfterPass(false),
	  fPassShowsChangesOnly(false),
	  fViewChanges(render::kNoRect),
	  fTileColumns(0),
	  fTileRows(0),
	  fGeometryStamp(1),
	  fClipStamp(1)
{
	pixman_region32_init(&fDirty);
	pixman_region32_init(&fUpdate);
	for (pixman_region32_t& region : fScratch)
		pixman_region32_init(&region);
	pixman_region32_init(&fStale);
	pixman_region32_init(&fStaleScratch);
	pixman_region32_init(&fUnshown);
	pixman_region32_init(&fBandUpdate);
}

WindowUpdates::~WindowUpdates()
{
	pixman_region32_fini(&fDirty);
	pixman_region32_fini(&fUpdate);
	for (pixman_region32_t& region : fScratch)
		pixman_region32_fini(&region);
	pixman_region32_fini(&fStale);
	pixman_region32_fini(&fStaleScratch);
	pixman_region32_fini(&fUnshown);
	pixman_region32_fini(&fBandUpdate);
}

void WindowUpdates::ResizeSurface(float width, float height)
{
	LeaveBand();
	ForgetTiles(fSurface.Bounds());
	fSurface.Resize(SurfaceSide(width), SurfaceSide(height));
	// The display keeps what both sizes share where it was.
	render::IntRect bounds = fSurface.Bounds();
	pixman_region32_intersect_rect(&fStale, &fStale, bounds.left, bounds.top, bounds.Width(),
		bounds.Height());
	// Whatever the display keeps, the next pass shows every pixel.
	pixman_region32_clear(&fUnshown);
	AddUnshown(bounds);
}

void WindowUpdates::UseStore(render::PixelStore* store)
{
	LeaveBand();
	if (store == NULL)
		pixman_region32_clear(&fStale);
	fSurface.UseStore(store);
	// A new native window holds none of the pixels yet.
	AddUnshown(fSurface.Bounds());
}

WindowUpdates::PassKind WindowUpdates::ChoosePass()
{
	display::NativeWindow* native = fState.Lifecycle().Native();
	if (native == NULL || !native->KeepsPresentedPixels())
		return kPlainPass;
	// Drawn in bands, a repaint of any size finds the tiles it draws as before
	// at little cost. Comparing pixels (the others' in bands, every pixel
	// painted otherwise) is worth it only for repaints of most of the window,
	// which may find much as it was (all but the digits of a row's number, the
	// background below a short list); a batch's strip of new rows finds little.
	pixman_region32_t& bare = fScratch[0];
	pixman_region32_copy(&bare, &fUpdate);
	if (FilledByViewColors(fState.Root(), bare))
		return kBandedPass;
	const int64 updated = render::Area(render::RectOfBox(*pixman_region32_extents(&fUpdate)));
	return updated * 2 >= render::Area(fSurface.Bounds()) ? kComparingPass : kPlainPass;
}

void WindowUpdates::AddUnshown(const pixman_region32_t& area)
{
	pixman_region32_union(&fUnshown, &fUnshown, const_cast<pixman_region32_t*>(&area));
}

void WindowUpdates::AddUnshown(render::IntRect rect)
{
	rect = render::Intersect(rect, fSurface.Bounds());
	if (rect.IsValid()) {
		pixman_region32_union_rect(&fUnshown, &fUnshown, rect.left, rect.top, rect.Width(),
			rect.Height());
	}
}

const render::Surface& WindowUpdates::SurfaceAsShown()
{
	LeaveBand();
	if (pixman_region32_not_empty(&fStale))
		BringBack(fStale);
	return fSurface;
}

void WindowUpdates::BeforeWriting()
{
	if (!fSurface.InStore())
		return;
	if (display::NativeWindow* native = fState.Lifecycle().Native())
		native->BeforeDrawing();
}

void WindowUpdates::PrepareToDraw(const pixman_region32_t& clip)
{
	BeforeWriting();
	if (!fInUpdatePass && pixman_region32_not_empty(&fStale))
		BringBack(clip);
}

void WindowUpdates::BringBack(const pixman_region32_t& area)
{
	pixman_region32_t& wanted = fStaleScratch;
	pixman_region32_intersect(&wanted, &fStale, const_cast<pixman_region32_t*>(&area));
	if (!pixman_region32_not_empty(&wanted))
		return;
	LeaveBand();
	pixman_region32_subtract(&fStale, &fStale, &wanted);
	ForgetTiles(render::RectOfBox(*pixman_region32_extents(&wanted)));
	if (display::NativeWindow* native = fState.Lifecycle().Native())
		native->ReadBack(fSurface, wanted);
	InvalidateRegion(wanted);
}

void WindowUpdates::GeometryChanged()
{
	NextStamp(&fGeometryStamp);
	NextStamp(&fClipStamp);
}

void WindowUpdates::EnsureVisible(BView* view)
{
	ViewClipping& clipping = InterfaceAccess::ClippingOf(view);
	if (clipping.visibleStamp == fGeometryStamp)
		return;

	BPoint parentOrigin(0, 0);
	render::IntRect bounds = fSurface.Bounds();
	if (BView* parentView = InterfaceAccess::TreeParent(view)) {
		EnsureVisible(parentView);
		const ViewClipping& parent = InterfaceAccess::ClippingOf(parentView);
		parentOrigin = parent.origin;
		bounds = parent.area;
	}
	BRect frame = view->Frame().OffsetByCopy(parentOrigin);
	BPoint scrolled = InterfaceAccess::ScrollOffset(view);
	clipping.origin = BPoint(frame.left - scrolled.x, frame.top - scrolled.y);
	PixelPoint(clipping.origin, &clipping.originX, &clipping.originY);

	render::IntRect pixels;
	if (!InterfaceAccess::IsHiddenItself(view) && bounds.IsValid() && PixelRect(frame, &pixels))
		clipping.area = render::Intersect(pixels, bounds);
	else
		clipping.area = render::IntRect{0, 0, -1, -1};

	const render::IntRect& area = clipping.area;
	if (area.IsValid()) {
		pixman_box32_t box = {area.left, area.top, area.right + 1, area.bottom + 1};
		pixman_region32_reset(&clipping.visible, &box);
	} else {
		pixman_region32_clear(&clipping.visible);
	}
	if (area.IsValid() && (view->Flags() & B_DRAW_ON_CHILDREN) == 0) {
		// Children cover their parent; their areas come out of its drawing.
		for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling()) {
			if (InterfaceAccess::IsHiddenItself(child))
				continue;
			BRect childFrame = child->Frame().OffsetByCopy(clipping.origin);
			render::IntRect childPixels;
			if (!PixelRect(childFrame, &childPixels))
				continue;
			childPixels = render::Intersect(childPixels, area);
			if (!childPixels.IsValid())
				continue;
			pixman_region32_t& cut = fScratch[0];
			pixman_box32_t box = {childPixels.left, childPixels.top, childPixels.right + 1,
				childPixels.bottom + 1};
			pixman_region32_reset(&cut, &box);
			pixman_region32_subtract(&clipping.visible, &clipping.visible, &cut);
		}
	}
	clipping.visibleStamp = fGeometryStamp;
	clipping.drawStamp = 0;
}

const pixman_region32_t& WindowUpdates::DrawingClip(BView* view)
{
	EnsureVisible(view);
	ViewClipping& clipping = InterfaceAccess::ClippingOf(view);
	if (clipping.drawStamp == fClipStamp)
		return clipping.drawing;
	pixman_region32_copy(&clipping.drawing, &clipping.visible);
	if (clipping.constrained) {
		pixman_region32_copy(&clipping.scratch, &RegionData(clipping.constraint));
		pixman_region32_translate(&clipping.scratch, clipping.originX, clipping.originY);
		pixman_region32_intersect(&clipping.drawing, &clipping.drawing, &clipping.scratch);
	}
	if (fInUpdatePass)
		pixman_region32_intersect(&clipping.drawing, &clipping.drawing, &fUpdate);
	if (TellsDrawingApart()) {
		render::Fingerprint print;
		print.AddRegion(clipping.drawing);
		clipping.drawingPrint = print.Value();
	}
	clipping.drawStamp = fClipStamp;
	return clipping.drawing;
}

// #pragma mark - updates

bool WindowUpdates::NeedsUpdate() const
{
	return pixman_region32_not_empty(const_cast<pixman_region32_t*>(&fDirty));
}

void WindowUpdates::PostUpdate()
{
	if (fUpdatePending || fState.Lifecycle().IsClosed())
		return;
	BWindow* window = fState.Window();
	if (window->IsLocked() && window->Thread() != find_thread(NULL)) {
		// As a batch does, the holder mostly draws it itself, and the window's
		// thread need not wake for nothing.
		fUpdateWanted = true;
		return;
	}
	fUpdatePending = true;
	window->PostMessage(kUpdateMessage);
}

void WindowUpdates::LockReleasing()
{
	if (display::NativeWindow* native = fState.Lifecycle().Native())
		native->SendPresented();
	if (!fUpdateWanted)
		return;
	fUpdateWanted = false;
	if (NeedsUpdate() && !fUpdatePending && !fState.Lifecycle().IsClosed()) {
		fUpdatePending = true;
		fState.Window()->PostMessage(kUpdateMessage);
	}
}

void WindowUpdates::InvalidateRegion(const pixman_region32_t& region)
{
	if (!pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region)))
		return;
	pixman_region32_union(&fDirty, &fDirty, const_cast<pixman_region32_t*>(&region));
	PostUpdate();
}

void WindowUpdates::InvalidateRect(render::IntRect rect)
{
	rect = render::Intersect(rect, fSurface.Bounds());
	if (!rect.IsValid())
		return;
	pixman_region32_union_rect(&fDirty, &fDirty, rect.left, rect.top, rect.Width(), rect.Height());
	PostUpdate();
}

void WindowUpdates::DrawViewUpdate(BView* view, pixman_region32_t& part)
{
	// fUpdate is the area to draw only while a pass runs; outside one it is
	// empty and the views would silently draw nothing.
	QB_CHECK(fInUpdatePass);
	EnsureVisible(view);
	ViewClipping& clipping = InterfaceAccess::ClippingOf(view);
	// Hidden views and views out of sight have no area, nor have their children.
	if (!clipping.area.IsValid())
		return;
	pixman_region32_intersect(&part, &clipping.visible, &fUpdate);
	if (pixman_region32_not_empty(&part)) {
		rgb_color viewColor = view->ViewColor();
		if (viewColor != B_TRANSPARENT_COLOR) {
			render::Paint erase = {viewColor, viewColor, B_OP_COPY, B_SOLID_HIGH,
				clipping.originX, clipping.originY, fPassShowsChangesOnly};
			const render::IntRect erased = render::FillRegion(fSurface, part, part, erase);
			if (fPassShowsChangesOnly)
				fViewChanges = render::Union(fViewChanges, erased);
			if (TellsDrawingApart()) {
				render::Fingerprint print;
				print.AddColor(viewColor);
				print.AddRegion(part);
				NoteDrawn(erased, part, print.Value());
			}
			if (pixman_region32_not_empty(&fStale))
				pixman_region32_subtract(&fStale, &fStale, &part);
		} else if (pixman_region32_not_empty(&fStale)) {
			// The view draws over what is there.
			BringBack(part);
		}
		if ((view->Flags() & B_WILL_DRAW) != 0) {
			const pixman_box32_t* box = pixman_region32_extents(&part);
			BRect updateRect(box->x1 - clipping.originX, box->y1 - clipping.originY,
				box->x2 - 1 - clipping.originX, box->y2 - 1 - clipping.originY);
			view->Draw(updateRect);
		}
		ShowViewChanges();
	}
	for (BView* child = view->ChildAt(0); child != NULL;) {
		BView* next = child->NextSibling();
		DrawViewUpdate(child, part);
		child = next;
	}
	if ((view->Flags() & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN)
		&& view->Window() != NULL) {
		EnsureVisible(view);
		pixman_region32_intersect(&part, &clipping.visible, &fUpdate);
		if (pixman_region32_not_empty(&part)) {
			const pixman_box32_t* box = pixman_region32_extents(&part);
			view->DrawAfterChildren(BRect(box->x1 - clipping.originX, box->y1 - clipping.originY,
				box->x2 - 1 - clipping.originX, box->y2 - 1 - clipping.originY));
			ShowViewChanges();
		}
	}
}

void WindowUpdates::DrawPendingUpdates()
{
	// Only the lock's holder may run the views' hooks and write the buffer:
	// otherwise the views' state races, and a reader holding the lock (the
	// testing interface) takes a half-drawn frame for a finished one.
	QB_CHECK(fState.Window()->IsLocked());
	if (fInUpdatePass || !pixman_region32_not_empty(&fDirty))
		return;
	render::IntRect bounds = fSurface.Bounds();
	pixman_region32_intersect_rect(&fUpdate, &fDirty, bounds.left, bounds.top, bounds.Width(),
		bounds.Height());
	pixman_region32_clear(&fDirty);
	BeforeWriting();
	const PassKind kind = ChoosePass();
	const bool changesOnly = kind != kPlainPass;
	if (changesOnly && pixman_region32_not_empty(&fStale)) {
		// The display shows other pixels there than the buffer holds: the
		// repaint is shown whole, whatever it finds in the buffer.
		pixman_region32_t& stale = fScratch[1];
		pixman_region32_intersect(&stale, &fStale, &fUpdate);
		AddUnshown(stale);
	}
	fInUpdatePass = true;
	if (kind == kBandedPass) {
		DrawInBands();
	} else {
		ForgetTiles(render::RectOfBox(*pixman_region32_extents(&fUpdate)));
		fPassShowsChangesOnly = kind == kComparingPass;
		NextStamp(&fClipStamp);
		DrawViewUpdate(fState.Root(), fScratch[1]);
		ShowViewChanges();
	}
	fInUpdatePass = false;
	fPassShowsChangesOnly = false;
	NextStamp(&fClipStamp);
	if (changesOnly) {
		// The drawing noted what it changed; the rest of the update is shown
		// only where the display may lack it.
		pixman_region32_t& unshown = fScratch[1];
		pixman_region32_intersect(&unshown, &fUnshown, &fUpdate);
		fDamage.AddRegion(unshown);
	} else {
		fDamage.AddRegion(fUpdate);
	}
	pixman_region32_subtract(&fUnshown, &fUnshown, &fUpdate);
	pixman_region32_clear(&fUpdate);
	Flush();
	if (fSyncAfterPass) {
		fSyncAfterPass = false;
		if (display::NativeWindow* native = fState.Lifecycle().Native())
			native->WaitPresented();
	}
}

bool WindowUpdates::FilledByViewColors(BView* view, pixman_region32_t& bare)
{
	EnsureVisible(view);
	const ViewClipping& clipping = InterfaceAccess::ClippingOf(view);
	if (!clipping.area.IsValid())
		return !pixman_region32_not_empty(&bare);
	if (view->ViewColor() != B_TRANSPARENT_COLOR)
		pixman_region32_subtract(&bare, &bare, const_cast<pixman_region32_t*>(&clipping.visible));
	for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (!pixman_region32_not_empty(&bare))
			break;
		FilledByViewColors(child, bare);
	}
	return !pixman_region32_not_empty(&bare);
}

void WindowUpdates::DrawInBands()
{
	const int32 width = fSurface.Width();
	const int32 height = fSurface.Height();
	const int32 columns = (width + kTileWidth - 1) / kTileWidth;
	const int32 rows = (height + kTileHeight - 1) / kTileHeight;
	if (columns != fTileColumns || rows != fTileRows) {
		fTiles.assign((size_t)columns * rows, Tile{0, render::kNoRect});
		fTileColumns = columns;
		fTileRows = rows;
	}
	if (fBand.pixels.size() < (size_t)width * kBandHeight)
		fBand.pixels.resize((size_t)width * kBandHeight);
	fBand.drawing.resize((size_t)columns * (kBandHeight / kTileHeight));
	fBand.left = false;

	pixman_region32_copy(&fBandUpdate, &fUpdate);
	const render::IntRect box = render::RectOfBox(*pixman_region32_extents(&fBandUpdate));
	fBand.compares = render::Area(box) * 2 >= render::Area(fSurface.Bounds());
	int32 top = box.top - box.top % kBandHeight;
	for (; top <= box.bottom && !fBand.left; top += kBandHeight) {
		pixman_region32_intersect_rect(&fUpdate, &fBandUpdate, 0, top, width, kBandHeight);
		if (!pixman_region32_not_empty(&fUpdate))
			continue;
		std::fill(fBand.drawing.begin(), fBand.drawing.end(), render::Fingerprint(kTileSeed));
		// The band's memory stands for rows top and on: only those are drawn,
		// as the update is cut to them. (Computed without pointer arithmetic
		// outside the band's memory.)
		fBand.buffer = fSurface.SwapPixels(reinterpret_cast<uint32*>(
			reinterpret_cast<uintptr_t>(fBand.pixels.data())
			- (uintptr_t)top * width * sizeof(uint32)));
		fBand.top = top;
		NextStamp(&fClipStamp);
		DrawViewUpdate(fState.Root(), fScratch[1]);
		if (fBand.top >= 0) {
			fSurface.SwapPixels(fBand.buffer);
			TakeBand(box);
			fBand.top = -1;
		}
	}
	if (fBand.left && top <= box.bottom) {
		// The rest of the update is drawn in the buffer itself.
		pixman_region32_intersect_rect(&fUpdate, &fBandUpdate, 0, top, width, height - top);
		NextStamp(&fClipStamp);
		DrawViewUpdate(fState.Root(), fScratch[1]);
		ShowViewChanges();
	}
	fPassShowsChangesOnly = false;
	pixman_region32_copy(&fUpdate, &fBandUpdate);
}

render::IntRect WindowUpdates::TakeFromBand(const render::IntRect& rect)
{
	const int32 width = fSurface.Width();
	const uint32* drawn = fBand.pixels.data() + (size_t)(rect.top - fBand.top) * width + rect.left;
	uint32* held = fSurface.Pixels() + (size_t)rect.top * width + rect.left;
	if (!fBand.compares) {
		for (int32 y = 0; y < rect.Height(); y++) {
			memcpy(held + (size_t)y * width, drawn + (size_t)y * width,
				(size_t)rect.Width() * sizeof(uint32));
		}
		return rect;
	}
	const render::IntRect changed
		= render::CopyDifferences(drawn, width, held, width, rect.Width(), rect.Height());
	if (!changed.IsValid())
		return changed;
	return render::IntRect{changed.left + rect.left, changed.top + rect.top,
		changed.right + rect.left, changed.bottom + rect.top};
}

void WindowUpdates::TakeBand(const render::IntRect& box)
{
	const int32 bottom = std::min(fBand.top + kBandHeight, fSurface.Height()) - 1;
	const int32 firstRow = fBand.top / kTileHeight;
	pixman_region32_t& part = fScratch[2];
	for (int32 y = std::max(fBand.top, box.top); y <= std::min(bottom, box.bottom);) {
		const int32 row = y / kTileHeight;
		const int32 rowBottom = std::min(row * kTileHeight + kTileHeight - 1, bottom);
		// Changes in neighbouring tiles go to the display together.
		render::IntRect run = render::kNoRect;
		for (int32 column = box.left / kTileWidth; column <= box.right / kTileWidth; column++) {
			const render::IntRect covered = render::Intersect(render::IntRect{column * kTileWidth,
				y, column * kTileWidth + kTileWidth - 1, rowBottom}, box);
			Tile& tile = fTiles[(size_t)row * fTileColumns + column];
			const uint64 drawing
				= fBand.drawing[(size_t)(row - firstRow) * fTileColumns + column].Value();
			const pixman_box32_t coveredBox
				= {covered.left, covered.top, covered.right + 1, covered.bottom + 1};
			render::IntRect changed = render::kNoRect;
			if (pixman_region32_contains_rectangle(&fUpdate, &coveredBox) == PIXMAN_REGION_IN) {
				if (tile.drawing != drawing || !(tile.covered == covered)) {
					changed = TakeFromBand(covered);
					tile = Tile{drawing, covered};
				}
			} else {
				// Only part of the tile was drawn: what the rest holds is not
				// this drawing's.
				pixman_region32_intersect_rect(&part, &fUpdate, covered.left, covered.top,
					covered.Width(), covered.Height());
				int count;
				const pixman_box32_t* boxes = pixman_region32_rectangles(&part, &count);
				for (int i = 0; i < count; i++)
					changed = render::Union(changed, TakeFromBand(render::RectOfBox(boxes[i])));
				tile.covered = render::kNoRect;
			}
			if (changed.IsValid()) {
				run = render::Union(run, changed);
			} else if (run.IsValid()) {
				fDamage.Add(run);
				run = render::kNoRect;
			}
		}
		if (run.IsValid())
			fDamage.Add(run);
		y = rowBottom + 1;
	}
}

void WindowUpdates::LeaveBand()
{
	if (fBand.top < 0)
		return;
	fSurface.SwapPixels(fBand.buffer);
	// What the band has drawn so far goes to the buffer as it is.
	int count;
	const pixman_box32_t* boxes = pixman_region32_rectangles(&fUpdate, &count);
	for (int i = 0; i < count; i++) {
		const render::IntRect changed = TakeFromBand(render::RectOfBox(boxes[i]));
		if (changed.IsValid())
			fDamage.Add(changed);
	}
	ForgetTiles(render::IntRect{0, fBand.top, fSurface.Width() - 1, fSurface.Height() - 1});
	fBand.top = -1;
	fBand.left = true;
	// The rest of the pass compares as it draws.
	fPassShowsChangesOnly = true;
	NextStamp(&fClipStamp);
}

void WindowUpdates::RedrawFromScratch()
{
	ForgetTiles(fSurface.Bounds());
	InvalidateAll();
}

void WindowUpdates::ForgetTiles(render::IntRect rect)
{
	rect = render::Intersect(rect, fSurface.Bounds());
	if (!rect.IsValid() || fTiles.empty())
		return;
	const int32 lastRow = std::min(rect.bottom / kTileHeight, fTileRows - 1);
	const int32 lastColumn = std::min(rect.right / kTileWidth, fTileColumns - 1);
	for (int32 row = rect.top / kTileHeight; row <= lastRow; row++) {
		for (int32 column = rect.left / kTileWidth; column <= lastColumn; column++)
			fTiles[(size_t)row * fTileColumns + column].covered = render::kNoRect;
	}
}

void WindowUpdates::NoteDrawn(render::IntRect rect, const pixman_region32_t& clip, uint64 drawing)
{
	const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&clip));
	if (TellsDrawingApart()) {
		// The drawing joins the description of each tile it may have reached.
		rect = render::Intersect(rect, render::RectOfBox(*box));
		if (!rect.IsValid())
			return;
		const int32 firstRow = fBand.top / kTileHeight;
		for (int32 row = rect.top / kTileHeight; row <= rect.bottom / kTileHeight; row++) {
			render::Fingerprint* tiles
				= fBand.drawing.data() + (size_t)(row - firstRow) * fTileColumns;
			for (int32 column = rect.left / kTileWidth; column <= rect.right / kTileWidth;
				 column++)
				tiles[column].Add(drawing);
		}
		return;
	}
	// Drawing in an update pass stays inside the update, which is shown
	// whole unless only its changes are; those are gathered view by view.
	if (fInUpdatePass && !fPassShowsChangesOnly)
		return;
	rect = render::Intersect(rect, render::RectOfBox(*box));
	if (fInUpdatePass) {
		fViewChanges = render::Union(fViewChanges, rect);
	} else {
		ForgetTiles(rect);
		fDamage.Add(rect);
	}
}

void WindowUpdates::ShowViewChanges()
{
	if (!fPassShowsChangesOnly)
		return;
	fDamage.Add(fViewChanges);
	fViewChanges = render::kNoRect;
}

void WindowUpdates::Flush()
{
	LeaveBand();
	if (fDamage.IsEmpty())
		return;
	display::NativeWindow* native = fState.Lifecycle().Native();
	const bool wholeRows = native != NULL && native->PresentsWholeRowsFaster();
	if (native != NULL && (wholeRows || pixman_region32_not_empty(&fStale))) {
		// Drawn pixels are never stale, but the rectangles around them may
		// hold some, which the display shows right already. The rest of the
		// buffer is what the display shows: rows nearly whole are widened.
		pixman_region32_t& shown = fStaleScratch;
		pixman_region32_clear(&shown);
		const int32 width = fSurface.Width();
		for (int32 i = 0; i < fDamage.Count(); i++) {
			render::IntRect rect = fDamage.Rects()[i];
			if (wholeRows && (int64)rect.Width() * 5 >= (int64)width * 4) {
				rect.left = 0;
				rect.right = width - 1;
			}
			pixman_region32_union_rect(&shown, &shown, rect.left, rect.top, rect.Width(),
				rect.Height());
		}
		pixman_region32_subtract(&shown, &shown, &fStale);
		int count;
		const pixman_box32_t* boxes = pixman_region32_rectangles(&shown, &count);
		fShownRects.resize((size_t)count);
		for (int i = 0; i < count; i++)
			fShownRects[(size_t)i] = render::RectOfBox(boxes[i]);
		if (count > 0)
			native->Present(fSurface, fShownRects.data(), count);
	} else if (native != NULL) {
		native->Present(fSurface, fDamage.Rects(), fDamage.Count());
	}
	fDamage.Clear();
}

void WindowUpdates::Send()
{
	Flush();
	if (display::NativeWindow* native = fState.Lifecycle().Native())
		native->SendPresented();
}

void WindowUpdates::Sync()
{
	// The pass presents and waits once at its end, for every Sync inside it.
	if (fInUpdatePass) {
		fSyncAfterPass = true;
		return;
	}
	Flush();
	if (display::NativeWindow* native = fState.Lifecycle().Native())
		native->WaitPresented();
}

void WindowUpdates::PresentBeforeCopy()
{
	// A display that copies on its side must hold the source pixels first,
	// also those an update pass under way has drawn.
	if (fState.Lifecycle().Native() == NULL)
		return;
	if (fInUpdatePass)
		fDamage.AddRegion(fUpdate);
	Flush();
}

bool WindowUpdates::DisplayMoves(const pixman_region32_t& landed, int32 dx, int32 dy)
{
	display::NativeWindow* native = fState.Lifecycle().Native();
	if (native == NULL || !native->CopyRegion(landed, dx, dy)) {
		fDamage.AddRegion(landed);
		return false;
	}
	if (pixman_region32_not_empty(&fUnshown)) {
		// Pixels the display lacked land elsewhere, and it lacks them there too.
		pixman_region32_t& moved = fStaleScratch;
		pixman_region32_copy(&moved, &fUnshown);
		pixman_region32_translate(&moved, dx, dy);
		pixman_region32_intersect(&moved, &moved, const_cast<pixman_region32_t*>(&landed));
		AddUnshown(moved);
	}
	if (!native->CanReadBack())
		return false;
	// The buffer keeps its old pixels there until something reads them.
	pixman_region32_union(&fStale, &fStale, const_cast<pixman_region32_t*>(&landed));
	return true;
}

void WindowUpdates::Expose(render::IntRect area, int64 order)
{
	if (display::NativeWindow* native = fState.Lifecycle().Native()) {
		render::IntRect lost = native->ExposedArea(order, area);
		AddUnshown(lost);
		InvalidateRect(lost);
	}
}

// #pragma mark - copies

// Copies the rectangles of region by (dx, dy) in an order that never reads a
// pixel an earlier copy of the same call has written.
static void CopyRegionRects(render::Surface& surface, pixman_region32_t& region, int32 dx,
	int32 dy)
{
	int32 count;
	const pixman_box32_t* boxes = pixman_region32_rectangles(&region, &count);
	// Bands (rows of equal y) in the direction opposite to dy, rectangles of a
	// band in the direction opposite to dx.
	int32 band = dy > 0 ? count - 1 : 0;
	while (band >= 0 && band < count) {
		int32 first = band;
		int32 last = band;
		if (dy > 0) {
			while (first > 0 && boxes[first - 1].y1 == boxes[band].y1)
				first--;
		} else {
			while (last + 1 < count && boxes[last + 1].y1 == boxes[band].y1)
				last++;
		}
		for (int32 i = 0; i <= last - first; i++) {
			const pixman_box32_t& box = boxes[dx > 0 ? last - i : first + i];
			render::IntRect source = {box.x1 - dx, box.y1 - dy, box.x2 - 1 - dx, box.y2 - 1 - dy};
			render::CopyRect(surface, source, dx, dy);
		}
		band = dy > 0 ? first - 1 : last + 1;
	}
}

void WindowUpdates::CopyPixels(const ViewClipping& view, render::IntRect from, int32 dx, int32 dy,
	const pixman_region32_t& clip)
{
	LeaveBand();
	pixman_region32_t& source = fScratch[0];
	pixman_region32_t& copied = fScratch[1];
	pixman_region32_t& rest = fScratch[2];

	// The destination: from moved, inside what the view may draw.
	pixman_region32_intersect_rect(&rest, const_cast<pixman_region32_t*>(&clip), from.left + dx,
		from.top + dy, from.Width(), from.Height());
	if (!pixman_region32_not_empty(&rest))
		return;
	// What of it visible source pixels can fill.
	pixman_region32_intersect_rect(&source, const_cast<pixman_region32_t*>(&view.visible),
		from.left, from.top, from.Width(), from.Height());
	pixman_region32_copy(&copied, &source);
	pixman_region32_translate(&copied, dx, dy);
	pixman_region32_intersect(&copied, &copied, &rest);

	if (dx != 0 || dy != 0) {
		PresentBeforeCopy();
		if (!DisplayMoves(copied, dx, dy)) {
			BeforeWriting();
			CopyRegionRects(fSurface, copied, dx, dy);
			ForgetTiles(render::RectOfBox(*pixman_region32_extents(&copied)));
		}
	}

	// Pending updates inside the source travel with its pixels.
	pixman_region32_intersect(&source, &source, &fDirty);
	if (pixman_region32_not_empty(&source)) {
		pixman_region32_translate(&source, dx, dy);
		pixman_region32_intersect(&source, &source, &copied);
		InvalidateRegion(source);
	}
	pixman_region32_subtract(&rest, &rest, &copied);
	InvalidateRegion(rest);
}

void WindowUpdates::ScrollArea(render::IntRect area, int32 dx, int32 dy)
{
	if (!area.IsValid() || (dx == 0 && dy == 0))
		return;
	LeaveBand();
	render::IntRect kept = render::Intersect(area,
		render::IntRect{area.left - dx, area.top - dy, area.right - dx, area.bottom - dy});
	pixman_region32_t& moved = fScratch[0];
	pixman_region32_t& exposed = fScratch[1];

	// Pending updates inside the area move with the content.
	pixman_region32_intersect_rect(&moved, &fDirty, area.left, area.top, area.Width(),
		area.Height());
	if (pixman_region32_not_empty(&moved)) {
		pixman_region32_subtract(&fDirty, &fDirty, &moved);
		pixman_region32_translate(&moved, dx, dy);
		pixman_region32_intersect_rect(&moved, &moved, area.left, area.top, area.Width(),
			area.Height());
		pixman_region32_union(&fDirty, &fDirty, &moved);
	}

	pixman_box32_t areaBox = {area.left, area.top, area.right + 1, area.bottom + 1};
	pixman_region32_reset(&exposed, &areaBox);
	if (kept.IsValid()) {
		PresentBeforeCopy();
		pixman_region32_t& landed = fScratch[2];
		pixman_box32_t landedBox = {kept.left + dx, kept.top + dy, kept.right + 1 + dx,
			kept.bottom + 1 + dy};
		pixman_region32_reset(&landed, &landedBox);
		if (!DisplayMoves(landed, dx, dy)) {
			BeforeWriting();
			render::CopyRect(fSurface, kept, dx, dy);
			ForgetTiles(render::RectOfBox(landedBox));
		}
		pixman_region32_subtract(&exposed, &exposed, &landed);
	}
	InvalidateRegion(exposed);
}

}  // namespace qb
