// The window's drawing machinery: clipping caches, the dirty region and the
// update pass, pixel copies, and the changed rectangles handed to the display.
#include "interface/WindowState.h"

#include <AppDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>

#include "display/Display.h"
#include "interface/RegionAccess.h"
#include "interface/WindowLink.h"

#include <math.h>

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

}  // namespace

// #pragma mark - ViewClipping

ViewClipping::ViewClipping()
	: visibleStamp(0),
	  drawStamp(0),
	  originX(0),
	  originY(0),
	  area{0, 0, -1, -1},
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

// #pragma mark - WindowState

WindowState::WindowState(BWindow* window, BRect frame, const char* title, window_type type,
	uint32 flags, uint32 workspace)
	: window(window),
	  root(NULL),
	  title(title != NULL ? title : ""),
	  frame(frame),
	  type(type),
	  flags(flags),
	  workspace(workspace),
	  surface(SurfaceSide(frame.Width()), SurfaceSide(frame.Height())),
	  updatePending(false),
	  inUpdatePass(false),
	  syncAfterPass(false),
	  geometryStamp(1),
	  clipStamp(1),
	  active(false),
	  hideLevel(1),
	  everShown(false),
	  closed(false),
	  pulseRate(500000),
	  pulseRunner(NULL),
	  native(NULL),
	  fInput(*this)
{
	pixman_region32_init(&dirty);
	pixman_region32_init(&update);
	for (pixman_region32_t& region : scratch)
		pixman_region32_init(&region);
}

WindowState::~WindowState()
{
	pixman_region32_fini(&dirty);
	pixman_region32_fini(&update);
	for (pixman_region32_t& region : scratch)
		pixman_region32_fini(&region);
}

void WindowState::GeometryChanged()
{
	NextStamp(&geometryStamp);
	NextStamp(&clipStamp);
}

void WindowState::EnsureVisible(BView* view)
{
	ViewClipping& clipping = *view->fClipping;
	if (clipping.visibleStamp == geometryStamp)
		return;

	BPoint parentOrigin(0, 0);
	render::IntRect bounds = surface.Bounds();
	if (view->fParent != NULL) {
		EnsureVisible(view->fParent);
		const ViewClipping& parent = *view->fParent->fClipping;
		parentOrigin = parent.origin;
		bounds = parent.area;
	}
	BRect frame = view->fFrame.OffsetByCopy(parentOrigin);
	clipping.origin = BPoint(frame.left - view->fScrollOffset.x, frame.top - view->fScrollOffset.y);
	PixelPoint(clipping.origin, &clipping.originX, &clipping.originY);

	render::IntRect pixels;
	if (view->fHideLevel == 0 && bounds.IsValid() && PixelRect(frame, &pixels))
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
	if (area.IsValid() && (view->fFlags & B_DRAW_ON_CHILDREN) == 0) {
		// Children cover their parent; their areas come out of its drawing.
		for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling) {
			if (child->fHideLevel > 0)
				continue;
			BRect childFrame = child->fFrame.OffsetByCopy(clipping.origin);
			render::IntRect childPixels;
			if (!PixelRect(childFrame, &childPixels))
				continue;
			childPixels = render::Intersect(childPixels, area);
			if (!childPixels.IsValid())
				continue;
			pixman_region32_t& cut = scratch[0];
			pixman_box32_t box = {childPixels.left, childPixels.top, childPixels.right + 1,
				childPixels.bottom + 1};
			pixman_region32_reset(&cut, &box);
			pixman_region32_subtract(&clipping.visible, &clipping.visible, &cut);
		}
	}
	clipping.visibleStamp = geometryStamp;
	clipping.drawStamp = 0;
}

const pixman_region32_t& WindowState::DrawingClip(BView* view)
{
	EnsureVisible(view);
	ViewClipping& clipping = *view->fClipping;
	if (clipping.drawStamp == clipStamp)
		return clipping.drawing;
	pixman_region32_copy(&clipping.drawing, &clipping.visible);
	if (clipping.constrained) {
		pixman_region32_copy(&clipping.scratch, &RegionData(clipping.constraint));
		pixman_region32_translate(&clipping.scratch, clipping.originX, clipping.originY);
		pixman_region32_intersect(&clipping.drawing, &clipping.drawing, &clipping.scratch);
	}
	if (inUpdatePass)
		pixman_region32_intersect(&clipping.drawing, &clipping.drawing, &update);
	clipping.drawStamp = clipStamp;
	return clipping.drawing;
}

// #pragma mark - updates

void WindowState::InvalidateRegion(const pixman_region32_t& region)
{
	if (!pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region)))
		return;
	pixman_region32_union(&dirty, &dirty, const_cast<pixman_region32_t*>(&region));
	if (!updatePending && !closed) {
		updatePending = true;
		window->PostMessage(kUpdateMessage);
	}
}

void WindowState::InvalidateRect(render::IntRect rect)
{
	rect = render::Intersect(rect, surface.Bounds());
	if (!rect.IsValid())
		return;
	pixman_region32_union_rect(&dirty, &dirty, rect.left, rect.top, rect.Width(), rect.Height());
	if (!updatePending && !closed) {
		updatePending = true;
		window->PostMessage(kUpdateMessage);
	}
}

static void DrawViewUpdate(WindowState* state, BView* view, pixman_region32_t& part)
{
	state->EnsureVisible(view);
	ViewClipping& clipping = WindowState::ClippingOf(view);
	// Hidden views and views out of sight have no area, nor have their children.
	if (!clipping.area.IsValid())
		return;
	pixman_region32_intersect(&part, &clipping.visible, &state->update);
	if (pixman_region32_not_empty(&part)) {
		rgb_color viewColor = view->ViewColor();
		if (viewColor != B_TRANSPARENT_COLOR) {
			render::Paint erase = {viewColor, viewColor, B_OP_COPY, B_SOLID_HIGH,
				clipping.originX, clipping.originY};
			render::FillRegion(state->surface, part, part, erase);
		}
		if ((view->Flags() & B_WILL_DRAW) != 0) {
			const pixman_box32_t* box = pixman_region32_extents(&part);
			BRect updateRect(box->x1 - clipping.originX, box->y1 - clipping.originY,
				box->x2 - 1 - clipping.originX, box->y2 - 1 - clipping.originY);
			view->Draw(updateRect);
		}
	}
	for (BView* child = view->ChildAt(0); child != NULL;) {
		BView* next = child->NextSibling();
		DrawViewUpdate(state, child, part);
		child = next;
	}
	if ((view->Flags() & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN)
		&& view->Window() != NULL) {
		state->EnsureVisible(view);
		pixman_region32_intersect(&part, &clipping.visible, &state->update);
		if (pixman_region32_not_empty(&part)) {
			const pixman_box32_t* box = pixman_region32_extents(&part);
			view->DrawAfterChildren(BRect(box->x1 - clipping.originX, box->y1 - clipping.originY,
				box->x2 - 1 - clipping.originX, box->y2 - 1 - clipping.originY));
		}
	}
}

void WindowState::DrawPendingUpdates()
{
	if (inUpdatePass || !pixman_region32_not_empty(&dirty))
		return;
	render::IntRect bounds = surface.Bounds();
	pixman_region32_intersect_rect(&update, &dirty, bounds.left, bounds.top, bounds.Width(),
		bounds.Height());
	pixman_region32_clear(&dirty);
	inUpdatePass = true;
	NextStamp(&clipStamp);
	DrawViewUpdate(this, root, scratch[1]);
	inUpdatePass = false;
	NextStamp(&clipStamp);
	damage.AddRegion(update);
	pixman_region32_clear(&update);
	Flush();
	if (syncAfterPass) {
		syncAfterPass = false;
		if (native != NULL)
			native->WaitPresented();
	}
}

void WindowState::NoteDrawn(render::IntRect rect, const pixman_region32_t& clip)
{
	// Drawing in an update pass stays inside the update, which is shown whole.
	if (inUpdatePass)
		return;
	const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&clip));
	damage.Add(render::Intersect(rect, render::RectOfBox(*box)));
}

void WindowState::Flush()
{
	if (damage.IsEmpty())
		return;
	if (native != NULL)
		native->Present(surface, damage.Rects(), damage.Count());
	damage.Clear();
}

void WindowState::Sync()
{
	// The pass presents and waits once at its end, for every Sync inside it.
	if (inUpdatePass) {
		syncAfterPass = true;
		return;
	}
	Flush();
	if (native != NULL)
		native->WaitPresented();
}

void WindowState::PresentBeforeCopy()
{
	// A display that copies on its side must hold the source pixels first,
	// also those an update pass under way has drawn.
	if (native == NULL)
		return;
	if (inUpdatePass)
		damage.AddRegion(update);
	Flush();
}

void WindowState::ShowCopy(const pixman_region32_t& landed, int32 dx, int32 dy)
{
	if (native == NULL || !native->CopyRegion(landed, dx, dy))
		damage.AddRegion(landed);
}

void WindowState::Expose(render::IntRect area, int64 order)
{
	if (native != NULL)
		InvalidateRect(native->ExposedArea(order, area));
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

void WindowState::CopyPixels(const ViewClipping& view, render::IntRect from, int32 dx, int32 dy,
	const pixman_region32_t& clip)
{
	pixman_region32_t& source = scratch[0];
	pixman_region32_t& copied = scratch[1];
	pixman_region32_t& rest = scratch[2];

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
		CopyRegionRects(surface, copied, dx, dy);
		ShowCopy(copied, dx, dy);
	}

	// Pending updates inside the source travel with its pixels.
	pixman_region32_intersect(&source, &source, &dirty);
	if (pixman_region32_not_empty(&source)) {
		pixman_region32_translate(&source, dx, dy);
		pixman_region32_intersect(&source, &source, &copied);
		InvalidateRegion(source);
	}
	pixman_region32_subtract(&rest, &rest, &copied);
	InvalidateRegion(rest);
}

void WindowState::ScrollArea(render::IntRect area, int32 dx, int32 dy)
{
	if (!area.IsValid() || (dx == 0 && dy == 0))
		return;
	render::IntRect kept = render::Intersect(area,
		render::IntRect{area.left - dx, area.top - dy, area.right - dx, area.bottom - dy});
	pixman_region32_t& moved = scratch[0];
	pixman_region32_t& exposed = scratch[1];

	// Pending updates inside the area move with the content.
	pixman_region32_intersect_rect(&moved, &dirty, area.left, area.top, area.Width(),
		area.Height());
	if (pixman_region32_not_empty(&moved)) {
		pixman_region32_subtract(&dirty, &dirty, &moved);
		pixman_region32_translate(&moved, dx, dy);
		pixman_region32_intersect_rect(&moved, &moved, area.left, area.top, area.Width(),
			area.Height());
		pixman_region32_union(&dirty, &dirty, &moved);
	}

	pixman_box32_t areaBox = {area.left, area.top, area.right + 1, area.bottom + 1};
	pixman_region32_reset(&exposed, &areaBox);
	if (kept.IsValid()) {
		PresentBeforeCopy();
		render::CopyRect(surface, kept, dx, dy);
		pixman_region32_t& landed = scratch[2];
		pixman_box32_t landedBox = {kept.left + dx, kept.top + dy, kept.right + 1 + dx,
			kept.bottom + 1 + dy};
		pixman_region32_reset(&landed, &landedBox);
		ShowCopy(landed, dx, dy);
		pixman_region32_subtract(&exposed, &exposed, &landed);
	}
	InvalidateRegion(exposed);
}

// #pragma mark - window changes

void WindowState::ApplyResize(float width, float height)
{
	if (!(width >= 0))
		width = 0;
	if (!(height >= 0))
		height = 0;
	if (width > kMaxViewSize)
		width = kMaxViewSize;
	if (height > kMaxViewSize)
		height = kMaxViewSize;
	if (width == frame.Width() && height == frame.Height())
		return;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	surface.Resize(SurfaceSide(width), SurfaceSide(height));
	root->SetFrame(BRect(0, 0, width, height));
	GeometryChanged();
	InvalidateRect(surface.Bounds());
	window->FrameResized(width, height);
}

BRect WindowState::ShownFrame() const
{
	BRect shown = frame;
	shown.right = shown.left + fminf(frame.Width(), render::kMaxSurfaceSide - 1);
	shown.bottom = shown.top + fminf(frame.Height(), render::kMaxSurfaceSide - 1);
	return shown;
}

void WindowState::SetActive(bool isActive)
{
	if (active == isActive)
		return;
	active = isActive;
	window->WindowActivated(isActive);
	for (BView* view = root->NextInTree(root); view != NULL; view = view->NextInTree(root))
		view->WindowActivated(isActive);
}

void WindowState::UpdatePulse()
{
	bool wanted = everShown && !closed && pulseRate > 0;
	if (wanted) {
		wanted = false;
		for (BView* view = root->NextInTree(root); view != NULL; view = view->NextInTree(root)) {
			if ((view->Flags() & B_PULSE_NEEDED) != 0) {
				wanted = true;
				break;
			}
		}
	}
	bigtime_t interval = 0;
	int32 count;
	if (pulseRunner != NULL)
		pulseRunner->GetInfo(&interval, &count);
	if (wanted && pulseRunner != NULL && interval == pulseRate)
		return;
	delete pulseRunner;
	pulseRunner = NULL;
	if (wanted) {
		BMessage pulse(B_PULSE);
		pulseRunner = new BMessageRunner(BMessenger(window), &pulse, pulseRate);
	}
}

void WindowState::Close()
{
	if (closed)
		return;
	closed = true;
	link->Close(window);
	delete pulseRunner;
	pulseRunner = NULL;
	if (native != NULL) {
		native->Close();
		native = NULL;
	}
}

}  // namespace qb
