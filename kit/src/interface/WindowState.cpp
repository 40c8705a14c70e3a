// A window's inner working: its attributes, and the parts that own its input
// routing, its drawing and its lifecycle.
#include "interface/WindowState.h"

#include <AppDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include "display/Display.h"
#include "interface/WindowLink.h"

#include <math.h>

namespace qb {

WindowState::WindowState(BWindow* window, BRect frame, const char* title, window_type type,
	uint32 flags, uint32 workspace)
	: window(window),
	  root(NULL),
	  title(title != NULL ? title : ""),
	  frame(frame),
	  type(type),
	  flags(flags),
	  workspace(workspace),
	  active(false),
	  hideLevel(1),
	  everShown(false),
	  closed(false),
	  pulseRate(500000),
	  pulseRunner(NULL),
	  native(NULL),
	  fInput(*this),
	  fUpdates(*this, frame.Width(), frame.Height())
{
}

// #pragma mark - window changes

void WindowState::ApplyResize(float width, float height)
{
	if (!(width >= 0))
		width = 0;
	if (!(height >= 0))
		height = 0;
	if (width > kMaxViewSize)
		width = kMaxViewSize;
	if (height > kMaxViewSize)
		height = kMaxViewSize;
	if (width == frame.Width() && height == frame.Height())
		return;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	fUpdates.ResizeSurface(width, height);
	root->SetFrame(BRect(0, 0, width, height));
	fUpdates.GeometryChanged();
	fUpdates.InvalidateAll();
	window->FrameResized(width, height);
}

BRect WindowState::ShownFrame() const
{
	BRect shown = frame;
	shown.right = shown.left + fminf(frame.Width(), render::kMaxSurfaceSide - 1);
	shown.bottom = shown.top + fminf(frame.Height(), render::kMaxSurfaceSide - 1);
	return shown;
}

void WindowState::SetActive(bool isActive)
{
	if (active == isActive)
		return;
	active = isActive;
	window->WindowActivated(isActive);
	for (BView* view = root->NextInTree(root); view != NULL; view = view->NextInTree(root))
		view->WindowActivated(isActive);
}

void WindowState::UpdatePulse()
{
	bool wanted = everShown && !closed && pulseRate > 0;
	if (wanted) {
		wanted = false;
		for (BView* view = root->NextInTree(root); view != NULL; view = view->NextInTree(root)) {
			if ((view->Flags() & B_PULSE_NEEDED) != 0) {
				wanted = true;
				break;
			}
		}
	}
	bigtime_t interval = 0;
	int32 count;
	if (pulseRunner != NULL)
		pulseRunner->GetInfo(&interval, &count);
	if (wanted && pulseRunner != NULL && interval == pulseRate)
		return;
	delete pulseRunner;
	pulseRunner = NULL;
	if (wanted) {
		BMessage pulse(B_PULSE);
		pulseRunner = new BMessageRunner(BMessenger(window), &pulse, pulseRate);
	}
}

void WindowState::Close()
{
	if (closed)
		return;
	closed = true;
	link->Close(window);
	delete pulseRunner;
	pulseRunner = NULL;
	if (native != NULL) {
		native->Close();
		native = NULL;
	}
}

}  // namespace qb
