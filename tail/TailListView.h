// SPDX-License-Identifier: MIT
// The list view of the viewer: the list view's own keys, and Home to go back
// to the newest line, P to pause, Ctrl+C to copy the selected line.
#ifndef QB_TAIL_TAIL_LIST_VIEW_H
#define QB_TAIL_TAIL_LIST_VIEW_H

#include "FastListView.h"
#include "TailItem.h"

namespace tail {

// Sent to the window when P is pressed in the list.
const uint32 kTogglePause = 'tpau';

// The ledger is a base, not a member, so that it outlives the items: the list
// view's own destructor deletes them, after a member would have gone.
struct ItemLedgerBase {
	ItemLedger ledger;
};

class TailListView : private ItemLedgerBase, public FastListView<TailItem> {
public:
	TailListView(BRect frame, int32 capacity);
	virtual ~TailListView();

	virtual void KeyDown(const char* bytes, int32 numBytes);

	ItemLedger* Ledger() { return &ledger; }
	// True while the newest line is not at the top: new lines are held then.
	bool ScrolledAway() const { return Bounds().top > 0; }
	void ScrollToNewest();
	// Puts the selected line's full text on the clipboard; false without one.
	bool CopySelection();
};

}  // namespace tail

#endif
