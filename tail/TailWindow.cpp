// SPDX-License-Identifier: MIT
#include "TailWindow.h"

#include <AppDefs.h>
#include <Application.h>
#include <Clipboard.h>
#include <Messenger.h>
#include <OS.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <ctype.h>
#include <math.h>
#include <inttypes.h>
#include <malloc.h>
#include <stdio.h>

#include <algorithm>

namespace tail {

namespace {

// Drives the viewer's window by messages: a repeating frame takes lines from the sources into a
// batch, makes rows of them and refreshes the title. Frames stop when nothing comes and start
// again on a source's wake, a hold or a new list. A changed filter goes to the live filter and the
// refiller, whose finished list replaces the shown one if its generation is still current. A
// search is counted in short slices posted between other messages, and a step to a match waits
// until that count is complete. Readers and the refiller reach the window by messenger, so rows on
// show change in its own thread.
const BRect kFrameRect(80, 80, 980, 620);
const float kBarHeight = 28;
// A runner may deliver a tick late and the next on time: so close together
// they are still separate frames, closer still they are one.
const bigtime_t kFrameSlack = 4000;
// Memory given back by lines that left, past which it goes back to the system.
const size_t kTrimBytes = 16 << 20;
// What one slice of the search's count may take of the window's time.
const bigtime_t kSearchSlice = 4000;

const rgb_color kBarColour = {216, 216, 216, 255};
const rgb_color kFieldColour = {255, 255, 255, 255};
const rgb_color kInvalidColour = {255, 205, 205, 255};
const rgb_color kValidText = {0, 0, 0, 255};
const rgb_color kInvalidText = {160, 0, 0, 255};

// A shortcut's letter: Control with a letter arrives as its control character.
char ShortcutLetter(unsigned char byte)
{
	// Ctrl+F arrives as byte 6 and gives 'a' + 6 - 1, which is 'f'. With Command the letter itself
	// arrives and is lowered; the unsigned parameter keeps tolower within the range it accepts.
	if (byte >= 1 && byte <= 26)
		return char('a' + byte - 1);
	return char(tolower(byte));
}

// Selecting a row makes its line the primary selection, as selecting text does.
void OfferAsPrimarySelection(const TailItem& item)
{
	// Made on the first selection and reused after that. Without the lock the selection simply
	// isn't offered. The old contents are cleared first, so no other format of an earlier
	// selection stays beside the new text.
	static BClipboard primary("primary");
	if (!primary.Lock())
		return;
	primary.Clear();
	const std::string text = item.Text();
	if (BMessage* data = primary.Data()) {
		data->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()));
		primary.Commit();
	}
	primary.Unlock();
}

// A line of text on the bar: what the search found.
class StatusText : public BView {
public:
	StatusText(BRect frame)
		: BView(frame, "search status", B_FOLLOW_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(kBarColour);
	}

	void SetText(const std::string& text)
	{
		// The count sets its text after each slice, so an unchanged text costs no redraw.
		if (text == fText)
			return;
		fText = text;
		Invalidate();
	}

	void Draw(BRect) override
	{
		font_height height;
		GetFontHeight(&height);
		SetHighColor(0, 0, 0);
		SetLowColor(ViewColor());
		// Height() is one less than the rows of pixels, hence the + 1. With 21 rows, an ascent of
		// 10 and a descent of 3 the baseline is (21 + 10 - 3) / 2 = 14, which leaves 4 rows free
		// above and below.
		const float baseline = (Bounds().Height() + 1 + height.ascent - height.descent) / 2;
		DrawString(fText.c_str(), BPoint(2, float(int(baseline))));
	}

private:
	std::string fText;
};

}  // namespace

// The last batch is set one interval back, so that the first frame passes the spacing test in
// OnFrame and takes lines at once.
TailWindow::TailWindow(const ViewerSettings& settings, const std::vector<SourceLines*>& sources,
	LiveFilter& live, const Clock& clock)
	:
	BWindow(kFrameRect, "", B_DOCUMENT_WINDOW, B_ASYNCHRONOUS_CONTROLS, 0),
	fSettings(settings),
	fLive(live),
	fClock(clock),
	fLastBatch(clock.Steady() - kFrameInterval),
	fLastTitle(clock.Steady())
{
	// The look must be complete before MakeList runs: the list takes its row height from this
	// font, and its ledger keeps a pointer to fLook.
	fLook.SetFont(settings.fontFamily, settings.textSize);
	fLook.SetSources(settings.sources);
	fLook.colours = settings.colours;
	for (size_t i = 0; i < sources.size(); i++) {
		Source source;
		source.lines = sources[i];
		const std::string& given = i < settings.sources.size() ? settings.sources[i] : "-";
		// A lone source goes by the name it was given, with "-" spelled out; several go by the
		// names the look has for them.
		source.name = sources.size() == 1 ? (given == "-" ? "standard input" : given)
			: fLook.SourceName(i);
		fSources.push_back(std::move(source));
	}

	BRect bounds = Bounds();
	fTop = new BView(bounds, "top", B_FOLLOW_ALL_SIDES, 0);
	fTop->SetViewColor(kBarColour);
	AddChild(fTop);

	fPauseBox = new BCheckBox(BRect(8, 5, 100, 24), "pause", "Pause", new BMessage(kPauseBox),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	fPauseBox->ResizeToPreferred();
	fTop->AddChild(fPauseBox);
	fPauseBox->SetTarget(this);

	const float fieldLeft = fPauseBox->Frame().right + 16;
	fFilterField = new BTextControl(BRect(fieldLeft, 4, fieldLeft + 300, 24), "filter", "Filter:",
		"", NULL);
	fFilterField->SetModificationMessage(new BMessage(kFilterChanged));
	float width;
	float height;
	fFilterField->GetPreferredSize(&width, &height);
	// Just the height is taken from the preferred size; the width stays 300. Rounding the position
	// down keeps the field on whole pixels.
	fFilterField->ResizeTo(300, height);
	fFilterField->MoveTo(fieldLeft, floorf((kBarHeight - height) / 2));
	fTop->AddChild(fFilterField);
	fFilterField->SetTarget(this);

	// The right edge of 0 is no real width: ResizeToPreferred sets it from the label.
	fInvertBox = new BCheckBox(BRect(fFilterField->Frame().right + 8, 5, 0, 24), "invert",
		"invert", new BMessage(kFilterChanged), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	fInvertBox->ResizeToPreferred();
	fTop->AddChild(fInvertBox);
	fInvertBox->SetTarget(this);

	// The search's views are placed from the right edge and follow it. In the first frame, 900
	// wide, the status starts at 770 and the field runs from 522 to 762.
	const float statusLeft = bounds.right - 130;
	fSearchField = new BTextControl(BRect(statusLeft - 248, 4, statusLeft - 8, 24), "search",
		"Find:", "", NULL, B_FOLLOW_RIGHT | B_FOLLOW_TOP);
	fSearchField->SetModificationMessage(new BMessage(kSearchChanged));
	fSearchField->ResizeTo(240, height);
	fSearchField->MoveTo(statusLeft - 248, floorf((kBarHeight - height) / 2));
	fTop->AddChild(fSearchField);
	fSearchField->SetTarget(this);
	// Hide and Show nest in a view, so each Hide needs one Show. OpenSearch and CloseSearch keep
	// them paired by way of fSearchOpen.
	fSearchField->Hide();
	fSearchStatus = new StatusText(BRect(statusLeft, 4, bounds.right - 4, 24));
	fTop->AddChild(fSearchStatus);
	fSearchStatus->Hide();

	MakeList(nullptr);
	fList->MakeFocus(true);

	TitleFigures start;
	for (const Source& source : fSources)
		start.sources.push_back(SourceFigures{source.name, 0, SourceLines::SourceState::kReading});
	start.filtering = fSettings.filtering;
	fTitle = FormatTitle(start);
	SetTitle(fTitle.c_str());

	fRefiller.reset(new Refiller(sources, size_t(settings.capacity), BMessenger(this, NULL, NULL)));
	if (fSettings.runFrames) {
		// A reader wakes the window when lines come to it idle; the first
		// frame looks at once.
		BMessenger self(this, NULL, NULL);
		// The callback holds its own copy of the messenger and does no more than queue a message,
		// so whichever thread calls it touches neither the list nor the window's fields.
		for (Source& source : fSources)
			source.lines->SetWake([self]() { self.SendMessage(kLinesReady); });
		PostMessage(kLinesReady);
	}
}

TailWindow::~TailWindow()
{
	// The runners go first, so that no more ticks are sent here. The refiller must be gone before
	// the members are destroyed, because the lists it handles point at fLook.
	delete fFrames;
	delete fTitleTick;
	// Its thread may still be making rows or deleting a list.
	fRefiller.reset();
}

// Overwrites fList and fScroller without deleting what they pointed at, so a caller that replaces
// a list must detach and hand on the old one first. A null ledger gives an empty list.
void TailWindow::MakeList(std::unique_ptr<ItemLedger> ledger)
{
	// Measured from the top view as it is now, so a list made after the window was resized fills
	// the new size.
	const BRect bounds = fTop->Bounds();
	const BRect listFrame(1, kBarHeight + 1, bounds.right - 1 - B_V_SCROLL_BAR_WIDTH,
		bounds.bottom - 1 - B_H_SCROLL_BAR_HEIGHT);
	fList = TailListView::Make(listFrame, fSettings.capacity, fLook, std::move(ledger));
	// The callback belongs to the ledger, not to the window, so it is set again for each list.
	fList->Ledger()->onSelect = OfferAsPrimarySelection;
	fScroller = new BScrollView("scroll", fList, B_FOLLOW_ALL_SIDES, 0, true, true,
		B_FANCY_BORDER);
	fTop->AddChild(fScroller);
	// Room to read the long lines sideways.
	if (BScrollBar* sideways = fScroller->ScrollBar(B_HORIZONTAL)) {
		// A fixed range, not measured from the rows, so it stays the same as lines enter and
		// leave.
		sideways->SetRange(0, 8 * float(kShownBytes));
		sideways->SetSteps(40, 400);
	}
}

// Keys are looked at before the focused view gets them, which is why the shortcuts work while
// typing in a field. A key that HandleKey takes goes no further.
void TailWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	if (message->what == B_KEY_DOWN && HandleKey(message))
		return;
	BWindow::DispatchMessage(message, target);
}

bool TailWindow::HandleKey(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL || bytes[0] == '\0')
		return false;
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	int32 key = 0;
	message->FindInt32("key", &key);
	const unsigned char byte = static_cast<unsigned char>(bytes[0]);
	const bool shift = (modifiers & B_SHIFT_KEY) != 0;
	// A single byte is required so that the first byte of a longer UTF-8 character isn't taken for
	// a shortcut.
	if ((modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0 && bytes[1] == '\0') {
		switch (ShortcutLetter(byte)) {
			case 'q':
			case 'w':
				PostMessage(B_QUIT_REQUESTED);
				return true;
			case 'f':
				OpenSearch();
				return true;
			case 'l':
				fFilterField->MakeFocus(true);
				return true;
			case 'c':
				// In a field with nothing of it selected, the selected line (the
				// match stepped to) is what there is to copy.
				for (BTextControl* field : {fSearchField, fFilterField}) {
					int32 start = 0;
					int32 end = 0;
					field->TextView()->GetSelection(&start, &end);
					if (CurrentFocus() == field->TextView() && start == end) {
						fList->CopySelection();
						return true;
					}
				}
				// In the list, or in a field with text selected, the key is passed on, and the
				// focused view does its own copying.
				break;
		}
	}
	// The first F3 just opens the search; later ones step to the next older match, or with Shift
	// to the next newer one.
	if (byte == B_FUNCTION_KEY && key == B_F3_KEY) {
		if (!fSearchOpen)
			OpenSearch();
		else
			Step(!shift);
		return true;
	}
	BView* focus = CurrentFocus();
	// Enter steps just from the search field; elsewhere it goes on to the focused view.
	if (fSearchOpen && focus == fSearchField->TextView() && byte == B_ENTER) {
		Step(!shift);
		return true;
	}
	// An open search is closed first, wherever the focus is. A further Escape in the filter field
	// leaves the field but keeps its filter.
	if (byte == B_ESCAPE) {
		if (fSearchOpen) {
			CloseSearch();
			return true;
		}
		if (focus == fFilterField->TextView()) {
			fList->MakeFocus(true);
			return true;
		}
	}
	return false;
}

void TailWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kFrame:
			OnFrame();
			break;
		case kLinesReady:
			// While frames run, the next one finds the lines anyway, so a wake matters when they
			// are stopped. The first frame is then run directly, without waiting an interval for
			// the runner.
			if (fFrames == NULL) {
				StartFrames();
				OnFrame();
			} else if (fSettings.once) {
				// An input ended: with --once, perhaps the last batch.
				OnFrame();
			}
			break;
		case kTitleTick:
			// The runner fires once, so it is deleted here and a new one made if needed. The
			// pointer is cleared first because ScheduleTitleTick overwrites it. A tick still
			// queued when frames start again updates the title and schedules nothing.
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
			// A hold by the search counts as a pause here, so P after stepping to a match releases
			// the list at once instead of pausing it a second time.
			SetPaused(!(fPaused || fSearchHold));
			break;
		case kFilterChanged:
			ApplyFilter();
			break;
		case kRefillDone:
			InstallRefill();
			break;
		case kOpenSearch:
			OpenSearch();
			break;
		case kSearchChanged:
			ApplySearch();
			break;
		case kSearchWalk:
			// Cleared before the walk, because StartSearchWalk posts nothing while it is set: in
			// the other order the count would stop after its first slice.
			fWalkPosted = false;
			WalkSearch();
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
	// Being scrolled away holds the list too, but the check box doesn't show it: HoldChanged looks
	// at the other two.
	return fPaused || fSearchHold || fList->ScrolledAway();
}

void TailWindow::SetPaused(bool paused)
{
	fPaused = paused;
	// Released, the list follows again, also where a search held it.
	if (!paused)
		fSearchHold = false;
	HoldChanged();
}

void TailWindow::HoldChanged()
{
	const int32 value = fPaused || fSearchHold ? 1 : 0;
	if (fPauseBox->Value() != value)
		fPauseBox->SetValue(value);
	// Held lines are counted in the title, released ones entered: frames again.
	if (fSettings.runFrames && fFrames == NULL)
		StartFrames();
}

void TailWindow::StartFrames()
{
	// Frames keep the title fresh themselves, so the single tick is dropped. Callers make sure
	// fFrames is NULL, since the pointer is overwritten; the count of -1 repeats until the runner
	// is deleted.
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

// Take, ArmWake and HasNews are given this same answer. If they differed, an unfinished line could
// count as news that no frame takes, and frames would go on for nothing.
bool TailWindow::WithPartialLines() const
{
	// A filtered line is judged only once it has ended.
	return !fSettings.filtering && fFilterText.empty();
}

void TailWindow::StopFramesIfIdle(bool tookLines)
{
	// A held list keeps its frames, because its title counts the lines waiting. Once finished, the
	// application is already quitting.
	if (fFrames == NULL || tookLines || IsHeld() || fFinished)
		return;
	delete fFrames;
	fFrames = NULL;
	// Lines that came meanwhile, a change of state: frames go on.
	bool busy = false;
	bool ended = true;
	for (Source& source : fSources) {
		// ArmWake stands first so that it runs for each source. After "busy ||" it would be
		// skipped once one source was busy, leaving the later ones without a wake.
		busy = source.lines->ArmWake(WithPartialLines()) || busy
			|| source.lines->State() != source.shownState;
		ended = ended && source.lines->Ended();
	}
	// With --once, frames go on even when each source has ended, since FinishIfDone is called from
	// OnFrame and may need another look.
	if (busy || (fSettings.once && ended)) {
		StartFrames();
		return;
	}
	// Quiet: what served the frames goes back.
	fFreedSinceTrim += fBatch.Release();
	// The last rate would otherwise stay in the title after the lines stopped.
	ScheduleTitleTick();
}

void TailWindow::OnFrame()
{
	const bigtime_t now = fClock.Steady();
	bool tookLines = false;
	// The last batch of --once need not wait for its frame.
	bool last = fSettings.once;
	for (const Source& source : fSources)
		last = last && source.lines->Ended();
	// A tick 3 ms short of a full interval since the last batch still takes lines; one 5 ms short
	// does not. fLastBatch moves just when lines were taken, so the first line after a quiet spell
	// isn't delayed.
	if (!IsHeld() && (last || now - fLastBatch >= kFrameInterval - kFrameSlack)) {
		tookLines = TakeLines();
		if (tookLines) {
			EnterBatch();
			fLastBatch = now;
		}
	}
	UpdateTitle(now);
	FinishIfDone();
	StopFramesIfIdle(tookLines);
}

// Whole lines go into the batch, while a line that was or is unfinished stays in its source's
// taken. The result is true for skipped lines alone as well, so that EnterBatch gets to count
// them.
bool TailWindow::TakeLines()
{
	fBatch.Clear();
	bool took = false;
	const bool withPartial = WithPartialLines();
	for (size_t i = 0; i < fSources.size(); i++) {
		Source& source = fSources[i];
		source.lines->Take(fBatch, uint16(i), size_t(fSettings.capacity), withPartial,
			&source.taken);
		took = took || source.taken.skipped > 0 || source.taken.hasCompletion
			|| source.taken.hasPartial;
	}
	// Each source's lines are in order; together, in the order they came.
	if (fSources.size() > 1) {
		std::sort(fBatch.Lines().begin(), fBatch.Lines().end(),
			[](const TakenLine& a, const TakenLine& b) { return a.sequence < b.sequence; });
	}
	return took || fBatch.Count() > 0;
}

bool TailWindow::ProvisionalAlive(const Source& source) const
{
	return source.provisional != nullptr
		&& fList->Ledger()->Row(source.provisional->Serial()) == source.provisional;
}

// Items are made only for the lines the list keeps: no more than its
// capacity is taken from a source.
void TailWindow::EnterBatch()
{
	ItemLedger* ledger = fList->Ledger();
	bool redraw = false;
	std::vector<Source*> newPartials;
	for (Source& source : fSources) {
		SourceLines::Taken& taken = source.taken;
		fCounts.skipped += taken.skipped;
		if (!ProvisionalAlive(source))
			source.provisional = nullptr;
		// One take can bring both the end of the unfinished line and the start of the next. The
		// completion comes first and lets go of the row, so the new partial gets a row of its own
		// instead of overwriting the finished line.
		if (taken.hasCompletion && source.provisional != nullptr) {
			const Line& line = taken.completion;
			source.provisional->Replace(line.when, line.text.data(), line.text.size(), line.kind);
			Rejudge(source.provisional);
			source.provisional = nullptr;
			fCounts.shown++;
			redraw = true;
		}
		if (taken.hasPartial && source.provisional != nullptr) {
			const Line& line = taken.partial;
			source.provisional->Replace(line.when, line.text.data(), line.text.size(), line.kind);
			Rejudge(source.provisional);
			redraw = true;
		} else if (taken.hasPartial) {
			newPartials.push_back(&source);
		}
	}

	const std::vector<TakenLine>& lines = fBatch.Lines();
	const size_t capacity = size_t(fSettings.capacity);
	// Each source may bring up to the capacity. Three sources at a capacity of 1000 can give 3000
	// lines: the oldest 2000 are counted as skipped and no items are made for them.
	const size_t first = lines.size() > capacity ? lines.size() - capacity : 0;
	fCounts.skipped += first;
	if (first < lines.size() || !newPartials.empty()) {
		fList->DisableForAdd(true);
		for (size_t i = first; i < lines.size(); i++) {
			// Copied, so the batch's buffer serves the next frame.
			const TakenLine& line = lines[i];
			fList->AddItem(TailItem::Create(line.when, fBatch.TextOf(line), line.length,
				line.kind, ledger, false, line.sequence, line.source));
			if (line.kind == LineKind::kNotice)
				fCounts.notices++;
			else
				fCounts.shown++;
		}
		// Added after the whole lines, so that unfinished lines are the newest rows. They carry
		// sequence 0, which InstallRefill reads as no line to find again.
		for (Source* source : newPartials) {
			const Line& line = source->taken.partial;
			source->provisional = TailItem::Create(line.when, line.text.data(), line.text.size(),
				line.kind, ledger, true, 0, uint16(source - fSources.data()));
			fList->AddItem(source->provisional);
		}
		fList->DisableForAdd(false);
		fCounts.batches++;
		// The walk goes on from where it was and judges just the rows it hasn't reached, so new
		// lines don't restart the count.
		if (fSearchOpen)
			StartSearchWalk();
	}
	// A replaced row changes in place, without an AddItem, so the list has to be told to draw
	// again.
	if (redraw)
		fList->Invalidate();
	GiveMemoryBack();
}

void TailWindow::GiveMemoryBack()
{
	fFreedSinceTrim += fBatch.Clear();
	for (Source& source : fSources) {
		// Swapping with an empty string frees the buffer, where clear() would keep it. This comes
		// after EnterBatch has copied the texts into rows.
		for (Line* line : {&source.taken.completion, &source.taken.partial}) {
			fFreedSinceTrim += line->text.capacity();
			std::string().swap(line->text);
		}
	}
	ItemLedger* ledger = fList->Ledger();
	fFreedSinceTrim += ledger->freedBytes;
	ledger->freedBytes = 0;
	// Long lines leave holes in the heap that short ones never fill.
	if (fFreedSinceTrim >= kTrimBytes) {
		// Hands free heap pages back to the system. It has to go through the heap, so it runs once
		// 16 MB have been given up, not on each frame.
		malloc_trim(0);
		fFreedSinceTrim = 0;
	}
}

void TailWindow::UpdateTitle(bigtime_t now, bool force)
{
	TitleFigures figures;
	bool stateChanged = false;
	for (Source& source : fSources) {
		SourceFigures shown{source.name, source.lines->Read(), source.lines->State()};
		stateChanged = stateChanged || shown.state != source.shownState;
		figures.read += shown.read;
		figures.filtered += source.lines->FilteredOut();
		figures.sources.push_back(shown);
	}
	// The counts are brought up to date on each call, also when the title itself isn't due yet.
	fCounts.read = figures.read;
	fCounts.filtered = figures.filtered;
	const bigtime_t elapsed = now - fLastTitle;
	// A new state or a forced call doesn't wait for the interval.
	if (elapsed < kTitleInterval && !stateChanged && !force)
		return;
	// 500 lines in 250,000 microseconds give 500 * 1,000,000 / 250,000 = 2000 a second. No time
	// passed gives 0 instead of a division by zero.
	figures.rate = elapsed > 0 ? (fCounts.read - fReadAtLastTitle) * 1000000 / uint64(elapsed) : 0;
	figures.filtering = fSettings.filtering;
	figures.held = IsHeld();
	for (Source& source : fSources) {
		source.shownState = source.lines->State();
		if (figures.held) {
			const SourceLines::Held held = source.lines->Waiting();
			figures.waiting += held.waiting;
			figures.dropped += held.dropped;
		}
	}
	fRateShown = figures.rate;
	std::string title = FormatTitle(figures);
	// The time and the count move together: the next rate is the difference of both, and moving
	// one alone would distort it.
	fLastTitle = now;
	fReadAtLastTitle = fCounts.read;
	if (title != fTitle) {
		fTitle = title;
		SetTitle(fTitle.c_str());
	}
}

void TailWindow::FinishIfDone()
{
	if (!fSettings.once || fFinished)
		return;
	uint64 read = 0;
	// Ended isn't enough: lines not yet taken are still news. A held window therefore doesn't quit
	// while lines wait in it.
	for (Source& source : fSources) {
		if (!source.lines->Ended() || source.lines->HasNews(WithPartialLines()))
			return;
		read += source.lines->Read();
	}
	// The quit is just posted, so more frames may come before it is handled; the flag keeps the
	// summary from being printed twice.
	fFinished = true;
	fCounts.read = read;
	const double seconds = double(fClock.Steady() - fSettings.started) / 1e6;
	fprintf(stderr, "quellbrook-tail: %" PRIu64 " lines read, %" PRIu64 " shown, %.3f s\n",
		fCounts.read, fCounts.shown, seconds);
	be_app->PostMessage(B_QUIT_REQUESTED);
}

std::string TailWindow::FormatTitle(const TitleFigures& figures)
{
	auto stateText = [](SourceLines::SourceState state) -> const char* {
		if (state == SourceLines::SourceState::kWaitingForFile)
			return "waiting for the file";
		if (state == SourceLines::SourceState::kEnded)
			return "ended";
		return nullptr;
	};
	// Holds just the numbers, at most 20 digits each. Names are appended as strings, so a long one
	// isn't cut.
	char counts[128];
	std::string title;
	if (figures.sources.size() == 1) {
		title = figures.sources[0].name;
	} else {
		// Two sources give, for example, "a.log (120), b.log (30, ended) - 150 lines, 12/s". A
		// lone source has its state at the very end instead.
		for (const SourceFigures& source : figures.sources) {
			snprintf(counts, sizeof(counts), " (%" PRIu64, source.read);
			title += (title.empty() ? "" : ", ") + source.name + counts;
			if (const char* state = stateText(source.state))
				title += std::string(", ") + state;
			title += ")";
		}
	}
	snprintf(counts, sizeof(counts), " - %" PRIu64 " lines, %" PRIu64 "/s", figures.read,
		figures.rate);
	title += counts;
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
	if (figures.sources.size() == 1) {
		if (const char* state = stateText(figures.sources[0].state))
			title += std::string(", ") + state;
	}
	return title;
}

// #pragma mark - the filter

void TailWindow::MarkField(BTextControl* field, bool valid)
{
	BTextView* text = field->TextView();
	text->SetViewColor(valid ? kFieldColour : kInvalidColour);
	// No font and a mode of 0 leave the font as it is and change the colour alone.
	text->SetFontAndColor(NULL, 0, valid ? &kValidText : &kInvalidText);
	text->Invalidate();
}

void TailWindow::ApplyFilter()
{
	const std::string text = fFilterField->Text();
	// Invert without a text counts as no filter, so ticking it beside an empty field asks for no
	// new list.
	const bool inverted = fInvertBox->Value() != 0 && !text.empty();
	std::shared_ptr<const Regex> regex;
	if (!text.empty()) {
		std::string error;
		regex = Regex::Compile(text, &error);
		// The filter before it stays.
		if (regex == nullptr) {
			fFilterValid = false;
			MarkField(fFilterField, false);
			return;
		}
	}
	fFilterValid = true;
	MarkField(fFilterField, true);
	// Tested after the field is marked, so going back from an invalid text to the one in force
	// restores the colours without a refill.
	if (text == fFilterText && inverted == fFilterInverted)
		return;
	fFilterText = text;
	fFilterInverted = inverted;
	// Set comes before Current, so the refiller is asked for the new filter with its new
	// generation. The old list stays on show until InstallRefill replaces it.
	fLive.Set(regex, inverted);
	fRefiller->Ask(fLive.Current());
}

void TailWindow::InstallRefill()
{
	Refill refill;
	// A filter changed since the request has a later generation, and a list made for the earlier
	// one is not shown.
	if (!fRefiller->TakeDone(&refill) || refill.generation != fLive.Generation())
		return;
	// What must survive is read now: after Dispose the old list may be deleted at any moment by
	// the other thread.
	const TailItem* selected = fList->Ledger()->selected;
	const uint64 selectedSequence = selected != nullptr ? selected->Sequence() : 0;
	const bool focused = fList->IsFocus();
	BScrollBar* sideways = fScroller->ScrollBar(B_HORIZONTAL);
	const float across = sideways != NULL ? sideways->Value() : 0;

	// The old list goes whole, rows and all, on the refiller's thread.
	BScrollView* old = fScroller;
	// Detached from the window first, so that another thread can delete it.
	fTop->RemoveChild(old);
	fRefiller->Dispose(old);
	MakeList(std::move(refill.ledger));
	fList->DisableForAdd(true);
	for (TailItem* item : refill.items)
		fList->AddItem(item);
	// The rows belong to the list view now, which deletes them.
	refill.items.clear();
	fList->DisableForAdd(false);
	if (BScrollBar* bar = fScroller->ScrollBar(B_HORIZONTAL))
		bar->SetValue(across);
	if (focused)
		fList->MakeFocus(true);

	for (size_t i = 0; i < fSources.size(); i++) {
		// Lines the old list took after the refill's last one aren't in the new list; they are
		// made available to be taken again. The provisional row belonged to the old list, so its
		// pointer must go too.
		fSources[i].lines->UntakeAfter(refill.shownUpTo[i]);
		fSources[i].provisional = nullptr;
	}
	fShownGeneration = refill.generation;
	fCounts.refills++;

	// The line selected before stays selected when the filter shows it.
	const ItemLedger* ledger = fList->Ledger();
	if (selectedSequence != 0) {
		auto found = std::lower_bound(ledger->rows.begin(), ledger->rows.end(), selectedSequence,
			[](const TailItem* item, uint64 sequence) {
				return item == nullptr || item->Sequence() < sequence;
			});
		if (found != ledger->rows.end() && *found != nullptr
			&& (*found)->Sequence() == selectedSequence) {
			fList->SelectRow(*found);
		}
	}
	// The match stepped to is counted again in the new list.
	fRank = 0;
	if (fSearchOpen)
		StartSearchWalk();
	if (fSettings.runFrames && fFrames == NULL)
		StartFrames();
}

// #pragma mark - the search

void TailWindow::OpenSearch()
{
	if (!fSearchOpen) {
		fSearchOpen = true;
		fSearchField->Show();
		fSearchStatus->Show();
	}
	fSearchField->MakeFocus(true);
	// Closing keeps the text in the field but drops its expression, so opening again takes up the
	// same search.
	ApplySearch();
}

void TailWindow::CloseSearch()
{
	fSearchOpen = false;
	fSearchField->Hide();
	fSearchStatus->Hide();
	fLook.search = nullptr;
	fSearch.regex = nullptr;
	// A new generation makes the answers and highlights that rows have kept out of date. A walk
	// still queued finds no expression and ends.
	fSearch.generation++;
	fRank = 0;
	fPendingStep = 0;
	MarkField(fSearchField, true);
	// Just the search's own hold is released; a pause the user set stays.
	if (fSearchHold) {
		fSearchHold = false;
		HoldChanged();
	}
	fList->MakeFocus(true);
	fList->Invalidate();
}

void TailWindow::ApplySearch()
{
	const std::string text = fSearchField->Text();
	std::shared_ptr<const Regex> regex;
	if (!text.empty()) {
		std::string error;
		regex = Regex::Compile(text, &error);
		if (regex == nullptr) {
			MarkField(fSearchField, false);
			fSearchStatusText = "invalid";
			static_cast<StatusText*>(fSearchStatus)->SetText(fSearchStatusText);
			return;
		}
	}
	MarkField(fSearchField, true);
	if (fSearch.regex != nullptr && regex != nullptr
		&& fSearch.regex->Expression() == regex->Expression()) {
		return;
	}
	fSearch.regex = regex;
	fSearch.generation++;
	// Rows draw their highlights from the search the look points at; NULL draws them plain.
	fLook.search = regex != nullptr ? &fSearch : nullptr;
	fRank = 0;
	fPendingStep = 0;
	fList->Invalidate();
	StartSearchWalk();
}

void TailWindow::StartSearchWalk()
{
	fWalkDone = false;
	// At most one walk message is queued at a time. fWalkDone is cleared even when one is waiting,
	// so that a step doesn't trust an incomplete count.
	if (!fWalkPosted) {
		fWalkPosted = true;
		PostMessage(kSearchWalk);
	}
}

void TailWindow::Rejudge(TailItem* item)
{
	// Called for its effect, not its answer: a match is counted in the ledger's hits. Replaced
	// rows come here because the walk may have passed them already; NULL stands for a row that has
	// left.
	if (fSearch.regex != nullptr && item != nullptr)
		item->MatchesSearch(fSearch);
}

void TailWindow::WalkSearch()
{
	ItemLedger* ledger = fList->Ledger();
	if (fSearch.regex == nullptr) {
		fWalkDone = true;
		ShowSearchStatus();
		return;
	}
	// A new search, or a new list: the count starts again from the newest row.
	if (ledger->searchGeneration != fSearch.generation) {
		ledger->searchGeneration = fSearch.generation;
		ledger->searchHits = 0;
		// Both marks start at the newest end. With rows 100 to 199 both are 200: fWalkNext goes
		// down from 199 to 100, while fWalkTop goes up through rows that enter meanwhile, such as
		// 200 to 204.
		fWalkTop = ledger->nextSerial;
		fWalkNext = ledger->nextSerial;
	}
	// The clock is read after each row, so a slice judges at least one and the walk always gets
	// on. Posting the rest lets keys and frames in between.
	const bigtime_t deadline = system_time() + kSearchSlice;
	bool inTime = true;
	while (fWalkTop < ledger->nextSerial && inTime) {
		Rejudge(ledger->Row(fWalkTop++));
		inTime = system_time() < deadline;
	}
	while (fWalkNext > ledger->firstSerial && inTime) {
		Rejudge(ledger->Row(--fWalkNext));
		inTime = system_time() < deadline;
	}
	// Old rows may leave during the walk and raise firstSerial past fWalkNext, hence <= and not
	// ==.
	fWalkDone = fWalkTop >= ledger->nextSerial && fWalkNext <= ledger->firstSerial;
	if (!fWalkDone) {
		StartSearchWalk();
		ShowSearchStatus();
		return;
	}
	if (fPendingStep != 0) {
		const bool older = fPendingStep > 0;
		// Cleared before the call, so that the step is carried out once. Step shows the status
		// itself when it has moved.
		fPendingStep = 0;
		Step(older);
		return;
	}
	ShowSearchStatus();
}

void TailWindow::Step(bool older)
{
	if (fSearch.regex == nullptr)
		return;
	if (!fWalkDone) {
		// Just the latest request is kept: several presses during the count make one step.
		fPendingStep = older ? 1 : -1;
		return;
	}
	ItemLedger* ledger = fList->Ledger();
	if (ledger->searchHits == 0) {
		ShowSearchStatus();
		return;
	}
	const uint64 first = ledger->firstSerial;
	const uint64 end = ledger->nextSerial;
	const TailItem* selected = ledger->selected;
	// From the row after the selected one, round to it; with none selected,
	// from the newest row down or the oldest up.
	uint64 from;
	// With rows 100 to 109 and 104 selected, older gives 104 + 110 - 100 - 1 = 113, which the
	// remainder below turns into 103; newer gives 105. From the oldest row, older wraps round to
	// 109.
	if (selected != nullptr && ledger->Row(selected->Serial()) == selected)
		from = older ? selected->Serial() + end - first - 1 : selected->Serial() + 1;
	else
		from = older ? end - 1 : first;
	TailItem* found = nullptr;
	const uint64 rows = end - first;
	for (uint64 step = 0; step < rows && found == nullptr; step++) {
		// Adding rows before subtracting step keeps the unsigned value from going below zero. The
		// selected row comes last, so a lone match is found again.
		const uint64 serial = first
			+ (older ? (from - first + rows - step) % rows : (from - first + step) % rows);
		TailItem* item = ledger->Row(serial);
		if (item != nullptr && item->MatchesSearch(fSearch))
			found = item;
	}
	if (found == nullptr)
		return;
	// The list holds still while the user looks at the match.
	fSearchHold = true;
	HoldChanged();
	fList->SelectRow(found);
	fRank = 1;
	// The rank is one more than the matches newer than this one: with matches at 108, 106 and 103,
	// row 103 is the third. The loop variable stays one above the row looked at, so it can't pass
	// below zero.
	for (uint64 serial = end; serial > found->Serial() + 1; serial--) {
		TailItem* item = ledger->Row(serial - 1);
		if (item != nullptr && item->MatchesSearch(fSearch))
			fRank++;
	}
	ShowSearchStatus();
}

void TailWindow::ShowSearchStatus()
{
	ItemLedger* ledger = fList->Ledger();
	char text[64];
	// Until the walk has begun on this ledger, its hits may belong to an earlier search, so 0 is
	// shown.
	const uint64 hits = ledger->searchGeneration == fSearch.generation ? ledger->searchHits : 0;
	TailItem* selected = ledger->selected != nullptr ? ledger->Row(ledger->selected->Serial())
		: nullptr;
	const bool onMatch = selected != nullptr && fRank > 0 && selected->MatchesSearch(fSearch);
	if (fSearch.regex == nullptr)
		text[0] = '\0';
	else if (!fWalkDone)
		snprintf(text, sizeof(text), "%" PRIu64 "\xe2\x80\xa6", hits);
	else if (hits == 0)
		snprintf(text, sizeof(text), "not found");
	else if (onMatch)
		snprintf(text, sizeof(text), "%" PRIu64 " of %" PRIu64, fRank, hits);
	else
		snprintf(text, sizeof(text), "%" PRIu64 " found", hits);
	fSearchStatusText = text;
	static_cast<StatusText*>(fSearchStatus)->SetText(fSearchStatusText);
}

}  // namespace tail
