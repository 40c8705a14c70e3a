// SPDX-License-Identifier: MIT
// The viewer's window: a bar with the "Pause" check box, the filter field and
// its "invert" box (and the search field while it is open) above the list
// of lines. Once per display frame it enters the lines its sources read
// since the last frame, merged in the order they came, as one batch, unless
// the list is held: paused, scrolled away from its top, or on a match the
// search stepped to; then they wait, and the title says how many. Frames run
// only while lines come or are held: quiet sources cost the window no
// wake-ups. The window never waits on a reader or on a filter: it takes a
// source's lock only to copy what it takes, and a change of the filter is
// judged by the readers and the refiller, on their own threads.
#ifndef QB_TAIL_TAIL_WINDOW_H
#define QB_TAIL_TAIL_WINDOW_H

#include "Clock.h"
#include "LiveFilter.h"
#include "Refiller.h"
#include "RowLook.h"
#include "SourceLines.h"
#include "TailListView.h"

#include <CheckBox.h>
#include <MessageRunner.h>
#include <TextControl.h>
#include <Window.h>

#include <memory>
#include <string>
#include <vector>

class BScrollView;

namespace tail {

// Posted to the window once per display frame.
const uint32 kFrame = 'tfrm';
const uint32 kPauseBox = 'pbox';
// Posted by a reader when lines come to a window whose frames had stopped.
const uint32 kLinesReady = 'tlin';
// The title's last word on a source gone quiet.
const uint32 kTitleTick = 'ttit';
// The filter field or its "invert" box changed.
const uint32 kFilterChanged = 'tfil';
// The search field changed.
const uint32 kSearchChanged = 'tsch';
// The search counts on through the rows.
const uint32 kSearchWalk = 'tswk';

// Frames, and so batches, come at most this often.
const bigtime_t kFrameInterval = 16667;
// The title changes at most this often.
const bigtime_t kTitleInterval = 250000;

struct ViewerSettings {
	// As given: "-" is standard input.
	std::vector<std::string> sources;
	// Only lines matching --grep enter: the title counts the others.
	bool filtering = false;
	int32 capacity = 10000;
	// Quit once every input has ended and every line is shown.
	bool once = false;
	// Tests post kFrame themselves instead.
	bool runFrames = true;
	// When the program started, on the steady clock: the summary's zero.
	bigtime_t started = 0;
	bool colours = true;
	// Empty: the fixed-width font.
	std::string fontFamily;
	float textSize = 11;
};

struct ViewerCounts {
	uint64 read = 0;
	uint64 filtered = 0;
	// Entered into the list.
	uint64 shown = 0;
	// Passed over unseen: pushed out of a held or overfull batch.
	uint64 skipped = 0;
	uint64 batches = 0;
	// The viewer's own lines: the file was replaced, the input ended...
	uint64 notices = 0;
	// Lists made anew for a change of the filter.
	uint64 refills = 0;
};

class TailWindow : public BWindow {
public:
	// One of sources for each of settings.sources; the window reads them
	// and judges by live, which it sets as the filter field says.
	TailWindow(const ViewerSettings& settings, const std::vector<SourceLines*>& sources,
		LiveFilter& live, const Clock& clock);
	virtual ~TailWindow();

	// Ctrl+Q and Ctrl+W, Ctrl+F, Ctrl+L, F3 and the search field's Enter and
	// Escape, wherever the focus is.
	virtual void DispatchMessage(BMessage* message, BHandler* target);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// Call with the window locked.
	TailListView* List() const { return fList; }
	BCheckBox* PauseBox() const { return fPauseBox; }
	BTextControl* FilterField() const { return fFilterField; }
	BCheckBox* InvertBox() const { return fInvertBox; }
	BTextControl* SearchField() const { return fSearchField; }
	// What the search says: "k of n", "n found", "not found", "invalid".
	std::string SearchStatus() const { return fSearchStatusText; }
	bool FilterIsValid() const { return fFilterValid; }
	// The filter's generation the list shows all the kept lines by.
	uint64 ShownGeneration() const { return fShownGeneration; }
	const RowLook& Look() const { return fLook; }
	ViewerCounts Counts() const { return fCounts; }
	bool IsHeld() const;
	void SetPaused(bool paused);

	struct SourceFigures {
		std::string name;
		uint64 read = 0;
		SourceLines::SourceState state = SourceLines::SourceState::kReading;
	};
	struct TitleFigures {
		std::vector<SourceFigures> sources;
		uint64 read = 0;
		uint64 rate = 0;
		bool filtering = false;
		uint64 filtered = 0;
		bool held = false;
		uint64 waiting = 0;
		uint64 dropped = 0;
	};
	// One source: "source - N lines, R/s", then ", F filtered out" with a
	// filter, ", paused, K waiting" while held (and ", D dropped" once lines
	// were pushed out meanwhile), ", waiting for the file" or ", ended".
	// Several: "a.log (N), b.log (M, ended) - N+M lines, R/s" and the rest.
	static std::string FormatTitle(const TitleFigures& figures);

private:
	struct Source {
		SourceLines* lines;
		std::string name;
		SourceLines::Taken taken;
		SourceLines::SourceState shownState = SourceLines::SourceState::kReading;
		// The row of the line that has not ended yet.
		TailItem* provisional = nullptr;
	};

	void MakeList(std::unique_ptr<ItemLedger> ledger);
	bool HandleKey(BMessage* message);
	void OnFrame();
	bool TakeLines();
	void EnterBatch();
	bool ProvisionalAlive(const Source& source) const;
	void GiveMemoryBack();
	void UpdateTitle(bigtime_t now, bool force = false);
	void FinishIfDone();
	void StartFrames();
	// Once nothing comes and nothing is held.
	void StopFramesIfIdle(bool tookLines);
	void ScheduleTitleTick();
	// The Pause box shows whether the list is held by a pause or a search.
	void HoldChanged();
	bool WithPartialLines() const;

	void ApplyFilter();
	void MarkField(BTextControl* field, bool valid);
	void InstallRefill();

	void OpenSearch();
	void CloseSearch();
	void ApplySearch();
	void StartSearchWalk();
	void WalkSearch();
	// older: towards the bottom; wraps around at either end.
	void Step(bool older);
	void ShowSearchStatus();
	void Rejudge(TailItem* item);

	ViewerSettings fSettings;
	std::vector<Source> fSources;
	LiveFilter& fLive;
	const Clock& fClock;
	RowLook fLook;
	LineBatch fBatch;
	BView* fTop = nullptr;
	BScrollView* fScroller = nullptr;
	TailListView* fList = nullptr;
	BCheckBox* fPauseBox = nullptr;
	BTextControl* fFilterField = nullptr;
	BCheckBox* fInvertBox = nullptr;
	BTextControl* fSearchField = nullptr;
	BView* fSearchStatus = nullptr;
	std::unique_ptr<Refiller> fRefiller;
	BMessageRunner* fFrames = nullptr;
	BMessageRunner* fTitleTick = nullptr;
	size_t fFreedSinceTrim = 0;
	uint64 fRateShown = 0;
	ViewerCounts fCounts;
	bool fPaused = false;
	bool fFinished = false;
	bigtime_t fLastBatch;
	bigtime_t fLastTitle;
	uint64 fReadAtLastTitle = 0;
	std::string fTitle;

	// The filter in force: its text and whether it is inverted.
	std::string fFilterText;
	bool fFilterInverted = false;
	bool fFilterValid = true;
	uint64 fShownGeneration = 0;

	RowSearch fSearch;
	bool fSearchOpen = false;
	// A step to a match holds the list, as a pause does.
	bool fSearchHold = false;
	bool fWalkPosted = false;
	bool fWalkDone = true;
	// Rows from fWalkTop up entered after the walk began; below fWalkNext
	// the walk has still to go.
	uint64 fWalkTop = 0;
	uint64 fWalkNext = 0;
	// A step asked for before the walk was done: 1 older, -1 newer.
	int fPendingStep = 0;
	// The rank, from the newest, of the match stepped to; 0 for none.
	uint64 fRank = 0;
	std::string fSearchStatusText;
};

}  // namespace tail

#endif
