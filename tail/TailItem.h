// SPDX-License-Identifier: MIT
// One line of the stream as a row: its arrival time and its text, tinted when
// the line reports an error or a warning, or is the viewer's own notice. An
// item holds what its row shows in its own allocation; the rest of a long
// line, kept for copying, is shared out within a budget of bytes for the
// whole list (see ItemLedger). What the row shows is made the first time it
// is drawn, so lines that are never seen cost little more than their bytes.
#ifndef QB_TAIL_TAIL_ITEM_H
#define QB_TAIL_TAIL_ITEM_H

#include "LineText.h"
#include "PendingLines.h"

#include <Rect.h>
#include <SupportDefs.h>

#include <deque>
#include <string>

class BView;

namespace tail {

class TailItem;

// What the rest of the list's long lines, beyond what their rows show, may
// take together; past it the oldest give theirs up first.
const size_t kKeptRestBytes = 64 << 20;
// What every item holds itself: the bytes its row shows, and the character
// that straddles their end.
const size_t kInlineBytes = kShownBytes + 4;

// What the items of one list share: which one is selected, the items that
// keep a rest (oldest first) and what those rests take, and what destroyed
// items gave back since the window last returned memory to the system.
struct ItemLedger {
	const TailItem* selected = nullptr;
	std::deque<TailItem*> withRest;
	size_t restBytes = 0;
	size_t restBudget = kKeptRestBytes;
	size_t freedBytes = 0;
	// The list is being destroyed: its items go in any order.
	bool closing = false;
};

class TailItem {
public:
	// when: microseconds since 1970. A replaceable item (a line that has not
	// ended yet) can take the line it becomes. NULL when memory runs out.
	static TailItem* Create(bigtime_t when, const char* text, size_t length, LineKind kind,
		ItemLedger* ledger, bool replaceable = false);
	~TailItem();
	// The list view deletes its items; the text goes with the item.
	static void operator delete(void* item) { ::operator delete(item); }

	// The line as kept: whole, unless it was cut when read or gave up its rest.
	std::string Text() const;
	// The line's length as read, and what of it is kept.
	size_t Length() const { return fLength; }
	size_t Kept() const { return fInline + fRestLength; }
	LineKind Kind() const { return fKind; }
	bigtime_t When() const { return fWhen; }
	bool IsSelected() const { return fSelected; }
	// Made on first use.
	const std::string& Shown();
	Level LineLevel();

	// For a replaceable item: the line it grew into, in the same row.
	void Replace(bigtime_t when, const char* text, size_t length, LineKind kind);
	// Keeps only what the row shows.
	void GiveUpRest();

	void Select();
	void Deselect();
	void DrawItem(BView* owner, BRect bounds, BRect* pBoundingBox, int32 boxcount, bool complete);

	// "hh:mm:ss.mmm" in local time, into at least 16 bytes.
	static void FormatTime(bigtime_t when, char* out);

private:
	TailItem(bigtime_t when, size_t capacity, ItemLedger* ledger);
	TailItem(const TailItem&) = delete;
	TailItem& operator=(const TailItem&) = delete;

	char* Inline() { return reinterpret_cast<char*>(this + 1); }
	const char* Inline() const { return reinterpret_cast<const char*>(this + 1); }
	void SetText(const char* text, size_t length, LineKind kind);
	void Prepare();

	std::string fShown;
	char* fRest = nullptr;
	size_t fRestLength = 0;
	size_t fLength = 0;
	size_t fInline = 0;
	const size_t fCapacity;
	bigtime_t fWhen;
	ItemLedger* fLedger;
	LineKind fKind = LineKind::kWhole;
	Level fLevel = Level::kNormal;
	bool fPrepared = false;
	bool fSelected = false;
};

}  // namespace tail

#endif
