// SPDX-License-Identifier: MIT
// Input routing: pointer events to the view under the pointer and to the views
// that asked for them, keys to the focus, Tab through the navigable views.
#include "interface/InputRouting.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>

#include "display/WindowLink.h"
#include "interface/InterfaceAccess.h"
#include "interface/WindowState.h"

#include <math.h>
#include <string.h>

namespace qb {

namespace {

// Fixed places in the receivers of a pointer event; the views asking for it follow.
enum {
	kUnderPointer,
	kPreviouslyUnderPointer,
	kFirstListener
};

}  // namespace

InputRouting::InputRouting(WindowState& state)
	: fState(state),
	  fFocus(NULL),
	  fPointerView(NULL),
	  fButtons(0)
{
}

BView* InputRouting::TakeFocus(BView* view)
{
	BView* previous = fFocus;
	fFocus = view;
	return previous;
}

void InputRouting::DropFocus(const BView* view)
{
	if (fFocus == view)
		fFocus = NULL;
}

void InputRouting::GetPointer(BPoint* where, uint32* buttons, bool queued) const
{
	if (queued) {
		fState.Link()->GetPointer(where, buttons);
	} else {
		*where = fPointer;
		*buttons = fButtons;
	}
}

void InputRouting::Forget(const BView* view)
{
	if (fFocus == view)
		fFocus = NULL;
	if (fPointerView == view)
		fPointerView = NULL;
	for (BView*& receiver : fReceivers) {
		if (receiver == view)
			receiver = NULL;
	}
}

void InputRouting::DispatchMouse(BMessage* message)
{
	// Counted for every move taken from the queue, even one dropped below.
	bool newerMoveQueued = message->what == B_MOUSE_MOVED && fState.Link()->NewerMoveQueued();
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK || !isfinite(where.x) || !isfinite(where.y))
		return;
	int32 held = 0;
	message->FindInt32("buttons", &held);
	BView* root = fState.Root();

	// Hooks may remove views; Forget clears them from this list.
	fReceivers.clear();
	fReceivers.push_back(fState.Window()->FindView(where));
	fReceivers.push_back(fPointerView);
	bool dropHistory = false;
	for (BView* view = InterfaceAccess::NextInTree(root, root); view != NULL;
		view = InterfaceAccess::NextInTree(view, root)) {
		if (!InterfaceAccess::WantsPointerEvents(view))
			continue;
		fReceivers.push_back(view);
		if (InterfaceAccess::DropsPointerHistory(view))
			dropHistory = true;
	}
	// Views without history see only the newest of the queued moves.
	if (newerMoveQueued && dropHistory)
		return;

	fPointer = where;
	fButtons = (uint32)held;
	if (!message->HasPoint("screen_where"))
		message->AddPoint("screen_where", fState.Window()->ConvertToScreen(where));

	auto deliver = [&](size_t index, uint32 transit) {
		BView* view = fReceivers[index];
		if (view == NULL)
			return;
		fState.Updates().EnsureVisible(view);
		BPoint local = where - InterfaceAccess::ClippingOf(view).origin;
		if (message->ReplacePoint("be:view_where", local) != B_OK)
			message->AddPoint("be:view_where", local);
		switch (message->what) {
			case B_MOUSE_DOWN:
				view->MouseDown(local);
				break;
			case B_MOUSE_UP:
				view->MouseUp(local);
				break;
			default:
				if (message->ReplaceInt32("be:transit", (int32)transit) != B_OK)
					message->AddInt32("be:transit", (int32)transit);
				view->MouseMoved(local, transit, NULL);
				break;
		}
	};
	auto isListener = [&](size_t index) {
		BView* view = fReceivers[index];
		return view != NULL && view != fReceivers[kUnderPointer]
			&& view != fReceivers[kPreviouslyUnderPointer];
	};

	switch (message->what) {
		case B_MOUSE_DOWN:
			// A press says where the pointer is, moved there or not.
			fPointerView = fReceivers[kUnderPointer];
			deliver(kUnderPointer, 0);
			for (size_t i = kFirstListener; i < fReceivers.size(); i++) {
				if (fReceivers[i] != fReceivers[kUnderPointer])
					deliver(i, 0);
			}
			break;

		case B_MOUSE_MOVED:
		{
			fPointerView = fReceivers[kUnderPointer];
			if (fReceivers[kUnderPointer] != fReceivers[kPreviouslyUnderPointer]) {
				deliver(kPreviouslyUnderPointer, B_EXITED_VIEW);
				deliver(kUnderPointer, B_ENTERED_VIEW);
			} else {
				deliver(kUnderPointer, B_INSIDE_VIEW);
			}
			for (size_t i = kFirstListener; i < fReceivers.size(); i++) {
				if (isListener(i))
					deliver(i, B_OUTSIDE_VIEW);
			}
			break;
		}

		case B_MOUSE_UP:
		{
			// The views tracking the pointer take the release; only without
			// them does the view under the pointer.
			bool tracked = false;
			for (size_t i = kFirstListener; i < fReceivers.size(); i++) {
				if (fReceivers[i] != NULL) {
					tracked = true;
					deliver(i, 0);
				}
			}
			if (!tracked)
				deliver(kUnderPointer, 0);
			if (held == 0) {
				for (BView* view = InterfaceAccess::NextInTree(root, root); view != NULL;
					view = InterfaceAccess::NextInTree(view, root)) {
					InterfaceAccess::EndMouseEventMask(view);
				}
			}
			break;
		}
	}
	fReceivers.clear();
}

void InputRouting::DispatchWheel(BMessage* message)
{
	BPoint where = fPointer;
	message->FindPoint("where", &where);
	if (!isfinite(where.x) || !isfinite(where.y))
		return;
	if (BView* view = fState.Window()->FindView(where))
		view->MessageReceived(message);
}

void InputRouting::DispatchKey(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL || bytes[0] == '\0')
		return;
	int32 numBytes = (int32)strlen(bytes);
	bool down = message->what == B_KEY_DOWN;
	BView* root = fState.Root();

	fReceivers.clear();
	fReceivers.push_back(fFocus);
	for (BView* view = InterfaceAccess::NextInTree(root, root); view != NULL;
		view = InterfaceAccess::NextInTree(view, root)) {
		if (InterfaceAccess::WantsKeyboardEvents(view) && view != fFocus)
			fReceivers.push_back(view);
	}
	if (fReceivers[0] == NULL && down && bytes[0] == B_TAB) {
		// No focus yet: Tab picks the first (or with Shift the last) navigable view.
		int32 modifiers = 0;
		message->FindInt32("modifiers", &modifiers);
		NavigateFocus((modifiers & B_SHIFT_KEY) != 0);
	}
	for (size_t i = 0; i < fReceivers.size(); i++) {
		BView* view = fReceivers[i];
		if (view == NULL)
			continue;
		if (down)
			view->KeyDown(bytes, numBytes);
		else
			view->KeyUp(bytes, numBytes);
	}
	fReceivers.clear();
}

void InputRouting::NavigateFocus(bool backwards)
{
	BView* root = fState.Root();
	// The tree in pre-order, NULL standing for the gap between its end and its start.
	auto step = [&](BView* view) -> BView* {
		if (!backwards)
			return InterfaceAccess::NextInTree(view == NULL ? root : view, root);
		if (view != NULL)
			return InterfaceAccess::PreviousInTree(view, root);
		BView* last = root;
		while (BView* child = InterfaceAccess::LastChild(last))
			last = child;
		return last == root ? NULL : last;
	};
	BView* start = fFocus;
	for (BView* view = step(start); view != start; view = step(view)) {
		if (view != NULL && (view->Flags() & B_NAVIGABLE) != 0 && !view->IsHidden(NULL)) {
			view->MakeFocus(true);
			return;
		}
	}
}

}  // namespace qb
