// SPDX-License-Identifier: MIT
// BView: the tree, geometry, hooks and input state. Drawing is in ViewDrawing.cpp.
#include <View.h>

#include <AppDefs.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include "display/WindowLink.h"
#include "interface/Finite.h"
#include "interface/WindowState.h"

#include <math.h>
#include <string.h>

using qb::IsFinite;
using qb::WindowState;

namespace {

// Limits a width or height to 0 up to kMaxViewSize. NaN fails both comparisons and would come back
// as it is, so callers rule it out beforehand; infinity is cut to the maximum.
float ClampSize(float size)
{
	if (size < 0)
		return 0;
	return size > qb::kMaxViewSize ? qb::kMaxViewSize : size;
}

// How far an edge moves when the parent grows by delta, by its rule nibble.
float EdgeShift(uint32 rule, uint32 farRule, float delta)
{
	// If the parent grows by 10, an edge tied to the far side moves 10, a centred one 5, and one
	// tied to the near side stays.
	if (rule == farRule)
		return delta;
	if (rule == _VIEW_CENTER_)
		return delta / 2;
	return 0;
}

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name),
	  fWindow(NULL),
	  fParent(NULL),
	  fFirstChild(NULL),
	  fLastChild(NULL),
	  fNextSibling(NULL),
	  fPreviousSibling(NULL),
	  fAttachStage(kDetached),
	  fScrollOffset(0, 0),
	  fResizingMode(resizingMode),
	  fFlags(flags),
	  fHideLevel(0),
	  fHighColor(make_color(0, 0, 0)),
	  fLowColor(make_color(255, 255, 255)),
	  fViewColor(make_color(255, 255, 255)),
	  fDrawingMode(B_OP_COPY),
	  fFont(be_plain_font),
	  fPenLocation(0, 0),
	  fEventMask(0),
	  fEventOptions(0),
	  fMouseEventMask(0),
	  fMouseEventOptions(0),
	  fClipping(new qb::ViewClipping),
	  fVerScroller(NULL),
	  fHorScroller(NULL)
{
	// An inverted frame keeps its left-top and gets no size: controls are built
	// on (x, y, 0, 0) and sized with ResizeToPreferred.
	if (!IsFinite(frame.LeftTop()) || !IsFinite(frame.RightBottom()))
		frame = BRect(0, 0, 0, 0);
	fFrame = BRect(frame.left, frame.top, frame.left + ClampSize(frame.Width()),
		frame.top + ClampSize(frame.Height()));
}

// Leaves the tree before taking its own children apart. The derived part is already destroyed, so
// hooks run from here are BView's empty ones; a subclass that needs its detach hooks must be
// removed before it is deleted.
BView::~BView()
{
	if (fParent != NULL)
		fParent->RemoveChild(this);
	while (BView* child = fFirstChild) {
		// Unlinked before the delete, so the child's destructor finds no parent to leave, and the
		// loop moves on to the next first child.
		RemoveChild(child);
		delete child;
	}
	// The bars must not keep pointing at a view that is gone.
	if (fVerScroller != NULL)
		fVerScroller->SetTarget(static_cast<BView*>(NULL));
	if (fHorScroller != NULL)
		fHorScroller->SetTarget(static_cast<BView*>(NULL));
	delete fClipping;
}

// #pragma mark - hooks

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect updateRect) {}
void BView::DrawAfterChildren(BRect updateRect) {}
void BView::MouseDown(BPoint where) {}
void BView::MouseUp(BPoint where) {}
void BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) {}
void BView::KeyUp(const char* bytes, int32 numBytes) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint newPosition) {}
void BView::FrameResized(float newWidth, float newHeight) {}
void BView::WindowActivated(bool active) {}
void BView::TargetedByScrollView(BScrollView* scrollView) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	// Tab is the one key handled here; it moves the focus, with Shift deciding the direction.
	// Subclasses get this by passing on keys they do not use, as BTextView does.
	if (fWindow == NULL || bytes == NULL || numBytes < 1 || bytes[0] != B_TAB)
		return;
	int32 modifiers = 0;
	if (BMessage* message = fWindow->CurrentMessage())
		message->FindInt32("modifiers", &modifiers);
	// Control-Tab belongs to the view (it types a tab where tabs are text).
	if ((modifiers & (B_CONTROL_KEY | B_COMMAND_KEY | B_OPTION_KEY)) != 0)
		return;
	State()->Input().NavigateFocus((modifiers & B_SHIFT_KEY) != 0);
}

void BView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		// The wheel scrolls through the view's bars; a view without bars
		// passes it up, so a child of a scrolled view scrolls its parent.
		BScrollBar* bar = fVerScroller != NULL ? fVerScroller : fHorScroller;
		// The vertical bar is preferred when there are both. If neither this view nor any parent
		// has a bar, the message ends up in BHandler.
		if (bar != NULL) {
			bar->MessageReceived(message);
			return;
		}
		if (fParent != NULL) {
			fParent->MessageReceived(message);
			return;
		}
	}
	BHandler::MessageReceived(message);
}

// #pragma mark - focus and input

void BView::MakeFocus(bool focus)
{
	if (fWindow == NULL)
		return;
	qb::InputRouting& input = State()->Input();
	if (focus) {
		BView* previous = input.TakeFocus(this);
		// The old holder is told through the virtual call, so an override such as BTextView's can
		// redraw itself. Without the second test, a view that takes the focus twice would take it
		// from itself.
		if (previous != NULL && previous != this)
			previous->MakeFocus(false);
	} else {
		input.DropFocus(this);
	}
}

bool BView::IsFocus() const
{
	return fWindow != NULL && State()->Input().IsFocus(this);
}

status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	// Stays until it is set again, even when the view leaves its window, unlike the mouse event
	// mask, which DetachSubtree clears.
	fEventMask = mask;
	fEventOptions = options;
	return B_OK;
}

uint32 BView::EventMask()
{
	// The lasting mask and the one for the held button act together.
	return fEventMask | fMouseEventMask;
}

// Fails without a window or a held button, and then leaves the present mask as it is.
status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	// Only while a button is held: the release ends it.
	if (fWindow == NULL || State()->Input().Buttons() == 0)
		return B_ERROR;
	fMouseEventMask = mask;
	fMouseEventOptions = options;
	return B_OK;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where;
	uint32 held = 0;
	if (fWindow != NULL) {
		WindowState* state = State();
		state->Input().GetPointer(&where, &held, checkMessageQueue);
		// Comes before fClipping->origin is used to turn the window's coordinates into the view's
		// own.
		state->Updates().EnsureVisible(this);
		where -= fClipping->origin;
	}
	if (location != NULL)
		*location = where;
	if (buttons != NULL)
		*buttons = held;
}

// #pragma mark - the tree

WindowState* BView::State() const
{
	return WindowState::Of(fWindow);
}

// Puts the child before the given sibling, or last when before is NULL or not a child of this
// view. A child that still has a parent or a window is ignored and must be removed from there
// first.
void BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child->fParent != NULL || child->fWindow != NULL)
		return;
	// Refuses the view itself and its ancestors; either would close the tree into a loop.
	for (const BView* ancestor = this; ancestor != NULL; ancestor = ancestor->fParent) {
		if (ancestor == child)
			return;
	}
	if (before != NULL && before->fParent != this)
		before = NULL;

	child->fParent = this;
	// Both directions of the sibling list are mended. Adding B before C in A, C makes A the one
	// before B, then points A forward and C back to B. At either end, fFirstChild or fLastChild is
	// set instead.
	child->fNextSibling = before;
	child->fPreviousSibling = before != NULL ? before->fPreviousSibling : fLastChild;
	if (child->fPreviousSibling != NULL)
		child->fPreviousSibling->fNextSibling = child;
	else
		fFirstChild = child;
	if (before != NULL)
		before->fPreviousSibling = child;
	else
		fLastChild = child;

	if (fWindow == NULL)
		return;
	// The whole subtree gets its window before any hook runs, so a hook can rely on the views
	// below it. AttachedToWindow then goes from parent to child, and AllAttached from child to
	// parent.
	child->AttachSubtree(fWindow);
	State()->Updates().GeometryChanged();
	child->InvalidateFrame();
	child->RunAttachedHooks();
	child->RunAllAttachedHooks();
	// Tested again, as a hook may have taken this view out of its window.
	if (fWindow != NULL)
		State()->Lifecycle().UpdatePulse();
}

// Unlinks the child but does not delete it; it then belongs to the caller. Returns false if the
// view is not a child of this one.
bool BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	if (fWindow != NULL) {
		// Drawing and hooks come while the child is still attached, so DetachedFromWindow and
		// AllDetached can still use Window().
		child->InvalidateFrame();
		child->RunDetachedHooks();
		child->RunAllDetachedHooks();
		// A hook may have moved the child elsewhere already.
		if (child->fParent != this)
			return true;
		child->DetachSubtree();
		State()->Updates().GeometryChanged();
	}

	if (child->fPreviousSibling != NULL)
		child->fPreviousSibling->fNextSibling = child->fNextSibling;
	else
		fFirstChild = child->fNextSibling;
	if (child->fNextSibling != NULL)
		child->fNextSibling->fPreviousSibling = child->fPreviousSibling;
	else
		fLastChild = child->fPreviousSibling;
	// With its links cleared the child can be added again, as AddChild refuses one that has a
	// parent.
	child->fParent = NULL;
	child->fNextSibling = NULL;
	child->fPreviousSibling = NULL;
	return true;
}

bool BView::RemoveSelf()
{
	// Looks at fParent and not Parent(), so it also works for views added to the window itself,
	// for which Parent() returns NULL.
	if (fParent == NULL)
		return false;
	return fParent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
	int32 count = 0;
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		count++;
	return count;
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0)
		return NULL;
	BView* child = fFirstChild;
	while (child != NULL && index-- > 0)
		child = child->fNextSibling;
	return child;
}

BView* BView::NextSibling() const
{
	return fNextSibling;
}

BView* BView::PreviousSibling() const
{
	return fPreviousSibling;
}

BView* BView::Parent() const
{
	// Views added to the window itself have no parent, as on the platform.
	if (fParent != NULL && fWindow != NULL && fParent == State()->Root())
		return NULL;
	return fParent;
}

BWindow* BView::Window() const
{
	return fWindow;
}

// Searches this view first, then depth first through its children, so among equal names the first
// in that order is found.
BView* BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

// The next view in depth-first order, parents before children, without leaving top. If top holds A
// and B, and A holds A1, the walk goes A, A1, B and then NULL: from A1 it climbs to A to find B,
// and from B it reaches top and ends.
BView* BView::NextInTree(const BView* top) const
{
	if (fFirstChild != NULL)
		return fFirstChild;
	for (const BView* view = this; view != NULL && view != top; view = view->fParent) {
		if (view->fNextSibling != NULL)
			return view->fNextSibling;
	}
	return NULL;
}

// The same order backwards: B, A1, A, then NULL. The view before a sibling is that sibling's last
// and deepest descendant. top itself is not returned.
BView* BView::PreviousInTree(const BView* top) const
{
	if (this == top)
		return NULL;
	if (fPreviousSibling == NULL)
		return fParent == top ? NULL : fParent;
	BView* view = fPreviousSibling;
	while (view->fLastChild != NULL)
		view = view->fLastChild;
	return view;
}

void BView::AttachSubtree(BWindow* window)
{
	fWindow = window;
	fAttachStage = kAwaitingAttached;
	// Parents join the window before their children, so a child's next handler already belongs to
	// the same looper.
	window->AddHandler(this);
	// Unhandled messages go up the tree, and from the top to the window.
	SetNextHandler(fParent != NULL ? static_cast<BHandler*>(fParent) : window);
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->AttachSubtree(window);
}

void BView::RunAttachedHooks()
{
	// Children added by a hook were attached by their own AddChild: their
	// stage tells, so no hook runs twice.
	if (fAttachStage == kAwaitingAttached) {
		// Set before the hook is called, so that a hook which changes the tree and gets back here
		// does not run it twice.
		fAttachStage = kAwaitingAllAttached;
		AttachedToWindow();
	}
	for (BView* child = fFirstChild; child != NULL;) {
		// Taken before the call, since a hook may unlink the child and clear its fNextSibling.
		BView* next = child->fNextSibling;
		child->RunAttachedHooks();
		child = next;
	}
}

void BView::RunAllAttachedHooks()
{
	for (BView* child = fFirstChild; child != NULL;) {
		BView* next = child->fNextSibling;
		child->RunAllAttachedHooks();
		child = next;
	}
	// Runs after the children's hooks, and only for views whose AttachedToWindow has been called
	// and whose AllAttached has not.
	if (fAttachStage == kAwaitingAllAttached) {
		fAttachStage = kAttached;
		AllAttached();
	}
}

void BView::RunDetachedHooks()
{
	// Parents before children, while RunAllDetachedHooks goes from the children up, in the same
	// orders as when attaching.
	DetachedFromWindow();
	for (BView* child = fFirstChild; child != NULL;) {
		BView* next = child->fNextSibling;
		child->RunDetachedHooks();
		child = next;
	}
}

void BView::RunAllDetachedHooks()
{
	for (BView* child = fFirstChild; child != NULL;) {
		BView* next = child->fNextSibling;
		child->RunAllDetachedHooks();
		child = next;
	}
	AllDetached();
}

void BView::DetachSubtree()
{
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->DetachSubtree();
	// State() is found through fWindow, so the input state must let go of the view before fWindow
	// is cleared.
	State()->Input().Forget(this);
	fWindow->RemoveHandler(this);
	SetNextHandler(NULL);
	fWindow = NULL;
	fAttachStage = kDetached;
	fMouseEventMask = 0;
	fMouseEventOptions = 0;
}

// #pragma mark - visibility

void BView::Show()
{
	if (fHideLevel == 0)
		return;
	// Calls to Hide and Show are counted: after two Hides the first Show changes nothing on the
	// screen.
	if (--fHideLevel == 0 && fWindow != NULL) {
		State()->Updates().GeometryChanged();
		InvalidateFrame();
	}
}

void BView::Hide()
{
	if (fHideLevel++ == 0 && fWindow != NULL) {
		InvalidateFrame();
		// A hidden view cannot keep the keys.
		BView* focus = State()->Input().Focus();
		// Climbs from the focused view; meeting this one means that it, or something inside it,
		// has the focus and must give it up.
		for (BView* view = focus; view != NULL; view = view->fParent) {
			if (view == this) {
				focus->MakeFocus(false);
				break;
			}
		}
		State()->Updates().GeometryChanged();
	}
}

bool BView::IsHidden(const BView* lookingFrom) const
{
	// Stops short of lookingFrom, whose own hiding does not count. NULL looks all the way to the
	// top.
	for (const BView* view = this; view != NULL && view != lookingFrom; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
	}
	return false;
}

bool BView::IsHidden() const
{
	if (IsHidden(NULL))
		return true;
	return fWindow != NULL && fWindow->IsHidden();
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
	// In the view's own coordinates, whose left-top is the scroll position: scrolled by 30, a view
	// with a width of 99 has bounds from 30 to 129.
	return BRect(fScrollOffset.x, fScrollOffset.y, fScrollOffset.x + fFrame.Width(),
		fScrollOffset.y + fFrame.Height());
}

BRect BView::Frame() const
{
	return fFrame;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	// With the frame at 10 and a scroll of 30, x 35 in the view is 35 + 10 - 30 = 15 in the
	// parent. ConvertFromParent takes 15 back to 35.
	return BPoint(point.x + fFrame.left - fScrollOffset.x, point.y + fFrame.top - fScrollOffset.y);
}

void BView::ConvertToParent(BPoint* point) const
{
	*point = ConvertToParent(*point);
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return BPoint(point.x - fFrame.left + fScrollOffset.x, point.y - fFrame.top + fScrollOffset.y);
}

void BView::ConvertFromParent(BPoint* point) const
{
	*point = ConvertFromParent(*point);
}

BRect BView::ConvertToParent(BRect rect) const
{
	return BRect(ConvertToParent(rect.LeftTop()), ConvertToParent(rect.RightBottom()));
}

void BView::ConvertToParent(BRect* rect) const
{
	*rect = ConvertToParent(*rect);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return BRect(ConvertFromParent(rect.LeftTop()), ConvertFromParent(rect.RightBottom()));
}

void BView::ConvertFromParent(BRect* rect) const
{
	*rect = ConvertFromParent(*rect);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	// Goes by fParent, so the window's root view is included. Without a window the result is
	// relative to the topmost view's parent.
	for (const BView* view = this; view != NULL; view = view->fParent)
		point = view->ConvertToParent(point);
	if (fWindow != NULL)
		point = fWindow->ConvertToScreen(point);
	return point;
}

void BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	// Screen to window, then down the chain from the top.
	BPoint offset = ConvertToScreen(BPoint(0, 0));
	// Each step up the tree is a plain shift, so where 0, 0 lands gives the whole distance. If it
	// lands at 200, 50, the screen point 210, 60 is 10, 10 in the view.
	return BPoint(point.x - offset.x, point.y - offset.y);
}

void BView::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	BPoint offset = ConvertToScreen(BPoint(0, 0));
	return rect.OffsetByCopy(offset);
}

void BView::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	BPoint offset = ConvertToScreen(BPoint(0, 0));
	return rect.OffsetByCopy(-offset.x, -offset.y);
}

void BView::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BView::MoveTo(float x, float y)
{
	if (!isfinite(x) || !isfinite(y))
		return;
	SetFrame(fFrame.OffsetToCopy(x, y));
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::ResizeTo(float width, float height)
{
	// Infinity is let through because ClampSize cuts it to the largest size; NaN would pass
	// through it unchanged.
	if (isnan(width) || isnan(height))
		return;
	SetFrame(BRect(fFrame.left, fFrame.top, fFrame.left + ClampSize(width),
		fFrame.top + ClampSize(height)));
}

// Moves and resizes both end up here. The frame is taken as given, as ParentResized may pass an
// inverted one; limiting the size is left to callers such as ResizeTo.
void BView::SetFrame(BRect frame)
{
	bool moved = frame.LeftTop() != fFrame.LeftTop();
	float dw = frame.Width() - fFrame.Width();
	float dh = frame.Height() - fFrame.Height();
	bool resized = dw != 0 || dh != 0;
	if (!moved && !resized)
		return;

	// Invalidated before and after the change, so both the area the view leaves and the one it
	// takes are drawn again.
	if (fWindow != NULL)
		InvalidateFrame();
	fFrame = frame;
	// Children follow the change in size even without a window, so a tree can be laid out before
	// it is attached.
	if (resized) {
		for (BView* child = fFirstChild; child != NULL;) {
			BView* next = child->fNextSibling;
			child->ParentResized(dw, dh);
			child = next;
		}
	}
	if (fWindow == NULL)
		return;
	State()->Updates().GeometryChanged();
	InvalidateFrame();
	// The children went first, so a parent that lays them out has the last word.
	if ((fFlags & B_FRAME_EVENTS) != 0) {
		if (moved)
			FrameMoved(fFrame.LeftTop());
		// FrameMoved may have removed the view from its window, so that is checked again.
		if (resized && fWindow != NULL)
			FrameResized(fFrame.Width(), fFrame.Height());
	}
}

void BView::ParentResized(float dx, float dy)
{
	uint32 mode = fResizingMode;
	BRect frame = fFrame;
	// The mode holds one rule per edge, four bits each: left, top, right and bottom from the
	// highest. A view from 10 to 50 with its left edge tied left and its right edge tied right
	// becomes 10 to 70 when the parent grows by 20.
	frame.left += EdgeShift((mode >> 12) & 0xf, _VIEW_RIGHT_, dx);
	frame.top += EdgeShift((mode >> 8) & 0xf, _VIEW_BOTTOM_, dy);
	frame.right += EdgeShift((mode >> 4) & 0xf, _VIEW_RIGHT_, dx);
	frame.bottom += EdgeShift(mode & 0xf, _VIEW_BOTTOM_, dy);
	// A parent shrunk below the view's margins may invert the frame: the view
	// then shows nothing, and growing the parent back restores it exactly.
	SetFrame(frame);
}

// By default the present size is preferred, so ResizeToPreferred has an effect once a subclass
// overrides this.
void BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

uint32 BView::ResizingMode() const
{
	return fResizingMode;
}

void BView::SetFlags(uint32 flags)
{
	// Holds just the bits that differ, so setting the same flags again causes no update. Without a
	// window the flags are simply stored, and AddChild updates the pulse when the view is
	// attached.
	uint32 changed = flags ^ fFlags;
	fFlags = flags;
	if (fWindow == NULL)
		return;
	if ((changed & B_DRAW_ON_CHILDREN) != 0)
		State()->Updates().GeometryChanged();
	if ((changed & B_PULSE_NEEDED) != 0)
		State()->Lifecycle().UpdatePulse();
}

uint32 BView::Flags() const
{
	return fFlags;
}
