// A window's life: shown or hidden, active, closed, its pulse, and the native
// window a display made for it. Before the first Show, the thread that made
// the window; from then on, only the window's thread or a thread holding its
// lock.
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

	// Show and Hide nest; the window is shown when every Hide is undone.
	// The first showing makes the native window; true then: the caller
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
