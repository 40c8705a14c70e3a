// BWindow: a looper with a tree of views, a pixel buffer and a native window.
#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>

#include "app/WindowRegistry.h"
#include "display/Display.h"
#include "interface/WindowLink.h"
#include "interface/WindowState.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

using qb::WindowState;

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BLooper(title),
	  fState(NULL)
{
	if (!frame.IsValid() || !isfinite(frame.left) || !isfinite(frame.top)
		|| !isfinite(frame.right) || !isfinite(frame.bottom)) {
		frame = BRect(0, 0, 0, 0);
	}
	frame.right = frame.left + fminf(frame.Width(), qb::kMaxViewSize);
	frame.bottom = frame.top + fminf(frame.Height(), qb::kMaxViewSize);
	fState = new WindowState(this, frame, title, type, flags, workspace);

	// The views added to the window hang below this one, which covers it.
	BView* root = new BView(Bounds(), "top view", B_FOLLOW_ALL, 0);
	root->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fState->root = root;
	root->fWindow = this;
	root->fAttachStage = BView::kAttached;
	AddHandler(root);
	root->SetNextHandler(this);

	fState->link = std::make_shared<qb::WindowLink>(BMessenger(this));
	qb::WindowLink::Register(this, fState->link);
	qb::RegisterWindow(this, this);
}

BWindow::~BWindow()
{
	fState->Close();
	// The views go on this thread, each told it leaves the window.
	BView* root = fState->root;
	while (BView* child = root->fFirstChild) {
		root->RemoveChild(child);
		delete child;
	}
	RemoveHandler(root);
	root->fWindow = NULL;
	delete root;
	delete fState;
	fState = NULL;
	qb::UnregisterWindow(this);
}

void BWindow::Quit()
{
	fState->Close();
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return BLooper::QuitRequested();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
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
			int32 rounds = 0;
			message->FindInt64("serial", &serial);
			message->FindInt32("rounds", &rounds);
			fState->Updates().DrawPendingUpdates();
			if (rounds > 1) {
				BMessage again(qb::kIdleProbeMessage);
				again.AddInt64("serial", serial);
				again.AddInt32("rounds", rounds - 1);
				if (PostMessage(&again) == B_OK)
					break;
			}
			fState->Updates().Flush();
			fState->link->IdleProbeServed(serial);
			break;
		}

		case qb::display::kExposureMessage:
		{
			qb::render::IntRect area;
			int64 order;
			if (message->FindInt32("left", &area.left) == B_OK
				&& message->FindInt32("top", &area.top) == B_OK
				&& message->FindInt32("right", &area.right) == B_OK
				&& message->FindInt32("bottom", &area.bottom) == B_OK
				&& message->FindInt64("order", &order) == B_OK) {
				fState->Updates().Expose(area, order);
			}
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
			if (message->FindBool("active", &active) == B_OK)
				fState->SetActive(active);
			break;
		}

		case B_WINDOW_RESIZED:
		{
			float width;
			float height;
			if (message->FindFloat("width", &width) == B_OK
				&& message->FindFloat("height", &height) == B_OK) {
				fState->ApplyResize(width, height);
			}
			break;
		}

		case B_WINDOW_MOVED:
		{
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK && isfinite(where.x)
				&& isfinite(where.y) && where != fState->frame.LeftTop()) {
				fState->frame.OffsetTo(where);
				FrameMoved(where);
			}
			break;
		}

		case B_PULSE:
		{
			BView* root = fState->root;
			for (BView* view = root->NextInTree(root); view != NULL;
				view = view->NextInTree(root)) {
				if ((view->Flags() & B_PULSE_NEEDED) != 0 && !view->IsHidden(NULL))
					view->Pulse();
			}
			break;
		}

		case B_QUIT_REQUESTED:
			if (QuitRequested()) {
				if ((fState->flags & B_QUIT_ON_WINDOW_CLOSE) != 0 && be_app != NULL)
					be_app->PostMessage(B_QUIT_REQUESTED);
				Quit();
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

void BWindow::FrameMoved(BPoint newPosition) {}
void BWindow::FrameResized(float newWidth, float newHeight) {}
void BWindow::WindowActivated(bool active) {}

// #pragma mark - showing

void BWindow::Show()
{
	if (fState->closed)
		return;
	if (--fState->hideLevel != 0)
		return;
	if (fState->everShown) {
		if (fState->native != NULL)
			fState->native->SetVisible(true);
		return;
	}
	fState->everShown = true;
	uint32 fixed = B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE;
	bool resizable = fState->type != B_BORDERED_WINDOW
		&& (fState->flags & B_NOT_RESIZABLE) == 0 && (fState->flags & fixed) != fixed;
	std::string error;
	qb::display::Backend* backend = qb::display::BackendForNewWindow(&error);
	if (backend == NULL) {
		fprintf(stderr, "%s\n", error.c_str());
		exit(1);
	}
	fState->native = backend->CreateWindow(fState->link, fState->title.c_str(),
		fState->ShownFrame(), resizable);
	fState->Updates().InvalidateAll();
	fState->native->SetVisible(true);
	fState->UpdatePulse();
	Run();
}

void BWindow::Hide()
{
	if (fState->hideLevel++ == 0 && fState->native != NULL)
		fState->native->SetVisible(false);
}

bool BWindow::IsHidden() const
{
	return fState->hideLevel > 0;
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	fState->root->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fState->root->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fState->root->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fState->root->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	for (BView* child = fState->root->fFirstChild; child != NULL; child = child->fNextSibling) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

BView* BWindow::FindView(BPoint point) const
{
	// The last sibling is drawn last, so it is the one on top.
	BView* found = NULL;
	BView* parent = fState->root;
	BPoint local = point;
	for (;;) {
		BView* hit = NULL;
		for (BView* child = parent->fLastChild; child != NULL; child = child->fPreviousSibling) {
			if (child->fHideLevel == 0 && child->fFrame.Contains(local)) {
				hit = child;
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
	return fState->frame;
}

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fState->frame.Width(), fState->frame.Height());
}

void BWindow::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BWindow::MoveTo(float x, float y)
{
	if (!isfinite(x) || !isfinite(y) || BPoint(x, y) == fState->frame.LeftTop())
		return;
	fState->frame.OffsetTo(x, y);
	if (fState->native != NULL)
		fState->native->SetFrame(fState->ShownFrame());
	FrameMoved(fState->frame.LeftTop());
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fState->frame.left + dx, fState->frame.top + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	if (isnan(width) || isnan(height))
		return;
	fState->ApplyResize(width, height);
	if (fState->native != NULL)
		fState->native->SetFrame(fState->ShownFrame());
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fState->frame.Width() + dx, fState->frame.Height() + dy);
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	return point + fState->frame.LeftTop();
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fState->frame.LeftTop();
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fState->frame.LeftTop());
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fState->frame.left, -fState->frame.top);
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

// #pragma mark - attributes

void BWindow::SetTitle(const char* title)
{
	fState->title = title != NULL ? title : "";
	SetName(fState->title.c_str());
	if (fState->native != NULL)
		fState->native->SetTitle(fState->title.c_str());
}

const char* BWindow::Title() const
{
	return fState->title.c_str();
}

window_type BWindow::Type() const
{
	return fState->type;
}

uint32 BWindow::Flags() const
{
	return fState->flags;
}

uint32 BWindow::Workspaces() const
{
	return fState->workspace == B_CURRENT_WORKSPACE ? 1 : fState->workspace;
}

bool BWindow::IsActive() const
{
	return fState->active;
}

void BWindow::Activate(bool active)
{
	if (active && fState->native != NULL) {
		fState->native->Activate();
		return;
	}
	BMessage activation(B_WINDOW_ACTIVATED);
	activation.AddBool("active", active);
	fState->link->PostEvent(&activation);
}

// #pragma mark - drawing

void BWindow::UpdateIfNeeded()
{
	// Only the window's thread, or one holding its lock, may draw.
	if (!IsLocked())
		return;
	fState->Updates().DrawPendingUpdates();
}

bool BWindow::NeedsUpdate() const
{
	return fState->Updates().NeedsUpdate();
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	if (rate < 0)
		return;
	fState->pulseRate = rate;
	fState->UpdatePulse();
}

bigtime_t BWindow::PulseRate() const
{
	return fState->pulseRate;
}

void BWindow::Sync() const
{
	fState->Updates().Sync();
}

void BWindow::Flush() const
{
	fState->Updates().Flush();
}
