// SPDX-License-Identifier: MIT
// The inner working of a window: what it was made with, its frame, the root
// of its views, the link its posters hold, and the parts that own its input
// routing, its drawing and its life, each saying which thread may touch it.
// The attributes here are touched only on the window's thread or by a thread
// holding its lock (before the first Show, by the thread that made it),
// except the link, which any thread may use.
#ifndef QB_INTERFACE_WINDOW_STATE_H
#define QB_INTERFACE_WINDOW_STATE_H

#include <View.h>
#include <Window.h>

#include "interface/InputRouting.h"
#include "interface/InterfaceAccess.h"
#include "interface/WindowLifecycle.h"
#include "interface/WindowUpdates.h"

#include <memory>
#include <string>

namespace qb {

namespace display {
class WindowLink;
}

// Message codes the window sends itself.
enum {
	kUpdateMessage = '_UPD',
	kIdleProbeMessage = 'qIDL'
};

// Sizes beyond this are clamped: far larger than any surface, still exact in a float.
const float kMaxViewSize = 16777216.0f;

class WindowState {
public:
	// root is the view covering the content area; the window deletes it.
	WindowState(BWindow* window, BView* root, BRect frame, const char* title, window_type type,
		uint32 flags, uint32 workspace);
	// The parts hold on to the state they belong to.
	WindowState(const WindowState&) = delete;
	WindowState& operator=(const WindowState&) = delete;

	static WindowState* Of(const BWindow* window) { return InterfaceAccess::StateOf(window); }

	BWindow* Window() const { return fWindow; }
	BView* Root() const { return fRoot; }
	// Shared by the window and every poster; any thread.
	const std::shared_ptr<display::WindowLink>& Link() const { return fLink; }

	const char* Title() const { return fTitle.c_str(); }
	void SetTitle(const char* title) { fTitle = title != NULL ? title : ""; }
	window_type Type() const { return fType; }
	uint32 Flags() const { return fFlags; }
	uint32 Workspace() const { return fWorkspace; }

	// The content area, screen coordinates.
	BRect Frame() const { return fFrame; }
	void MoveFrameTo(BPoint where) { fFrame.OffsetTo(where); }
	// The size of the native window: the frame, within what the surface can hold.
	BRect ShownFrame() const;
	// The content area takes this size (clamped); the views and the surface
	// follow, and the window is told.
	void ApplyResize(float width, float height);

	InputRouting& Input() { return fInput; }
	WindowUpdates& Updates() { return fUpdates; }
	WindowLifecycle& Lifecycle() { return fLifecycle; }

private:
	BWindow* fWindow;
	BView* fRoot;
	std::shared_ptr<display::WindowLink> fLink;
	std::string fTitle;
	BRect fFrame;
	window_type fType;
	uint32 fFlags;
	uint32 fWorkspace;

	InputRouting fInput;
	WindowUpdates fUpdates;
	WindowLifecycle fLifecycle;
};

}  // namespace qb

#endif
