// SPDX-License-Identifier: MIT
// BWindow: a looper with a tree of views, a pixel buffer and a native window.
#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>

#include "app/LooperAccess.h"
#include "app/LooperPort.h"
#include "app/WindowRegistry.h"
#include "display/Display.h"
#include "display/InputMessages.h"
#include "display/WindowLink.h"
#include "interface/InterfaceAccess.h"
#include "interface/WindowState.h"

#include <math.h>

#include <string>

using qb::InterfaceAccess;
using qb::WindowState;

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BLooper(title),
	  fState(NULL)
{
	// An invalid or non-finite frame becomes an empty one at the screen's origin, so the size
	// computed below stays finite.
	if (!frame.IsValid() || !isfinite(frame.left) || !isfinite(frame.top)
		|| !isfinite(frame.right) || !isfinite(frame.bottom)) {
		frame = BRect(0, 0, 0, 0);
	}
	// Caps the size and keeps the left-top corner in place.
	frame.right = frame.left + fminf(frame.Width(), qb::kMaxViewSize);
	frame.bottom = frame.top + fminf(frame.Height(), qb::kMaxViewSize);
	// The views added to the window hang below this one, which covers it.
	BView* root = new BView(BRect(0, 0, frame.Width(), frame.Height()), "top view",
		B_FOLLOW_ALL, 0);
	root->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fState = new WindowState(this, root, frame, title, type, flags, workspace);
	InterfaceAccess::AttachRoot(root, this);
	AddHandler(root);
	// Messages that the root view does not handle go on to the window.
	root->SetNextHandler(this);

	// Needs fState, which owns the link, so it cannot move above the line that creates the state.
	qb::display::WindowLink::Register(this, fState->Link());
	qb::RegisterWindow(this, this);
	// The hook captures the state pointer itself, not the window. It must therefore be removed
	// before the state is deleted, which the destructor does first.
	WindowState* state = fState;
	qb::LooperAccess::PortOf(this)->SetReleaseHook([state] { state->Updates().LockReleasing(); });
	// As the platform names a window's thread.
	qb::LooperAccess::PortOf(this)->SetThreadName(std::string("w>") + (title != NULL ? title : ""));
}

BWindow::~BWindow()
{
	// Comes first, so that no release of the lock can reach the state while it is being taken
	// down.
	qb::LooperAccess::PortOf(this)->SetReleaseHook(nullptr);
	fState->Lifecycle().Close();
	// The views go on this thread, each told it leaves the window.
	BView* root = fState->Root();
	// Asks for child 0 each time, because removing a child moves the next one to the front. Views
	// still in the window are deleted with it; a caller that wants to keep one must remove it
	// before.
	while (BView* child = root->ChildAt(0)) {
		root->RemoveChild(child);
		delete child;
	}
	// Undoes the constructor's steps for the root view, which must go while fState still exists.
	RemoveHandler(root);
	InterfaceAccess::DetachRoot(root);
	delete root;
	delete fState;
	fState = NULL;
	qb::UnregisterWindow(this);
}

void BWindow::Quit()
{
	// Closing comes first because BLooper::Quit may delete the window; nothing here may touch a
	// member after that call.
	fState->Lifecycle().Close();
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return BLooper::QuitRequested();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	// Messages for a view or another handler never reach the switch. The cases below run only when
	// the target is the window or NULL.
	if (target != this && target != NULL) {
		BLooper::DispatchMessage(message, target);
		fState->Updates().Flush();
		return;
	}

	switch (message->what) {
		case qb::kUpdateMessage:
			fState->Updates().UpdateMessageTaken();
			fState->Updates().DrawPendingUpdates();
			break;

		case qb::kIdleProbeMessage:
		{
			// Served once the messages that the ones before it posted in turn
			// (a click's invocation, say) have had their turn too.
			int64 serial = 0;
			// Counts the turns left. With 3, the probe draws and posts itself with 2, then with 1,
			// and is answered on the third turn. A missing field leaves 0, which is answered at
			// once.
			int32 rounds = 0;
			message->FindInt64("serial", &serial);
			message->FindInt32("rounds", &rounds);
			fState->Updates().DrawPendingUpdates();
			if (rounds > 1) {
				BMessage again(qb::kIdleProbeMessage);
				again.AddInt64("serial", serial);
				again.AddInt32("rounds", rounds - 1);
				// If posting fails, control falls through to the answer below, so whoever waits
				// for the probe still gets one.
				if (PostMessage(&again) == B_OK)
					break;
			}
			// Flushed before the answer, so that the drawing done so far is handed on by the time
			// the probe counts as served.
			fState->Updates().Flush();
			fState->Link()->IdleProbeServed(serial);
			break;
		}

		case qb::display::kExposureMessage:
		{
			qb::render::IntRect area;
			int64 order;
			// area and order have no value until ReadExposure succeeds, so they may be used only
			// inside this condition.
			if (qb::display::ReadExposure(*message, &area, &order))
				fState->Updates().Expose(area, order);
			break;
		}

		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			fState->Input().DispatchMouse(message);
			break;

		case B_MOUSE_WHEEL_CHANGED:
			fState->Input().DispatchWheel(message);
			break;

		case B_KEY_DOWN:
		case B_KEY_UP:
			fState->Input().DispatchKey(message);
			break;

		case B_WINDOW_ACTIVATED:
		{
			bool active = false;
			if (qb::display::ReadActivation(*message, &active))
				fState->Lifecycle().SetActive(active);
			break;
		}

		case B_WINDOW_RESIZED:
		{
			float width;
			float height;
			// The size came from the display, so only the state is changed. ResizeTo also passes
			// its frame on to the native window.
			if (qb::display::ReadResize(*message, &width, &height))
				fState->ApplyResize(width, height);
			break;
		}

		case B_WINDOW_MOVED:
		{
			BPoint where;
			// A message with the position the window already has is ignored. After MoveTo, which
			// calls FrameMoved itself, a report of that same position does not call it again.
			if (qb::display::ReadMove(*message, &where) && isfinite(where.x)
				&& isfinite(where.y) && where != fState->Frame().LeftTop()) {
				fState->MoveFrameTo(where);
				FrameMoved(where);
			}
			break;
		}

		case B_PULSE:
			fState->Lifecycle().Pulse();
			break;

		case B_QUIT_REQUESTED:
			if (QuitRequested()) {
				// The application is told before Quit, since the window may no longer exist
				// afterwards. A QuitRequested that returns false prevents both.
				if ((fState->Flags() & B_QUIT_ON_WINDOW_CLOSE) != 0 && be_app != NULL)
					be_app->PostMessage(B_QUIT_REQUESTED);
				Quit();
				// Returns instead of breaking, because the flush after the switch would reach into
				// a window that Quit may have deleted.
				return;
			}
			break;

		default:
			BLooper::DispatchMessage(message, target);
			break;
	}
	// What the message's handling drew outside an update reaches the display.
	if (fState != NULL)
		fState->Updates().Flush();
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

// Empty hooks for subclasses to override. FrameMoved is called both for a move reported by the
// display and directly from MoveTo, on the caller's thread.
void BWindow::FrameMoved(BPoint newPosition) {}
void BWindow::FrameResized(float newWidth, float newHeight) {}
void BWindow::WindowActivated(bool active) {}

// #pragma mark - showing

void BWindow::Show()
{
	// The looper starts here and not in the constructor, and only when the lifecycle says that
	// this call has to start it.
	if (fState->Lifecycle().Show())
		Run();
}

void BWindow::Hide()
{
	fState->Lifecycle().Hide();
}

bool BWindow::IsHidden() const
{
	return fState->Lifecycle().IsHidden();
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	// The window's children are really those of the root view. Counting, indexing and removing go
	// through it as well, so the root never appears among them.
	fState->Root()->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fState->Root()->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fState->Root()->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fState->Root()->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	// Starts with the children, so the root's own name is never found. Each child's whole subtree
	// is searched before its next sibling.
	for (BView* child = fState->Root()->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

BView* BWindow::FindView(BPoint point) const
{
	// The last sibling is drawn last, so it is the one on top.
	BView* found = NULL;
	// Goes down one level per round, with local in the coordinates of parent. For an unscrolled
	// child at (10, 10), the point (15, 20) becomes (5, 10) inside it. The result is the deepest
	// view hit, or NULL when only the root lies there.
	BView* parent = fState->Root();
	BPoint local = point;
	for (;;) {
		BView* hit = NULL;
		for (BView* child = InterfaceAccess::LastChild(parent); child != NULL;
			child = child->PreviousSibling()) {
			// A hidden view is passed over together with its children, and the search goes on with
			// the siblings beneath it.
			if (!InterfaceAccess::IsHiddenItself(child) && child->Frame().Contains(local)) {
				hit = child;
				// The topmost hit settles this level; siblings it covers are not tried later, even
				// if none of its children contains the point.
				break;
			}
		}
		if (hit == NULL)
			return found;
		found = hit;
		local = hit->ConvertFromParent(local);
		parent = hit;
	}
}

BView* BWindow::CurrentFocus() const
{
	return fState->Input().Focus();
}

// #pragma mark - geometry

BRect BWindow::Frame() const
{
	return fState->Frame();
}

BRect BWindow::Bounds() const
{
	// The same size as the frame but with its left-top at (0, 0), whatever the window's position.
	return BRect(0, 0, fState->Frame().Width(), fState->Frame().Height());
}

void BWindow::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BWindow::MoveTo(float x, float y)
{
	if (!isfinite(x) || !isfinite(y) || BPoint(x, y) == fState->Frame().LeftTop())
		return;
	// The state is changed first, because the native window, if there is one, is given the frame
	// computed from it.
	fState->MoveFrameTo(BPoint(x, y));
	if (qb::display::NativeWindow* native = fState->Lifecycle().Native())
		native->SetFrame(fState->ShownFrame());
	FrameMoved(fState->Frame().LeftTop());
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fState->Frame().left + dx, fState->Frame().top + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	if (isnan(width) || isnan(height))
		return;
	// As in MoveTo, the state comes first and the native window then takes its frame from it,
	// including whatever ApplyResize made of the requested size.
	fState->ApplyResize(width, height);
	if (qb::display::NativeWindow* native = fState->Lifecycle().Native())
		native->SetFrame(fState->ShownFrame());
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fState->Frame().Width() + dx, fState->Frame().Height() + dy);
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	// Window coordinates start at the frame's left-top: in a window at (100, 50) the point (5, 5)
	// is (105, 55) on the screen. ConvertFromScreen subtracts the same corner.
	return point + fState->Frame().LeftTop();
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fState->Frame().LeftTop();
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fState->Frame().LeftTop());
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fState->Frame().left, -fState->Frame().top);
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

// #pragma mark - attributes

void BWindow::SetTitle(const char* title)
{
	fState->SetTitle(title);
	// The looper's name and the native title are taken from the state's title and not from the
	// argument, so the three agree.
	SetName(fState->Title());
	if (qb::display::NativeWindow* native = fState->Lifecycle().Native())
		native->SetTitle(fState->Title());
}

const char* BWindow::Title() const
{
	return fState->Title();
}

window_type BWindow::Type() const
{
	return fState->Type();
}

uint32 BWindow::Flags() const
{
	return fState->Flags();
}

uint32 BWindow::Workspaces() const
{
	// B_CURRENT_WORKSPACE is no usable bit mask, so it is reported as the first workspace.
	return fState->Workspace() == B_CURRENT_WORKSPACE ? 1 : fState->Workspace();
}

bool BWindow::IsActive() const
{
	return fState->Lifecycle().IsActive();
}

void BWindow::Activate(bool active)
{
	// IsActive does not change within this call. A native window is asked to activate; without
	// one, or to deactivate, an activation message is posted, and DispatchMessage updates the
	// state when it arrives.
	qb::display::NativeWindow* native = fState->Lifecycle().Native();
	if (active && native != NULL) {
		native->Activate();
		return;
	}
	BMessage activation = qb::display::MakeActivationMessage(active);
	fState->Link()->PostEvent(&activation);
}

// #pragma mark - drawing

void BWindow::UpdateIfNeeded()
{
	// Only the window's thread, or one holding its lock, may draw.
	if (!IsLocked())
		return;
	// Draws at once, without waiting for the update message to have its turn in the queue.
	fState->Updates().DrawPendingUpdates();
}

bool BWindow::NeedsUpdate() const
{
	return fState->Updates().NeedsUpdate();
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	fState->Lifecycle().SetPulseRate(rate);
}

bigtime_t BWindow::PulseRate() const
{
	return fState->Lifecycle().PulseRate();
}

void BWindow::Sync() const
{
	fState->Updates().Sync();
}

void BWindow::Flush() const
{
	// Calls Send, not the Flush of the updates, which DispatchMessage runs after handling a
	// message. The two must not be mixed up because of their names.
	fState->Updates().Send();
}
