// SPDX-License-Identifier: MIT
// A window's inner working: its attributes, and the parts that own its input
// routing, its drawing and its lifecycle.
#include "interface/WindowState.h"

#include <Messenger.h>

#include "display/WindowLink.h"

#include <math.h>

namespace qb {

// Holds a window's attributes and builds its input, update and lifecycle parts, each given a
// reference back to this state. A resize goes from the frame to the surface, then the root view,
// and last the window's hook.
WindowState::WindowState(BWindow* window, BView* root, BRect frame, const char* title,
	window_type type, uint32 flags, uint32 workspace)
	: fWindow(window),
	  fRoot(root),
	  fLink(std::make_shared<display::WindowLink>(BMessenger(window))),
	  fTitle(title != NULL ? title : ""),
	  fFrame(frame),
	  fType(type),
	  fFlags(flags),
	  fWorkspace(workspace),
	  fInput(*this),
	  fUpdates(*this, frame.Width(), frame.Height()),
	  fLifecycle(*this)
{
}

// #pragma mark - window changes

void WindowState::ApplyResize(float width, float height)
{
	// Negated so that NaN, like -5, becomes 0.
	if (!(width >= 0))
		width = 0;
	if (!(height >= 0))
		height = 0;
	if (width > kMaxViewSize)
		width = kMaxViewSize;
	if (height > kMaxViewSize)
		height = kMaxViewSize;
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fUpdates.ResizeSurface(width, height);
	InterfaceAccess::SetFrame(fRoot, BRect(0, 0, width, height));
	// Makes the views' cached clippings stale; they are worked out again from the new surface
	// bounds.
	fUpdates.GeometryChanged();
	fUpdates.InvalidateAll();
	fWindow->FrameResized(width, height);
}

BRect WindowState::ShownFrame() const
{
	BRect shown = fFrame;
	// A BRect of width w spans w + 1 pixels, hence the - 1.
	shown.right = shown.left + fminf(fFrame.Width(), render::kMaxSurfaceSide - 1);
	shown.bottom = shown.top + fminf(fFrame.Height(), render::kMaxSurfaceSide - 1);
	return shown;
}

}  // namespace qb
