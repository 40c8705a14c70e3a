// SPDX-License-Identifier: MIT
// The list view of the viewer: the list view's own keys, and Home and End to
// select the newest and the oldest line, P to pause, Ctrl+C to copy the
// selected line, / to search.
#ifndef QB_TAIL_TAIL_LIST_VIEW_H
#define QB_TAIL_TAIL_LIST_VIEW_H

#include "FastListView.h"
#include "RowLook.h"
#include "TailItem.h"

#include <memory>

namespace tail {

// Sent to the window when P is pressed in the list.
const uint32 kTogglePause = 'tpau';
// Sent to the window when / is pressed in the list.
const uint32 kOpenSearch = 'tsrc';

// The ledger is a base, not a member, so that it outlives the items: the list
// view's own destructor deletes them, after a member would have gone.
struct ItemLedgerBase {
	std::unique_ptr<ItemLedger> ledger;
};

class TailListView : private ItemLedgerBase, public FastListView<TailItem> {
public:
	// A list whose rows look as look says, for the items of ledger (a new
	// ledger when NULL).
	static TailListView* Make(BRect frame, int32 capacity, const RowLook& look,
		std::unique_ptr<ItemLedger> ledger = nullptr);
	virtual ~TailListView();

	virtual void KeyDown(const char* bytes, int32 numBytes);

	ItemLedger* Ledger() { return ledger.get(); }
	int32 CountRows() const { return int32(ledger->nextSerial - ledger->firstSerial); }
	// True while the newest line is not at the top: new lines are held then.
	bool ScrolledAway() const { return Bounds().top > 0; }
	void ScrollToNewest();
	// Selects the item's row and brings it into sight.
	void SelectRow(const TailItem* item);
	// Puts the selected line's full text on the clipboard; false without one.
	bool CopySelection();

private:
	TailListView(BRect frame, int32 capacity, std::unique_ptr<ItemLedger> ledger);
};

}  // namespace tail

#endif
