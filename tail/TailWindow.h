// SPDX-License-Identifier: MIT
// The viewer's window: a "Pause" check box above the list of lines. Once per
// display frame it enters the lines read since the last frame as one batch,
// unless the list is paused or scrolled away from its top; then they wait,
// and the title says how many. Frames run only while lines come or are held:
// a quiet source costs the window no wake-ups. The window never waits on the
// reader: it takes the pending lines' lock only to swap their ring.
#ifndef QB_TAIL_TAIL_WINDOW_H
#define QB_TAIL_TAIL_WINDOW_H

#include "Clock.h"
#include "PendingLines.h"
#include "TailListView.h"

#include <CheckBox.h>
#include <MessageRunner.h>
#include <Window.h>

#include <string>

namespace tail {

// Posted to the window once per display frame.
const uint32 kFrame = 'tfrm';
const uint32 kPauseBox = 'pbox';
// Posted by the reader when lines come to a window whose frames had stopped.
const uint32 kLinesReady = 'tlin';
// The title's last word on a source gone quiet.
const uint32 kTitleTick = 'ttit';

// Frames, and so batches, come at most this often.
const bigtime_t kFrameInterval = 16667;
// The title changes at most this often.
const bigtime_t kTitleInterval = 250000;

struct ViewerSettings {
	std::string source;
	// Only lines matching --grep enter: the title counts the others.
	bool filtering = false;
	int32 capacity = 10000;
	// Quit once the input has ended and every line is shown.
	bool once = false;
	// Tests post kFrame themselves instead.
	bool runFrames = true;
	// When the program started, on the steady clock: the summary's zero.
	bigtime_t started = 0;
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
};

class TailWindow : public BWindow {
public:
	TailWindow(const ViewerSettings& settings, PendingLines& pending, const Clock& clock);
	virtual ~TailWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// Call with the window locked.
	TailListView* List() const { return fList; }
	BCheckBox* PauseBox() const { return fPauseBox; }
	ViewerCounts Counts() const { return fCounts; }
	bool IsHeld() const;
	void SetPaused(bool paused);

	struct TitleFigures {
		uint64 read = 0;
		uint64 rate = 0;
		bool filtering = false;
		uint64 filtered = 0;
		bool held = false;
		uint64 waiting = 0;
		uint64 dropped = 0;
		PendingLines::SourceState state = PendingLines::SourceState::kReading;
	};
	// "source - N lines, R/s", then ", F filtered out" with a filter,
	// ", paused, K waiting" while held (and ", D dropped" once lines were
	// pushed out meanwhile), ", waiting for the file" or ", ended".
	static std::string FormatTitle(const std::string& source, const TitleFigures& figures);

private:
	void OnFrame();
	void EnterBatch();
	void GiveMemoryBack();
	void UpdateTitle(bigtime_t now, bool force = false);
	void FinishIfDone();
	void StartFrames();
	// Once nothing comes and nothing is held.
	void StopFramesIfIdle(bool tookLines);
	void ScheduleTitleTick();

	ViewerSettings fSettings;
	PendingLines& fPending;
	const Clock& fClock;
	Batch fBatch;
	TailListView* fList = nullptr;
	BCheckBox* fPauseBox = nullptr;
	BMessageRunner* fFrames = nullptr;
	BMessageRunner* fTitleTick = nullptr;
	// The row of the line that has not ended yet, and how far down it is.
	TailItem* fProvisional = nullptr;
	int32 fProvisionalRow = 0;
	size_t fFreedSinceTrim = 0;
	PendingLines::SourceState fShownState = PendingLines::SourceState::kReading;
	uint64 fRateShown = 0;
	ViewerCounts fCounts;
	bool fPaused = false;
	bool fFinished = false;
	bigtime_t fLastBatch;
	bigtime_t fLastTitle;
	uint64 fReadAtLastTitle = 0;
	std::string fTitle;
};

}  // namespace tail

#endif
