// SPDX-License-Identifier: MIT
// A window's life: showing and hiding, activation, the pulse, closing.
#include "interface/WindowLifecycle.h"

#include <AppDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include "display/Display.h"
#include "display/WindowLink.h"
#include "interface/InterfaceAccess.h"
#include "interface/WindowState.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace qb {

// Takes a window from its first showing to its close, with the native window and the pulse runner
// made and dropped along the way. Show makes the native window once, hands its pixel store to the
// updates and starts the pulse; later calls of Show and Hide only switch its visibility. Close is
// final, since fClosed turns away Show and keeps UpdatePulse from making a runner. Activation and
// pulses are passed on by walking the tree below the root view.
WindowLifecycle::WindowLifecycle(WindowState& state)
	: fState(state),
	  fActive(false),
	  fHideLevel(1),
	  fEverShown(false),
	  fClosed(false),
	  fPulseRate(500000),
	  fPulseRunner(NULL),
	  fNative(NULL)
{
}

bool WindowLifecycle::Show()
{
	if (fClosed)
		return false;
	// Surplus calls count too: after two Shows the level is -1, so it takes two Hides to reach 1
	// and hide the window.
	if (--fHideLevel != 0)
		return false;
	if (fEverShown) {
		if (fNative != NULL)
			fNative->SetVisible(true);
		return false;
	}
	fEverShown = true;
	uint32 fixed = B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE;
	uint32 flags = fState.Flags();
	// One fixed axis still leaves the window resizable; both together do not.
	bool resizable = fState.Type() != B_BORDERED_WINDOW && (flags & B_NOT_RESIZABLE) == 0
		&& (flags & fixed) != fixed;
	std::string error;
	display::Backend* backend = display::BackendForNewWindow(&error);
	if (backend == NULL) {
		fprintf(stderr, "%s\n", error.c_str());
		exit(1);
	}
	fNative = backend->CreateWindow(fState.Link(), fState.Title(), fState.ShownFrame(),
		resizable);
	fState.Updates().UseStore(fNative->Store());
	fState.Updates().InvalidateAll();
	fNative->SetVisible(true);
	UpdatePulse();
	return true;
}

void WindowLifecycle::Hide()
{
	if (fHideLevel++ == 0 && fNative != NULL)
		fNative->SetVisible(false);
}

void WindowLifecycle::Close()
{
	if (fClosed)
		return;
	// Set first, so that PostUpdate posts nothing more from here on.
	fClosed = true;
	fState.Link()->Close(fState.Window());
	delete fPulseRunner;
	fPulseRunner = NULL;
	if (fNative != NULL) {
		// The surface must let go of the native window's store before that window closes.
		fState.Updates().UseStore(NULL);
		fNative->Close();
		fNative = NULL;
	}
}

void WindowLifecycle::SetActive(bool active)
{
	if (fActive == active)
		return;
	// Set before the hooks run, so they already see the new state.
	fActive = active;
	fState.Window()->WindowActivated(active);
	BView* root = fState.Root();
	for (BView* view = InterfaceAccess::NextInTree(root, root); view != NULL;
		view = InterfaceAccess::NextInTree(view, root)) {
		view->WindowActivated(active);
	}
}

void WindowLifecycle::Pulse()
{
	BView* root = fState.Root();
	for (BView* view = InterfaceAccess::NextInTree(root, root); view != NULL;
		view = InterfaceAccess::NextInTree(view, root)) {
		if ((view->Flags() & B_PULSE_NEEDED) != 0 && !view->IsHidden(NULL))
			view->Pulse();
	}
}

void WindowLifecycle::SetPulseRate(bigtime_t rate)
{
	if (rate < 0)
		return;
	fPulseRate = rate;
	UpdatePulse();
}

void WindowLifecycle::UpdatePulse()
{
	bool wanted = fEverShown && !fClosed && fPulseRate > 0;
	if (wanted) {
		wanted = false;
		BView* root = fState.Root();
		for (BView* view = InterfaceAccess::NextInTree(root, root); view != NULL;
			view = InterfaceAccess::NextInTree(view, root)) {
			// Hidden views count here, though Pulse skips them.
			if ((view->Flags() & B_PULSE_NEEDED) != 0) {
				wanted = true;
				break;
			}
		}
	}
	// Stays 0 if GetInfo fails, which matches no wanted rate, so the runner is replaced.
	bigtime_t interval = 0;
	int32 count;
	if (fPulseRunner != NULL)
		fPulseRunner->GetInfo(&interval, &count);
	if (wanted && fPulseRunner != NULL && interval == fPulseRate)
		return;
	delete fPulseRunner;
	fPulseRunner = NULL;
	if (wanted) {
		BMessage pulse(B_PULSE);
		fPulseRunner = new BMessageRunner(BMessenger(fState.Window()), &pulse, fPulseRate);
	}
}

}  // namespace qb
