// Input routing: pointer events to the view under the pointer and to the views
// that asked for them, keys to the focus, Tab through the navigable views.
#include "interface/WindowState.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>

#include "interface/WindowLink.h"

#include <math.h>
#include <string.h>

namespace qb {

namespace {

// Fixed places in WindowState::receivers; the views asking for pointer events follow.
enum {
	kUnderPointer,
	kPreviouslyUnderPointer,
	kFirstListener
};

}  // namespace

void WindowState::DispatchMouse(BMessage* message)
{
	// Counted for every move taken from the queue, even one dropped below.
	bool newerMoveQueued = message->what == B_MOUSE_MOVED && link->NewerMoveQueued();
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK || !isfinite(where.x) || !isfinite(where.y))
		return;
	int32 held = 0;
	message->FindInt32("buttons", &held);

	// Hooks may remove views; ForgetView clears them from this list.
	receivers.clear();
	receivers.push_back(window->FindView(where));
	receivers.push_back(pointerView);
	bool dropHistory = false;
	for (BView* view = root->NextInTree(root); view != NULL; view = view->NextInTree(root)) {
		if (((view->fEventMask | view->fMouseEventMask) & B_POINTER_EVENTS) == 0)
			continue;
		receivers.push_back(view);
		if (((view->fEventOptions | view->fMouseEventOptions) & B_NO_POINTER_HISTORY) != 0)
			dropHistory = true;
	}
	// Views without history see only the newest of the queued moves.
	if (newerMoveQueued && dropHistory)
		return;

	pointer = where;
	buttons = (uint32)held;
	if (!message->HasPoint("screen_where"))
		message->AddPoint("screen_where", window->ConvertToScreen(where));

	auto deliver = [&](size_t index, uint32 transit) {
		BView* view = receivers[index];
		if (view == NULL)
			return;
		EnsureVisible(view);
		BPoint local = where - view->fClipping->origin;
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
		BView* view = receivers[index];
		return view != NULL && view != receivers[kUnderPointer]
			&& view != receivers[kPreviouslyUnderPointer];
	};

	switch (message->what) {
		case B_MOUSE_DOWN:
			// A press says where the pointer is, moved there or not.
			pointerView = receivers[kUnderPointer];
			deliver(kUnderPointer, 0);
			for (size_t i = kFirstListener; i < receivers.size(); i++) {
				if (receivers[i] != receivers[kUnderPointer])
					deliver(i, 0);
			}
			break;

		case B_MOUSE_MOVED:
		{
			pointerView = receivers[kUnderPointer];
			if (receivers[kUnderPointer] != receivers[kPreviouslyUnderPointer]) {
				deliver(kPreviouslyUnderPointer, B_EXITED_VIEW);
				deliver(kUnderPointer, B_ENTERED_VIEW);
			} else {
				deliver(kUnderPointer, B_INSIDE_VIEW);
			}
			for (size_t i = kFirstListener; i < receivers.size(); i++) {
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
			for (size_t i = kFirstListener; i < receivers.size(); i++) {
				if (receivers[i] != NULL) {
					tracked = true;
					deliver(i, 0);
				}
			}
			if (!tracked)
				deliver(kUnderPointer, 0);
			if (held == 0) {
				for (BView* view = root->NextInTree(root); view != NULL;
					view = view->NextInTree(root)) {
					view->fMouseEventMask = 0;
					view->fMouseEventOptions = 0;
				}
			}
			break;
		}
	}
	receivers.clear();
}

void WindowState::DispatchWheel(BMessage* message)
{
	BPoint where = pointer;
	message->FindPoint("where", &where);
	if (!isfinite(where.x) || !isfinite(where.y))
		return;
	if (BView* view = window->FindView(where))
		view->MessageReceived(message);
}

void WindowState::DispatchKey(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL || bytes[0] == '\0')
		return;
	int32 numBytes = (int32)strlen(bytes);
	bool down = message->what == B_KEY_DOWN;

	receivers.clear();
	receivers.push_back(focus);
	for (BView* view = root->NextInTree(root); view != NULL; view = view->NextInTree(root)) {
		if ((view->fEventMask & B_KEYBOARD_EVENTS) != 0 && view != focus)
			receivers.push_back(view);
	}
	if (receivers[0] == NULL && down && bytes[0] == B_TAB) {
		// No focus yet: Tab picks the first (or with Shift the last) navigable view.
		int32 modifiers = 0;
		message->FindInt32("modifiers", &modifiers);
		NavigateFocus((modifiers & B_SHIFT_KEY) != 0);
	}
	for (size_t i = 0; i < receivers.size(); i++) {
		BView* view = receivers[i];
		if (view == NULL)
			continue;
		if (down)
			view->KeyDown(bytes, numBytes);
		else
			view->KeyUp(bytes, numBytes);
	}
	receivers.clear();
}

void WindowState::NavigateFocus(bool backwards)
{
	// The tree in pre-order, NULL standing for the gap between its end and its start.
	auto step = [&](BView* view) -> BView* {
		if (!backwards)
			return view == NULL ? root->NextInTree(root) : view->NextInTree(root);
		if (view != NULL)
			return view->PreviousInTree(root);
		BView* last = root;
		while (last->fLastChild != NULL)
			last = last->fLastChild;
		return last == root ? NULL : last;
	};
	BView* start = focus;
	for (BView* view = step(start); view != start; view = step(view)) {
		if (view != NULL && (view->fFlags & B_NAVIGABLE) != 0 && !view->IsHidden(NULL)) {
			view->MakeFocus(true);
			return;
		}
	}
}

}  // namespace qb
