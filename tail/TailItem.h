// SPDX-License-Identifier: MIT
// One line of the stream as a row: its arrival time and its text, tinted when
// the line reports an error or a warning. The whole line is kept for copying,
// in the item's own allocation; what the row shows is made the first time it
// is drawn, so lines that are never seen cost one allocation and their bytes.
#ifndef QB_TAIL_TAIL_ITEM_H
#define QB_TAIL_TAIL_ITEM_H

#include "LineText.h"

#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <string_view>

class BView;

namespace tail {

class TailItem;

// Which item is selected: the items report it, the list view reads it.
struct SelectedItem {
	const TailItem* item = nullptr;
};

class TailItem {
public:
	// when: microseconds since 1970. NULL when memory runs out.
	static TailItem* Create(bigtime_t when, const char* text, size_t length,
		SelectedItem* selection);
	~TailItem();
	// The list view deletes its items; the text goes with the item.
	static void operator delete(void* item) { ::operator delete(item); }

	std::string_view Text() const
	{
		return std::string_view(reinterpret_cast<const char*>(this + 1), fLength);
	}
	bigtime_t When() const { return fWhen; }
	bool IsSelected() const { return fSelected; }
	// Made on first use.
	const std::string& Shown();
	Level LineLevel();

	void Select();
	void Deselect();
	void DrawItem(BView* owner, BRect bounds, BRect* pBoundingBox, int32 boxcount, bool complete);

	// "hh:mm:ss.mmm" in local time, into at least 16 bytes.
	static void FormatTime(bigtime_t when, char* out);

private:
	TailItem(bigtime_t when, size_t length, SelectedItem* selection);
	TailItem(const TailItem&) = delete;
	TailItem& operator=(const TailItem&) = delete;

	void Prepare();

	std::string fShown;
	size_t fLength;
	bigtime_t fWhen;
	SelectedItem* fSelection;
	Level fLevel = Level::kNormal;
	bool fPrepared = false;
	bool fSelected = false;
};

}  // namespace tail

#endif
