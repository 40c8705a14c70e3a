// SPDX-License-Identifier: MIT
#include "TailWindow.h"

#include <AppDefs.h>
#include <Application.h>
#include <Messenger.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <inttypes.h>
#include <malloc.h>
#include <stdio.h>

namespace tail {

namespace {

const BRect kFrameRect(80, 80, 980, 620);
const float kBarHeight = 28;
// A runner may deliver a tick late and the next on time: so close together
// they are still separate frames, closer still they are one.
const bigtime_t kFrameSlack = 4000;
// Memory given back by lines that left, past which it goes back to the system.
const size_t kTrimBytes = 16 << 20;

}  // namespace

TailWindow::TailWindow(const ViewerSettings& settings, PendingLines& pending, const Clock& clock)
	:
	BWindow(kFrameRect, "", B_DOCUMENT_WINDOW, B_ASYNCHRONOUS_CONTROLS, 0),
	fSettings(settings),
	fPending(pending),
	fClock(clock),
	fBatch(size_t(settings.capacity)),
	fLastBatch(clock.Steady() - kFrameInterval),
	fLastTitle(clock.Steady())
{
	BRect bounds = Bounds();
	BView* top = new BView(bounds, "top", B_FOLLOW_ALL_SIDES, 0);
	top->SetViewColor(216, 216, 216, 255);
	AddChild(top);

	fPauseBox = new BCheckBox(BRect(8, 5, 100, 24), "pause", "Pause", new BMessage(kPauseBox),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	fPauseBox->ResizeToPreferred();
	top->AddChild(fPauseBox);
	fPauseBox->SetTarget(this);

	BRect listFrame(1, kBarHeight + 1, bounds.right - 1 - B_V_SCROLL_BAR_WIDTH,
		bounds.bottom - 1 - B_H_SCROLL_BAR_HEIGHT);
	fList = new TailListView(listFrame, settings.capacity);
	BScrollView* scroller = new BScrollView("scroll", fList, B_FOLLOW_ALL_SIDES, 0, true, true,
		B_FANCY_BORDER);
	top->AddChild(scroller);
	// Room to read the long lines sideways.
	if (BScrollBar* sideways = scroller->ScrollBar(B_HORIZONTAL)) {
		sideways->SetRange(0, 8 * float(kShownBytes));
		sideways->SetSteps(40, 400);
	}
	fList->MakeFocus(true);

	TitleFigures start;
	start.filtering = fSettings.filtering;
	fTitle = FormatTitle(fSettings.source, start);
	SetTitle(fTitle.c_str());

	if (fSettings.runFrames) {
		// The reader wakes the window when lines come to it idle; the first
		// frame looks at once.
		BMessenger self(this, NULL, NULL);
		fPending.SetWake([self]() { self.SendMessage(kLinesReady); });
		PostMessage(kLinesReady);
	}
}

TailWindow::~TailWindow()
{
	delete fFrames;
	delete fTitleTick;
}

void TailWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kFrame:
			OnFrame();
			break;
		case kLinesReady:
			if (fFrames == NULL) {
				StartFrames();
				OnFrame();
			}
			break;
		case kTitleTick:
			delete fTitleTick;
			fTitleTick = NULL;
			UpdateTitle(fClock.Steady(), true);
			// Until the rate shown has fallen to nothing.
			if (fFrames == NULL && fRateShown > 0)
				ScheduleTitleTick();
			break;
		case kPauseBox:
			SetPaused(fPauseBox->Value() != 0);
			break;
		case kTogglePause:
			SetPaused(!fPaused);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool TailWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

bool TailWindow::IsHeld() const
{
	return fPaused || fList->ScrolledAway();
}

void TailWindow::SetPaused(bool paused)
{
	fPaused = paused;
	if (fPauseBox->Value() != (paused ? 1 : 0))
		fPauseBox->SetValue(paused ? 1 : 0);
	// Held lines are counted in the title, released ones entered: frames again.
	if (fSettings.runFrames && fFrames == NULL)
		StartFrames();
}

void TailWindow::StartFrames()
{
	delete fTitleTick;
	fTitleTick = NULL;
	BMessage frame(kFrame);
	fFrames = new BMessageRunner(BMessenger(this, NULL, NULL), &frame, kFrameInterval, -1);
}

void TailWindow::ScheduleTitleTick()
{
	BMessage tick(kTitleTick);
	fTitleTick = new BMessageRunner(BMessenger(this, NULL, NULL), &tick, kTitleInterval, 1);
}

void TailWindow::StopFramesIfIdle(bool tookLines)
{
	if (fFrames == NULL || tookLines || IsHeld() || fFinished)
		return;
	delete fFrames;
	fFrames = NULL;
	// Lines that came meanwhile, a change of state: frames go on.
	if (fPending.ArmWake() || fPending.State() != fShownState
		|| (fSettings.once && fPending.Ended())) {
		StartFrames();
		return;
	}
	ScheduleTitleTick();
}

void TailWindow::OnFrame()
{
	const bigtime_t now = fClock.Steady();
	bool tookLines = false;
	if (!IsHeld() && now - fLastBatch >= kFrameInterval - kFrameSlack) {
		fPending.Take(fBatch);
		tookLines = fBatch.lines.Count() > 0 || fBatch.lines.Dropped() > 0
			|| fBatch.hasCompletion || fBatch.hasPartial;
		if (tookLines) {
			EnterBatch();
			fLastBatch = now;
		}
	}
	UpdateTitle(now);
	FinishIfDone();
	StopFramesIfIdle(tookLines);
}

// Items are made only for the lines the list keeps: the ring of waiting lines
// never holds more than the list's capacity.
void TailWindow::EnterBatch()
{
	ItemLedger* ledger = fList->Ledger();
	bool redraw = false;
	if (fBatch.hasCompletion && fProvisional != nullptr) {
		const Line& line = fBatch.completion;
		fProvisional->Replace(line.when, line.text.data(), line.text.size(), line.kind);
		fProvisional = nullptr;
		fCounts.shown++;
		redraw = true;
	}
	const bool newPartial = fBatch.hasPartial && fProvisional == nullptr;
	if (fBatch.hasPartial && fProvisional != nullptr) {
		const Line& line = fBatch.partial;
		fProvisional->Replace(line.when, line.text.data(), line.text.size(), line.kind);
		redraw = true;
	}

	fCounts.skipped += fBatch.lines.Dropped();
	const size_t count = fBatch.lines.Count();
	if (count > 0 || newPartial) {
		fList->DisableForAdd(true);
		for (size_t i = 0; i < count; i++) {
			// Copied, so the ring's buffers serve the reader again.
			const Line& line = fBatch.lines.At(i);
			fList->AddItem(TailItem::Create(line.when, line.text.data(), line.text.size(),
				line.kind, ledger));
			if (line.kind == LineKind::kNotice)
				fCounts.notices++;
			else
				fCounts.shown++;
		}
		TailItem* provisional = NULL;
		if (newPartial) {
			const Line& line = fBatch.partial;
			provisional = TailItem::Create(line.when, line.text.data(), line.text.size(),
				line.kind, ledger, true);
			fList->AddItem(provisional);
		}
		fList->DisableForAdd(false);
		// Notices may come above a line that has not ended; enough of them
		// push it out of the list.
		fProvisionalRow += int32(count);
		if (fProvisional != nullptr && fProvisionalRow >= fSettings.capacity)
			fProvisional = nullptr;
		if (provisional != NULL) {
			fProvisional = provisional;
			fProvisionalRow = 0;
		}
		fCounts.batches++;
	}
	if (redraw)
		fList->Invalidate();
	GiveMemoryBack();
}

void TailWindow::GiveMemoryBack()
{
	fFreedSinceTrim += fBatch.lines.Clear();
	for (Line* line : {&fBatch.completion, &fBatch.partial}) {
		fFreedSinceTrim += line->text.capacity();
		std::string().swap(line->text);
	}
	ItemLedger* ledger = fList->Ledger();
	fFreedSinceTrim += ledger->freedBytes;
	ledger->freedBytes = 0;
	// Long lines leave holes in the heap that short ones never fill.
	if (fFreedSinceTrim >= kTrimBytes) {
		malloc_trim(0);
		fFreedSinceTrim = 0;
	}
}

void TailWindow::UpdateTitle(bigtime_t now, bool force)
{
	fCounts.read = fPending.Read();
	fCounts.filtered = fPending.FilteredOut();
	const PendingLines::SourceState state = fPending.State();
	const bigtime_t elapsed = now - fLastTitle;
	if (elapsed < kTitleInterval && state == fShownState && !force)
		return;
	TitleFigures figures;
	figures.read = fCounts.read;
	figures.rate = elapsed > 0 ? (fCounts.read - fReadAtLastTitle) * 1000000 / uint64(elapsed) : 0;
	figures.filtering = fSettings.filtering;
	figures.filtered = fCounts.filtered;
	figures.held = IsHeld();
	if (figures.held) {
		const PendingLines::Held held = fPending.Waiting();
		figures.waiting = held.waiting;
		figures.dropped = held.dropped;
	}
	figures.state = state;
	fShownState = state;
	fRateShown = figures.rate;
	std::string title = FormatTitle(fSettings.source, figures);
	fLastTitle = now;
	fReadAtLastTitle = fCounts.read;
	if (title != fTitle) {
		fTitle = title;
		SetTitle(fTitle.c_str());
	}
}

void TailWindow::FinishIfDone()
{
	if (!fSettings.once || fFinished || !fPending.Ended() || fPending.HasNews())
		return;
	fFinished = true;
	fCounts.read = fPending.Read();
	const double seconds = double(fClock.Steady() - fSettings.started) / 1e6;
	fprintf(stderr, "quellbrook-tail: %" PRIu64 " lines read, %" PRIu64 " shown, %.3f s\n",
		fCounts.read, fCounts.shown, seconds);
	be_app->PostMessage(B_QUIT_REQUESTED);
}

std::string TailWindow::FormatTitle(const std::string& source, const TitleFigures& figures)
{
	char counts[128];
	snprintf(counts, sizeof(counts), " - %" PRIu64 " lines, %" PRIu64 "/s", figures.read,
		figures.rate);
	std::string title = source + counts;
	if (figures.filtering) {
		snprintf(counts, sizeof(counts), ", %" PRIu64 " filtered out", figures.filtered);
		title += counts;
	}
	if (figures.held) {
		snprintf(counts, sizeof(counts), ", paused, %" PRIu64 " waiting", figures.waiting);
		title += counts;
		if (figures.dropped > 0) {
			snprintf(counts, sizeof(counts), ", %" PRIu64 " dropped", figures.dropped);
			title += counts;
		}
	}
	if (figures.state == PendingLines::SourceState::kWaitingForFile)
		title += ", waiting for the file";
	else if (figures.state == PendingLines::SourceState::kEnded)
		title += ", ended";
	return title;
}

}  // namespace tail
