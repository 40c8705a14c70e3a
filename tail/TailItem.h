// SPDX-License-Identifier: MIT
// One line of the stream as a row: its arrival time, its source when there
// are several, and its text in the line's own colours, tinted when the line
// reports an error or a warning, or is the viewer's own notice; the search's
// matches stand out. An item holds what its row shows in its own
// allocation; the rest of a long line, kept for copying, is shared out
// within a budget of bytes for the whole list (see ItemLedger). What the row
// shows is made the first time it is drawn, so lines that are never seen cost
// little more than their bytes.
#ifndef QB_TAIL_TAIL_ITEM_H
#define QB_TAIL_TAIL_ITEM_H

#include "LineStore.h"
#include "LineText.h"
#include "RowLook.h"

#include <Rect.h>
#include <SupportDefs.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
// keep a rest (oldest first) and what those rests take, what destroyed
// items gave back since the window last returned memory to the system, the
// items in the list's order, how rows look, and how many match the search.
struct ItemLedger {
	const TailItem* selected = nullptr;
	// Told of every item selected.
	std::function<void(const TailItem&)> onSelect;
	std::deque<TailItem*> withRest;
	size_t restBytes = 0;
	size_t restBudget = kKeptRestBytes;
	size_t freedBytes = 0;
	// The list is being destroyed: its items go in any order.
	bool closing = false;

	// The items oldest first, as the list holds them: an item's serial is its
	// place, firstSerial that of rows.front(). A slot is NULL once its item
	// went out of turn.
	std::deque<TailItem*> rows;
	uint64 firstSerial = 0;
	uint64 nextSerial = 0;
	// The item serial stands for, NULL when there is none.
	TailItem* Row(uint64 serial) const
	{
		return serial >= firstSerial && serial < nextSerial ? rows[serial - firstSerial] : nullptr;
	}

	// NULL: the default look.
	const RowLook* look = nullptr;
	// The search the count is of, and the items found to match it.
	uint32 searchGeneration = 0;
	uint64 searchHits = 0;
};

class TailItem {
public:
	// when: microseconds since 1970. A replaceable item (a line that has not
	// ended yet) can take the line it becomes. NULL when memory runs out.
	static TailItem* Create(bigtime_t when, const char* text, size_t length, LineKind kind,
		ItemLedger* ledger, bool replaceable = false, uint64 sequence = 0, uint16 source = 0);
	~TailItem();
	// The list view deletes its items; the text goes with the item.
	static void operator delete(void* item) { ::operator delete(item); }

	// The line as kept, without its escape sequences: whole, unless it was
	// cut when read or gave up its rest.
	std::string Text() const;
	// The line's length as read, and what of it is kept.
	size_t Length() const { return fLength; }
	size_t Kept() const { return fInline + fRestLength; }
	LineKind Kind() const { return fKind; }
	bigtime_t When() const { return fWhen; }
	// Where it came in the arrival order, and from which source.
	uint64 Sequence() const { return fSequence; }
	uint16 Source() const { return fSource; }
	// Its place in the ledger's rows.
	uint64 Serial() const { return fSerial; }
	bool IsSelected() const { return fSelected; }
	// Made on first use.
	const std::string& Shown();
	const StyleRuns& Runs();
	Level LineLevel();

	// Whether what the row shows matches the search; kept for the search's
	// generation, and counted in the ledger's hits.
	bool MatchesSearch(RowSearch& search);
	// The stretches of the row's text that match, as shown bytes [first, end).
	const std::vector<std::pair<uint32, uint32>>& Highlights(RowSearch& search);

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
	// What the row shows, made when it is first drawn.
	struct Prepared {
		std::string shown;
		StyleRuns runs;
		Level level = Level::kNormal;
		uint32 highlightGeneration = 0;
		std::vector<std::pair<uint32, uint32>> highlights;
	};

	TailItem(bigtime_t when, size_t capacity, ItemLedger* ledger, uint64 sequence, uint16 source);
	TailItem(const TailItem&) = delete;
	TailItem& operator=(const TailItem&) = delete;

	char* Inline() { return reinterpret_cast<char*>(this + 1); }
	const char* Inline() const { return reinterpret_cast<const char*>(this + 1); }
	void SetText(const char* text, size_t length, LineKind kind);
	void Prepare();
	void ForgetSearch();
	const RowLook& Look() const;
	// A stretch of the text in one style, as drawn.
	struct DrawnRun {
		const BFont* font;
		rgb_color foreground;
		rgb_color background;
		bool filled;
		bool underline;
		const char* text;
		int32 length;
		float left;
		float width;
	};
	void ForEachRun(BView* owner, const RowLook& look, float left, rgb_color back,
		const std::function<void(const DrawnRun&)>& draw);
	void DrawText(BView* owner, const RowLook& look, BRect bounds, rgb_color back);

	std::unique_ptr<Prepared> fPrepared;
	char* fRest = nullptr;
	size_t fRestLength = 0;
	size_t fLength = 0;
	size_t fInline = 0;
	const size_t fCapacity;
	bigtime_t fWhen;
	uint64 fSequence;
	uint64 fSerial = 0;
	ItemLedger* fLedger;
	uint32 fSearchGeneration = 0;
	uint16 fSource;
	LineKind fKind = LineKind::kWhole;
	bool fSearchHit = false;
	bool fSelected = false;
};

}  // namespace tail

#endif
