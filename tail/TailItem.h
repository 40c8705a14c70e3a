// One line of the stream as a row: its arrival time and its text, tinted when
// the line reports an error or a warning. The whole line is kept for copying;
// what the row shows is made the first time it is drawn, so lines that are
// never seen cost no more than their bytes.
#ifndef QB_TAIL_TAIL_ITEM_H
#define QB_TAIL_TAIL_ITEM_H

#include "LineText.h"

#include <Rect.h>
#include <SupportDefs.h>

#include <string>

class BView;

namespace tail {

class TailItem;

// Which item is selected: the items report it, the list view reads it.
struct SelectedItem {
	const TailItem* item = nullptr;
};

class TailItem {
public:
	// when: microseconds since 1970.
	TailItem(bigtime_t when, std::string&& text, SelectedItem* selection);
	~TailItem();

	const std::string& Text() const { return fText; }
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
	TailItem(const TailItem&) = delete;
	TailItem& operator=(const TailItem&) = delete;

	void Prepare();

	std::string fText;
	std::string fShown;
	bigtime_t fWhen;
	SelectedItem* fSelection;
	Level fLevel = Level::kNormal;
	bool fPrepared = false;
	bool fSelected = false;
};

}  // namespace tail

#endif
