// The inner working of a window: its pixel buffer, the pending update, the
// changed rectangles still to be shown, input state, and the per-view clipping
// cache. Touched only on the window's thread or by a thread holding its lock,
// except where a member says otherwise.
#ifndef QB_INTERFACE_WINDOW_STATE_H
#define QB_INTERFACE_WINDOW_STATE_H

#include <Region.h>
#include <View.h>
#include <Window.h>

#include "interface/InputRouting.h"
#include "interface/WindowUpdates.h"

#include <memory>
#include <string>
#include <vector>

class BMessage;
class BMessageRunner;

namespace qb {

class WindowLink;

namespace display {
class NativeWindow;
}

// Message codes the window sends itself.
enum {
	kUpdateMessage = '_UPD',
	kIdleProbeMessage = 'qIDL'
};

// Sizes beyond this are clamped: far larger than any surface, still exact in a float.
const float kMaxViewSize = 16777216.0f;

struct WindowState {
	WindowState(BWindow* window, BRect frame, const char* title, window_type type,
		uint32 flags, uint32 workspace);

	static WindowState* Of(const BWindow* window) { return window->fState; }
	static ViewClipping& ClippingOf(const BView* view) { return *view->fClipping; }

	// The size of the native window: the frame, within what the surface can hold.
	BRect ShownFrame() const;

	void ApplyResize(float width, float height);
	void SetActive(bool active);
	void UpdatePulse();
	void Close();

	InputRouting& Input() { return fInput; }
	WindowUpdates& Updates() { return fUpdates; }

	BWindow* window;
	BView* root;
	std::shared_ptr<WindowLink> link;
	std::string title;
	BRect frame;  // the content area, screen coordinates
	window_type type;
	uint32 flags;
	uint32 workspace;

	bool active;
	int32 hideLevel;     // Show and Hide nest; shown at 0
	bool everShown;
	bool closed;
	bigtime_t pulseRate;
	BMessageRunner* pulseRunner;

	display::NativeWindow* native;

private:
	InputRouting fInput;
	WindowUpdates fUpdates;
};

}  // namespace qb

#endif
