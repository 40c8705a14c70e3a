// SPDX-License-Identifier: MIT
// A window's drawing machinery: its pixel buffer, the views' clipping caches,
// what waits for an update, the update pass, and the changed rectangles still
// to be shown. Touched only on the window's thread or by a thread holding its
// lock.
#ifndef QB_INTERFACE_WINDOW_UPDATES_H
#define QB_INTERFACE_WINDOW_UPDATES_H

#include <Region.h>

#include "render/DamageList.h"
#include "render/Fingerprint.h"
#include "render/Render.h"
#include "support/TestingExport.h"

#include <pixman.h>

#include <vector>

class BView;

namespace qb {

class WindowState;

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
	uint64 drawingPrint;        // of drawing, made while drawing is described
	pixman_region32_t scratch;
	bool constrained;
	BRegion constraint;    // view coordinates
};

class WindowUpdates {
public:
	// The surface holds a content area of width by height.
	WindowUpdates(WindowState& state, float width, float height);
	~WindowUpdates();

	render::Surface& Surface() { return fSurface; }
	const render::Surface& Surface() const { return fSurface; }
	// The buffer for reading, with the pixels that copies moved on the
	// display alone brought back.
	QB_EXPORT_FOR_TESTING const render::Surface& SurfaceAsShown();
	// The content area changed size; its new pixels are not drawn yet.
	void ResizeSurface(float width, float height);
	// The pixels go to the native window's store, or back to ordinary memory
	// (NULL) before it goes.
	void UseStore(render::PixelStore* store);
	// A drawing operation is about to write inside clip (outside an update
	// pass, which prepares its area itself).
	void PrepareToDraw(const pixman_region32_t& clip);

	// Geometry of the tree changed: every clipping cache is stale.
	void GeometryChanged();
	void EnsureVisible(BView* view);
	// The clip a drawing operation of view uses now, in window pixels.
	const pixman_region32_t& DrawingClip(BView* view);

	bool NeedsUpdate() const;
	void InvalidateRegion(const pixman_region32_t& region);
	void InvalidateRect(render::IntRect rect);
	void InvalidateAll() { InvalidateRect(fSurface.Bounds()); }
	// Every pixel is to be drawn again, and nothing known of what drew the
	// buffer's pixels is trusted: as a new window draws.
	QB_EXPORT_FOR_TESTING void RedrawFromScratch();
	// The update message the window posted itself has arrived: the next
	// invalidation posts another.
	void UpdateMessageTaken() { fUpdatePending = false; }
	// A thread is letting the window's lock go: what it presented is sent to
	// the display, and the update it left undrawn is posted.
	void LockReleasing();
	void DrawPendingUpdates();

	// Copies the visible pixels of a view inside from by (dx, dy), clipped to
	// clip; what clip holds that was not filled is invalidated, and pending
	// updates inside the source move with the pixels.
	void CopyPixels(const ViewClipping& view, render::IntRect from, int32 dx, int32 dy,
		const pixman_region32_t& clip);
	// A view's content moved by (dx, dy) inside area: the pixels still in
	// sight move with one copy, the rest of area is invalidated.
	void ScrollArea(render::IntRect area, int32 dx, int32 dy);

	// Records pixels drawn by view inside rect (clipped to clip) for the display;
	// rect is the box of the pixels the operation may have changed, drawing
	// its description while TellsDrawingApart.
	void NoteDrawn(render::IntRect rect, const pixman_region32_t& clip, uint64 drawing);
	// Whether drawing now is better off leaving pixels already right alone:
	// the update pass under way presents only what it changes.
	bool LeavesRightPixels() const { return fPassShowsChangesOnly; }
	// Whether drawing now is to be described to NoteDrawn: the update pass
	// draws a band aside and keeps the tiles whose drawing is as before.
	bool TellsDrawingApart() const { return fBand.top >= 0; }
	// Hands the changed rectangles to the display; Send also sends them on
	// their way, Sync also waits for them. Inside an update pass, Sync waits
	// at the pass's end.
	void Flush();
	void Send();
	void Sync();
	// An exposure the display posted: the area, or more, is repainted.
	void Expose(render::IntRect area, int64 order);

private:
	// The pixel moves a display is told of, before and after the surface's.
	void PresentBeforeCopy();
	// Has the display make the move; false when the buffer must make it too.
	bool DisplayMoves(const pixman_region32_t& landed, int32 dx, int32 dy);
	// The display may still read from the buffer: it is done before it is written.
	void BeforeWriting();
	// The moved pixels inside area come back into the buffer, or are
	// repainted where the display has not kept them.
	void BringBack(const pixman_region32_t& area);
	// How the update pass about to draw fUpdate draws: all it covers is
	// presented, or only what it changed (and fUnshown), found by drawing in
	// bands or by comparing each pixel as it is painted.
	enum PassKind { kPlainPass, kBandedPass, kComparingPass };
	PassKind ChoosePass();
	void AddUnshown(const pixman_region32_t& area);
	void AddUnshown(render::IntRect rect);
	// Hands what the view just drawn changed to the display.
	void ShowViewChanges();
	// Posts the update message unless one is on its way.
	void PostUpdate();
	void DrawViewUpdate(BView* view, pixman_region32_t& part);

	// Repaints where every pixel is filled with a view colour first go band
	// by band: each band is drawn into memory that stays in the cache, and
	// only the tiles whose drawing differs from what made the buffer's pixels
	// are written (compared with the buffer first in large repaints).
	bool FilledByViewColors(BView* view, pixman_region32_t& bare);
	void DrawInBands();
	// Writes the band's tiles that may have changed into the buffer and
	// hands what changed to the display.
	void TakeBand(const render::IntRect& box);
	// Writes the pixels of the band in rect into the buffer, only those that
	// differ where the band compares; returns the box of what it wrote.
	render::IntRect TakeFromBand(const render::IntRect& rect);
	// Something needs the buffer itself in the middle of a band: the band
	// drawn so far goes to the buffer, and the pass goes on there.
	void LeaveBand();
	// The drawing that made the buffer's pixels in rect is no longer known.
	void ForgetTiles(render::IntRect rect);

	WindowState& fState;
	render::Surface fSurface;
	pixman_region32_t fDirty;   // waiting for an update
	pixman_region32_t fUpdate;  // being drawn by the update pass
	pixman_region32_t fScratch[3];
	bool fUpdatePending;
	// Invalidated by a thread holding the lock, which may draw the update
	// itself before it lets the lock go.
	bool fUpdateWanted;
	bool fInUpdatePass;
	bool fSyncAfterPass;  // a Sync came during the update pass
	// The pass presents only what it changed: the box of what the view it
	// draws changed so far.
	bool fPassShowsChangesOnly;
	render::IntRect fViewChanges;
	render::DamageList fDamage;
	// Where the buffer holds other pixels than the display shows: a copy the
	// display made alone moved them there.
	pixman_region32_t fStale;
	pixman_region32_t fStaleScratch;
	// Where the display may not show what the buffer holds, beside the stale
	// pixels: never shown, lost, or moved there from such pixels. An update
	// pass presents what it covers of it whatever it changes there.
	pixman_region32_t fUnshown;
	std::vector<render::IntRect> fShownRects;  // damage less the stale pixels

	// The buffer in tiles, each with the description of the drawing that made
	// the pixels it holds in covered (invalid where that is unknown).
	struct Tile {
		uint64 drawing;
		render::IntRect covered;
	};
	std::vector<Tile> fTiles;
	int32 fTileColumns;
	int32 fTileRows;
	// The band being drawn aside: its first row (-1 while none is), its
	// pixels, its tiles' drawing so far, and the buffer's pixels meanwhile.
	struct Band {
		int32 top = -1;
		std::vector<uint32> pixels;
		std::vector<render::Fingerprint> drawing;
		uint32* buffer = NULL;
		bool compares = false;  // tiles drawn otherwise are compared, not copied
		bool left = false;  // the pass left drawing in bands
	} fBand;
	pixman_region32_t fBandUpdate;  // the whole update, while bands take turns

	uint32 fGeometryStamp;
	uint32 fClipStamp;
};

}  // namespace qb

#endif
