// SPDX-License-Identifier: MIT
#include <KitTesting.h>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include "display/Display.h"
#include "display/InputMessages.h"
#include "display/WindowLink.h"
#include "interface/WindowState.h"

#include <math.h>

#include <algorithm>

namespace qb {
namespace testing {

using display::WindowLink;

namespace {

// Rounds of the idle probe: how many hops of messages the window posts itself
// (a click, its invocation, the target's answer) WaitForIdle lets settle.
const int32 kIdleRounds = 4;

// Looks the link up afresh for every event and holds it only for this call. The input functions
// below ignore the result, so input for a window without a link is dropped silently. A true result
// means the event was posted, not that its hook has run.
bool Post(BWindow* window, BMessage* message)
{
	std::shared_ptr<WindowLink> link = WindowLink::Find(window);
	return link != nullptr && link->PostEvent(message);
}

// Stays 0, meaning no button, when the window has no link.
uint32 HeldButtons(BWindow* window)
{
	std::shared_ptr<WindowLink> link = WindowLink::Find(window);
	uint32 buttons = 0;
	if (link != nullptr)
		link->GetPointer(NULL, &buttons);
	return buttons;
}

// Runs read(surface) with the window locked; false when it is gone.
template <typename Read>
bool WithLockedSurface(BWindow* window, Read read)
{
	std::shared_ptr<WindowLink> link = WindowLink::Find(window);
	// The order matters: a null link must not be asked for its messenger, and a failed lock must
	// return before Unlock.
	if (link == nullptr || !link->Messenger().LockTarget())
		return false;
	// The reference is meant for use under the lock only, so read has to copy out whatever its
	// caller wants to keep.
	const render::Surface& surface = WindowState::Of(window)->Updates().SurfaceAsShown();
	read(surface);
	window->Unlock();
	return true;
}

}  // namespace

void UseHeadlessDisplay()
{
	display::ForceHeadless();
}

bool WaitForIdle(BWindow* window, bigtime_t timeout)
{
	std::shared_ptr<WindowLink> link = WindowLink::Find(window);
	if (link == nullptr)
		return false;
	// The serial ties the wait below to this one probe, so the answer to an earlier call that
	// timed out cannot be taken for it.
	int64 serial = link->RequestIdleProbe();
	if (serial < 0)
		return false;
	BMessage probe(kIdleProbeMessage);
	probe.AddInt64("serial", serial);
	probe.AddInt32("rounds", kIdleRounds);
	// If the probe cannot be sent, no answer will come, so this returns at once instead of using
	// up the timeout.
	if (link->Messenger().SendMessage(&probe) != B_OK)
		return false;
	return link->WaitIdleProbe(serial, timeout);
}

void MouseDown(BWindow* window, BPoint where, uint32 buttons, int32 clicks, uint32 modifiers)
{
	BMessage message = display::MakeMouseMessage(B_MOUSE_DOWN, where, buttons, clicks, modifiers);
	Post(window, &message);
}

void MouseMove(BWindow* window, BPoint where)
{
	// The held buttons are read when the move is posted, not when it is dispatched.
	BMessage message = display::MakeMouseMessage(B_MOUSE_MOVED, where, HeldButtons(window), 0, 0);
	Post(window, &message);
}

void MouseUp(BWindow* window, BPoint where)
{
	// Reports no button as held, whichever buttons the press named.
	BMessage message = display::MakeMouseMessage(B_MOUSE_UP, where, 0, 0, 0);
	Post(window, &message);
}

void Wheel(BWindow* window, BPoint where, float deltaY, float deltaX)
{
	// The deltas change places here: this function takes the vertical one first, MakeWheelMessage
	// the horizontal one.
	BMessage message = display::MakeWheelMessage(where, deltaX, deltaY);
	Post(window, &message);
}

void KeyDown(BWindow* window, const char* bytes, uint32 modifiers)
{
	// Without a first byte there is no key to report, so neither half of the stroke is posted.
	if (bytes == NULL || bytes[0] == '\0')
		return;
	BMessage down = display::MakeKeyMessage(B_KEY_DOWN, bytes, 0, modifiers);
	BMessage up = display::MakeKeyMessage(B_KEY_UP, bytes, 0, modifiers);
	Post(window, &down);
	Post(window, &up);
}

void ResizeWindow(BWindow* window, float width, float height)
{
	BMessage message = display::MakeResizeMessage(width, height);
	Post(window, &message);
}

void SetWindowActive(BWindow* window, bool active)
{
	BMessage message = display::MakeActivationMessage(active);
	Post(window, &message);
}

void RequestClose(BWindow* window)
{
	BMessage message = display::MakeCloseRequestMessage();
	Post(window, &message);
}

rgb_color PixelAt(BWindow* window, int32 x, int32 y)
{
	// Also the result when the window is gone or the point lies outside the surface, so alpha 0
	// can mean that nothing was read.
	rgb_color color = {0, 0, 0, 0};
	WithLockedSurface(window, [&](const render::Surface& surface) {
		if (x >= 0 && y >= 0 && x < surface.Width() && y < surface.Height())
			color = render::UnpackColor(surface.PixelAt(x, y));
	});
	return color;
}

Snapshot Capture(BWindow* window, BRect area)
{
	Snapshot snapshot;
	WithLockedSurface(window, [&](const render::Surface& surface) {
		render::IntRect pixels = surface.Bounds();
		// A default BRect is invalid and keeps the full bounds. So does an area with an infinite
		// or NaN edge, which could not be converted to int32 below.
		if (area.IsValid() && isfinite(area.left) && isfinite(area.top) && isfinite(area.right)
			&& isfinite(area.bottom)) {
			// Every edge is rounded down and then clamped to the surface, so the copy stays inside
			// its rows. Horizontal edges of 10.7 and 20.2 become 10 and 20.
			pixels.left = max_c(pixels.left, (int32)floorf(area.left));
			pixels.top = max_c(pixels.top, (int32)floorf(area.top));
			pixels.right = min_c(pixels.right, (int32)floorf(area.right));
			pixels.bottom = min_c(pixels.bottom, (int32)floorf(area.bottom));
		}
		// An area wholly outside the surface leaves the snapshot at 0 by 0 with no pixels, the
		// same result as for a window that is gone.
		if (!pixels.IsValid())
			return;
		snapshot.width = pixels.Width();
		snapshot.height = pixels.Height();
		snapshot.pixels.resize((size_t)snapshot.width * snapshot.height);
		for (int32 y = 0; y < snapshot.height; y++) {
			// Stride counts pixels, not bytes, because it offsets a uint32 pointer. With a stride
			// of 64, top 2 and left 10, the first row starts at element 138. The snapshot itself
			// is packed, each row following the last without a gap.
			const uint32* row = surface.Pixels() + (pixels.top + y) * surface.Stride() + pixels.left;
			std::copy(row, row + snapshot.width, snapshot.pixels.begin() + (size_t)y * snapshot.width);
		}
	});
	return snapshot;
}

void RepaintFromScratch(BWindow* window)
{
	std::shared_ptr<WindowLink> link = WindowLink::Find(window);
	if (link == nullptr || !link->Messenger().LockTarget())
		return;
	// The redraw is requested and carried out under one lock, so no other thread can use the
	// window between the two steps.
	WindowState::Of(window)->Updates().RedrawFromScratch();
	window->UpdateIfNeeded();
	window->Unlock();
}

status_t SaveWindowPNG(BWindow* window, const char* path)
{
	if (path == NULL)
		return B_BAD_VALUE;
	bool written = false;
	// The file is written while the window is locked, which holds up its thread until then. A lock
	// that fails gives B_BAD_VALUE, as a null path does; a failed write gives B_ERROR.
	if (!WithLockedSurface(window, [&](const render::Surface& surface) {
			written = render::WritePNG(surface, surface.Bounds(), path);
		})) {
		return B_BAD_VALUE;
	}
	return written ? B_OK : B_ERROR;
}

}  // namespace testing
}  // namespace qb
