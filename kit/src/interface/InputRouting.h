// SPDX-License-Identifier: MIT
// Where a window's input goes: the focus, the view under the pointer, the
// views taking the pointer event being dispatched, and the buttons and the
// pointer as last dispatched. Touched only on the window's thread or by a
// thread holding its lock.
#ifndef QB_INTERFACE_INPUT_ROUTING_H
#define QB_INTERFACE_INPUT_ROUTING_H

#include <Point.h>

#include <vector>

class BMessage;
class BView;

namespace qb {

class WindowState;

class InputRouting {
public:
	explicit InputRouting(WindowState& state);

	BView* Focus() const { return fFocus; }
	bool IsFocus(const BView* view) const { return fFocus == view; }
	// view takes the keys; returns the view that had them, which the caller
	// tells it lost them.
	BView* TakeFocus(BView* view);
	// view gives the keys up, if it has them.
	void DropFocus(const BView* view);

	// The buttons held at the last pointer event dispatched.
	uint32 Buttons() const { return fButtons; }
	// The pointer (window coordinates) and the buttons of the last pointer
	// event dispatched, or with queued the newest posted, also while its
	// events still wait in the queue.
	void GetPointer(BPoint* where, uint32* buttons, bool queued) const;

	// The view is leaving the window: nothing here may point into it.
	void Forget(const BView* view);

	void DispatchMouse(BMessage* message);
	void DispatchWheel(BMessage* message);
	void DispatchKey(BMessage* message);
	// The focus moves to the next (or previous) navigable view.
	void NavigateFocus(bool backwards);

private:
	WindowState& fState;
	BView* fFocus;
	BView* fPointerView;  // the deepest view under the pointer at the last move
	uint32 fButtons;
	BPoint fPointer;      // window coordinates of the last pointer event dispatched
	std::vector<BView*> fReceivers;  // of the event being dispatched
};

}  // namespace qb

#endif
