// SPDX-License-Identifier: MIT
#include "TailWindow.h"

#include <AppDefs.h>
#include <Application.h>
#include <Messenger.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <inttypes.h>
#include <stdio.h>

namespace tail {

namespace {

const BRect kFrameRect(80, 80, 980, 620);
const float kBarHeight = 28;
// A runner may deliver a tick late and the next on time: so close together
// they are still separate frames, closer still they are one.
const bigtime_t kFrameSlack = 4000;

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
		BMessage frame(kFrame);
		fFrames = new BMessageRunner(BMessenger(this, NULL, NULL), &frame, kFrameInterval, -1);
	}
}

TailWindow::~TailWindow()
{
	delete fFrames;
}

void TailWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kFrame:
			OnFrame();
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
}

void TailWindow::OnFrame()
{
	const bigtime_t now = fClock.Steady();
	if (!IsHeld() && now - fLastBatch >= kFrameInterval - kFrameSlack) {
		fPending.Take(fBatch);
		if (fBatch.Count() > 0 || fBatch.Dropped() > 0) {
			EnterBatch();
			fLastBatch = now;
		}
	}
	UpdateTitle(now);
	FinishIfDone();
}

// Items are made only for the lines the list keeps: the ring of waiting lines
// never holds more than the list's capacity.
void TailWindow::EnterBatch()
{
	fCounts.skipped += fBatch.Dropped();
	const size_t count = fBatch.Count();
	if (count > 0) {
		fList->DisableForAdd(true);
		for (size_t i = 0; i < count; i++) {
			// Copied, so the ring's buffers serve the reader again.
			const Line& line = fBatch.At(i);
			fList->AddItem(TailItem::Create(line.when, line.text.data(), line.text.size(),
				fList->Selection()));
		}
		fList->DisableForAdd(false);
		fCounts.shown += count;
		fCounts.batches++;
	}
	fBatch.Clear();
}

void TailWindow::UpdateTitle(bigtime_t now)
{
	fCounts.read = fPending.Read();
	fCounts.filtered = fPending.FilteredOut();
	const bigtime_t elapsed = now - fLastTitle;
	if (elapsed < kTitleInterval)
		return;
	TitleFigures figures;
	figures.read = fCounts.read;
	figures.rate = (fCounts.read - fReadAtLastTitle) * 1000000 / uint64(elapsed);
	figures.filtering = fSettings.filtering;
	figures.filtered = fCounts.filtered;
	figures.held = IsHeld();
	figures.waiting = figures.held ? fPending.Waiting() : 0;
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
	if (!fSettings.once || fFinished || !fPending.Ended() || fPending.Waiting() > 0)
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
	}
	return title;
}

}  // namespace tail
