// SPDX-License-Identifier: MIT
// The kit's way into the private parts of views, windows and scroll bars: the
// window's internals walk and clip the view tree, a window keeps its state,
// a view and its scroll bars keep each other in step. The public classes
// befriend only this.
#ifndef QB_INTERFACE_INTERFACE_ACCESS_H
#define QB_INTERFACE_INTERFACE_ACCESS_H

#include <InterfaceDefs.h>
#include <ScrollBar.h>
#include <View.h>
#include <Window.h>

#include "interface/WindowUpdates.h"

namespace qb {

class WindowState;

struct InterfaceAccess {
	static WindowState* StateOf(const BWindow* window) { return window->fState; }

	// The view that covers a window's content area, given to and taken from it.
	static void AttachRoot(BView* root, BWindow* window)
	{
		root->fWindow = window;
		root->fAttachStage = BView::kAttached;
	}
	static void DetachRoot(BView* root) { root->fWindow = NULL; }

	static ViewClipping& ClippingOf(const BView* view) { return *view->fClipping; }
	// The parent in the tree, a window's root included.
	static BView* TreeParent(const BView* view) { return view->fParent; }
	static BView* LastChild(const BView* view) { return view->fLastChild; }
	// Pre-order walks of the tree below top, top excluded.
	static BView* NextInTree(const BView* view, const BView* top)
	{
		return view->NextInTree(top);
	}
	static BView* PreviousInTree(const BView* view, const BView* top)
	{
		return view->PreviousInTree(top);
	}
	// Hidden by a Hide of its own, whatever its ancestors are.
	static bool IsHiddenItself(const BView* view) { return view->fHideLevel > 0; }
	static BPoint ScrollOffset(const BView* view) { return view->fScrollOffset; }
	static void SetFrame(BView* view, BRect frame) { view->SetFrame(frame); }

	// Input the view asked for, by SetEventMask or until the release by
	// SetMouseEventMask.
	static bool WantsPointerEvents(const BView* view)
	{
		return ((view->fEventMask | view->fMouseEventMask) & B_POINTER_EVENTS) != 0;
	}
	static bool DropsPointerHistory(const BView* view)
	{
		return ((view->fEventOptions | view->fMouseEventOptions) & B_NO_POINTER_HISTORY) != 0;
	}
	static bool WantsKeyboardEvents(const BView* view)
	{
		return (view->fEventMask & B_KEYBOARD_EVENTS) != 0;
	}
	// The buttons were released: what SetMouseEventMask asked for ends.
	static void EndMouseEventMask(BView* view)
	{
		view->fMouseEventMask = 0;
		view->fMouseEventOptions = 0;
	}

	// The bar a view is the target of on one axis, NULL when none is.
	static BScrollBar*& ScrollBarOf(BView* target, orientation direction)
	{
		return direction == B_VERTICAL ? target->fVerScroller : target->fHorScroller;
	}
	static void TargetScrolledTo(BScrollBar* bar, float value) { bar->TargetScrolledTo(value); }
};

}  // namespace qb

#endif
