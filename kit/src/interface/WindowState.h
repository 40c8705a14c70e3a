// The inner working of a window: its pixel buffer, the pending update, the
// changed rectangles still to be shown, input state, and the per-view clipping
// cache. Touched only on the window's thread or by a thread holding its lock,
// except where a member says otherwise.
#ifndef QB_INTERFACE_WINDOW_STATE_H
#define QB_INTERFACE_WINDOW_STATE_H

#include <Region.h>
#include <View.h>
#include <Window.h>

#include "display/DamageList.h"
#include "interface/InputRouting.h"
#include "render/Render.h"

#include <pixman.h>

#include <memory>
#include <string>
#include <vector>

class BMessage;
class BMessageRunner;

namespace qb {

class WindowLink;

namespace display {
class NativeWindow;
}

// Message codes the window sends itself.
enum {
	kUpdateMessage = '_UPD',
	kIdleProbeMessage = 'qIDL'
};

// Sizes beyond this are clamped: far larger than any surface, still exact in a float.
const float kMaxViewSize = 16777216.0f;

// A view's clipping in window pixels, recomputed when the window's geometry
// or the view's constraint changed.
struct ViewClipping {
	ViewClipping();
	~ViewClipping();

	uint32 visibleStamp;   // geometry stamp the visible region belongs to
	uint32 drawStamp;      // clip stamp the drawing clip belongs to; 0: stale
	BPoint origin;         // window coordinates of view coordinate (0, 0)
	int32 originX;         // the pixel of view coordinate (0, 0)
	int32 originY;
	render::IntRect area;  // the frame inside every ancestor; may be invalid
	pixman_region32_t visible;  // area without the children
	pixman_region32_t drawing;  // visible, constrained, and in an update the update region
	pixman_region32_t scratch;
	bool constrained;
	BRegion constraint;    // view coordinates
};

struct WindowState {
	WindowState(BWindow* window, BRect frame, const char* title, window_type type,
		uint32 flags, uint32 workspace);
	~WindowState();

	static WindowState* Of(const BWindow* window) { return window->fState; }
	static ViewClipping& ClippingOf(const BView* view) { return *view->fClipping; }

	// Geometry of the tree changed: every clipping cache is stale.
	void GeometryChanged();
	void EnsureVisible(BView* view);
	// The clip a drawing operation of view uses now, in window pixels.
	const pixman_region32_t& DrawingClip(BView* view);

	void InvalidateRegion(const pixman_region32_t& region);
	void InvalidateRect(render::IntRect rect);
	// Copies the visible pixels of a view inside from by (dx, dy), clipped to
	// clip; what clip holds that was not filled is invalidated, and pending
	// updates inside the source move with the pixels.
	void CopyPixels(const ViewClipping& view, render::IntRect from, int32 dx, int32 dy,
		const pixman_region32_t& clip);
	// The pixel moves a display is told of, before and after the surface's.
	void PresentBeforeCopy();
	void ShowCopy(const pixman_region32_t& landed, int32 dx, int32 dy);
	// A view's content moved by (dx, dy) inside area: the pixels still in
	// sight move with one copy, the rest of area is invalidated.
	void ScrollArea(render::IntRect area, int32 dx, int32 dy);
	void DrawPendingUpdates();
	// Records pixels drawn by view inside rect (clipped to clip) for the display.
	void NoteDrawn(render::IntRect rect, const pixman_region32_t& clip);
	// Hands the changed rectangles to the display; Sync also waits for them.
	// Inside an update pass, Sync waits at the pass's end.
	void Flush();
	void Sync();
	// An exposure the display posted: the area, or more, is repainted.
	void Expose(render::IntRect area, int64 order);
	// The size of the native window: the frame, within what the surface can hold.
	BRect ShownFrame() const;

	void ApplyResize(float width, float height);
	void SetActive(bool active);
	void UpdatePulse();
	void Close();

	InputRouting& Input() { return fInput; }

	BWindow* window;
	BView* root;
	std::shared_ptr<WindowLink> link;
	std::string title;
	BRect frame;  // the content area, screen coordinates
	window_type type;
	uint32 flags;
	uint32 workspace;

	render::Surface surface;
	pixman_region32_t dirty;   // waiting for an update
	pixman_region32_t update;  // being drawn by the update pass
	pixman_region32_t scratch[3];
	bool updatePending;
	bool inUpdatePass;
	bool syncAfterPass;  // a Sync came during the update pass
	display::DamageList damage;

	uint32 geometryStamp;
	uint32 clipStamp;

	bool active;
	int32 hideLevel;     // Show and Hide nest; shown at 0
	bool everShown;
	bool closed;
	bigtime_t pulseRate;
	BMessageRunner* pulseRunner;

	display::NativeWindow* native;

private:
	InputRouting fInput;
};

}  // namespace qb

#endif
