// SPDX-License-Identifier: MIT
// A window's life: shown or hidden, active, closed, its pulse, and the native
// window a display made for it. Touched before the first Show by the thread
// that made the window, from then on only on the window's thread or by a
// thread holding its lock.
#ifndef QB_INTERFACE_WINDOW_LIFECYCLE_H
#define QB_INTERFACE_WINDOW_LIFECYCLE_H

#include <OS.h>

class BMessageRunner;

namespace qb {

class WindowState;

namespace display {
class NativeWindow;
}

class WindowLifecycle {
public:
	explicit WindowLifecycle(WindowState& state);

	// Show and Hide nest, and a new window is hidden once over. The first
	// showing makes the native window and returns true: the caller then
	// starts the window's thread.
	bool Show();
	void Hide();
	bool IsHidden() const { return fHideLevel > 0; }

	// Ends the pulse and the native window; events are dropped from now on.
	void Close();
	bool IsClosed() const { return fClosed; }

	// Tells the window and its views when activation changed.
	void SetActive(bool active);
	bool IsActive() const { return fActive; }

	// A pulse arrived: each view that wants one and is not hidden gets it.
	void Pulse();
	// A negative rate is ignored; 0 stops the pulse.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const { return fPulseRate; }
	// Pulses run while the window has been shown, is open, has a rate and a
	// view that wants them.
	void UpdatePulse();

	// NULL before the first Show and after Close.
	display::NativeWindow* Native() const { return fNative; }

private:
	WindowState& fState;
	bool fActive;
	int32 fHideLevel;  // shown at 0
	bool fEverShown;
	bool fClosed;
	bigtime_t fPulseRate;
	BMessageRunner* fPulseRunner;
	display::NativeWindow* fNative;
};

}  // namespace qb

#endif
