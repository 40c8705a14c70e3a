// SPDX-License-Identifier: MIT
#include "TailItem.h"

#include <GraphicsDefs.h>
#include <View.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <new>

namespace tail {

namespace {

// Keeps one line as a row of the list and draws its time, source and styled text. Create and
// Replace store the text through SetText, which puts the start in the row's own allocation and the
// remainder, the rest, on the heap. Prepare derives the display text, style runs and level from it
// on first use, and they stay until the text or its rest changes. Rows with a ledger share its
// selection, search hit count and budget for rests, so whatever changes or destroys a row has to
// settle its part there.
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kTime = {96, 96, 96, 255};
const rgb_color kPlain = {255, 255, 255, 255};
const rgb_color kSelected = {192, 192, 192, 255};
const rgb_color kError = {255, 214, 214, 255};
const rgb_color kWarning = {255, 240, 190, 255};
const rgb_color kNotice = {214, 228, 255, 255};
const rgb_color kHighlight = {255, 225, 77, 255};

// A row shows at most this many of the search's matches.
const size_t kMostHighlights = 256;

rgb_color Colour(uint32 rgb)
{
	// The bytes from high to low are red, green and blue: 0x1E90FF gives 30, 144, 255.
	return rgb_color{uint8(rgb >> 16), uint8(rgb >> 8), uint8(rgb), 255};
}

rgb_color HalfWay(rgb_color from, rgb_color to)
{
	return rgb_color{uint8((from.red + to.red) / 2), uint8((from.green + to.green) / 2),
		uint8((from.blue + to.blue) / 2), 255};
}

const RowLook& DefaultLook()
{
	// Made at the first call and never destroyed, so a reference to it stays valid as long as the
	// program runs.
	static const RowLook* look = [] {
		RowLook* made = new RowLook;
		made->SetFont("", be_fixed_font->Size());
		return made;
	}();
	return *look;
}

}  // namespace

TailItem* TailItem::Create(bigtime_t when, const char* text, size_t length, LineKind kind,
	ItemLedger* ledger, bool replaceable, uint64 sequence, uint16 source)
{
	// The block cannot grow later, so a replaceable row gets the full inline size even for a short
	// text. A fixed row of 10 bytes gets just 10.
	const size_t capacity = replaceable || length > kInlineBytes ? kInlineBytes : length;
	void* memory = ::operator new(sizeof(TailItem) + capacity, std::nothrow);
	if (memory == NULL)
		return NULL;
	TailItem* item = new (memory) TailItem(when, capacity, ledger, sequence, source);
	item->SetText(text, length, kind);
	if (ledger != nullptr) {
		// A row is found at its serial less firstSerial, so taking the number and appending to
		// rows must stay together.
		item->fSerial = ledger->nextSerial++;
		ledger->rows.push_back(item);
	}
	return item;
}

TailItem::TailItem(bigtime_t when, size_t capacity, ItemLedger* ledger, uint64 sequence,
	uint16 source)
	:
	fCapacity(capacity),
	fWhen(when),
	fSequence(sequence),
	fLedger(ledger),
	fSource(source)
{
}

TailItem::~TailItem()
{
	if (fLedger != nullptr) {
		// The list view forgets its selection before it destroys the item.
		if (fLedger->selected == this)
			fLedger->selected = nullptr;
		fLedger->freedBytes += sizeof(TailItem) + fCapacity;
		// Once the ledger is closing, its queues and hit count are left alone and only the freed
		// bytes are still added up.
		if (!fLedger->closing) {
			ForgetSearch();
			// Items go oldest first; a slot left by one that did not stays
			// until those before it have gone.
			std::deque<TailItem*>& rows = fLedger->rows;
			if (fLedger->Row(fSerial) == this)
				rows[fSerial - fLedger->firstSerial] = nullptr;
			// With rows 5, 6 and 7, destroying 6 leaves an empty slot. Destroying 5 then removes
			// both slots and firstSerial becomes 7, so row 7 is still found at index 0.
			while (!rows.empty() && rows.front() == nullptr) {
				rows.pop_front();
				fLedger->firstSerial++;
			}
		}
	}
	GiveUpRest();
}

// The row must hold no rest when this is called, as fRest is overwritten without being freed.
void TailItem::SetText(const char* text, size_t length, LineKind kind)
{
	fKind = kind;
	// This stays the length of the whole line, even when its rest is not kept.
	fLength = length;
	fInline = length < fCapacity ? length : fCapacity;
	memcpy(Inline(), text, fInline);
	fPrepared.reset();
	// A row without a ledger has no budget to charge, so it keeps only the inline part.
	const size_t rest = length - fInline;
	if (rest == 0 || fLedger == nullptr)
		return;
	// Without the memory for it the line keeps what its row shows.
	fRest = static_cast<char*>(malloc(rest));
	if (fRest == nullptr)
		return;
	memcpy(fRest, text + fInline, rest);
	fRestLength = rest;
	fLedger->withRest.push_back(this);
	fLedger->restBytes += rest;
	// The oldest rests go until the budget is met. The row's own rest is spared, so a single one
	// larger than the budget stays until a later rest pushes it out.
	while (fLedger->restBytes > fLedger->restBudget && fLedger->withRest.front() != this)
		fLedger->withRest.front()->GiveUpRest();
}

void TailItem::GiveUpRest()
{
	if (fRest == nullptr)
		return;
	free(fRest);
	fRest = nullptr;
	fLedger->freedBytes += fRestLength;
	if (!fLedger->closing) {
		// Rests go oldest first; a replaced line's is the newest.
		std::deque<TailItem*>& items = fLedger->withRest;
		if (items.front() == this)
			items.pop_front();
		else if (items.back() == this)
			items.pop_back();
		else
			items.erase(std::find(items.begin(), items.end(), this));
		fLedger->restBytes -= fRestLength;
	}
	fRestLength = 0;
	// The display text was made while the rest was there, so it is made anew from what remains.
	fPrepared.reset();
}

void TailItem::Replace(bigtime_t when, const char* text, size_t length, LineKind kind)
{
	// The rest and the search verdict go while they still describe the old text: the first frees
	// the buffer SetText would overwrite, the second takes the old hit out of the count.
	GiveUpRest();
	ForgetSearch();
	fWhen = when;
	SetText(text, length, kind);
}

// Joins the inline part and the rest and strips the escapes. Once the rest has been given up, the
// text ends with the inline part.
std::string TailItem::Text() const
{
	std::string text(Inline(), fInline);
	text.append(fRest != nullptr ? fRest : "", fRestLength);
	if (!HasEscapes(text.data(), text.size()))
		return text;
	std::string plain;
	StripEscapes(text.data(), text.size(), &plain);
	return plain;
}

const std::string& TailItem::Shown()
{
	Prepare();
	return fPrepared->shown;
}

const StyleRuns& TailItem::Runs()
{
	Prepare();
	return fPrepared->runs;
}

Level TailItem::LineLevel()
{
	Prepare();
	return fPrepared->level;
}

const RowLook& TailItem::Look() const
{
	return fLedger != nullptr && fLedger->look != nullptr ? *fLedger->look : DefaultLook();
}

void TailItem::Prepare()
{
	if (fPrepared != nullptr)
		return;
	fPrepared.reset(new Prepared);
	const bool colours = Look().colours;
	// With colours off no runs are collected, which sends DrawText down its plain path.
	fPrepared->shown = DisplayText(Inline(), fLength, fKind == LineKind::kCut, Kept(),
		colours ? &fPrepared->runs : NULL);
	if (fKind == LineKind::kNotice)
		return;
	// The level is judged by the start of the line alone, with escapes removed so that they cannot
	// split a word. A notice keeps the default level.
	const size_t shown = fInline < kShownBytes ? fInline : kShownBytes;
	if (!HasEscapes(Inline(), shown)) {
		fPrepared->level = LevelOf(Inline(), shown);
	} else {
		std::string plain;
		StripEscapes(Inline(), shown, &plain);
		fPrepared->level = LevelOf(plain.data(), plain.size());
	}
}

void TailItem::ForgetSearch()
{
	// A hit is in the count only if it was found for the ledger's present search; one from an
	// earlier generation must not be subtracted.
	if (fLedger != nullptr && fSearchHit && fSearchGeneration == fLedger->searchGeneration)
		fLedger->searchHits--;
	// Generation 0 stands for no verdict, since searches start at 1.
	fSearchGeneration = 0;
	fSearchHit = false;
}

bool TailItem::MatchesSearch(RowSearch& search)
{
	if (fSearchGeneration == search.generation)
		return fSearchHit;
	ForgetSearch();
	// Rows never drawn are not made for the search: it may go through all of them.
	std::string made;
	const std::string* shown = &made;
	if (fPrepared != nullptr)
		shown = &fPrepared->shown;
	else
		made = DisplayText(Inline(), fLength, fKind == LineKind::kCut, Kept());
	// The display text is searched, not the raw bytes, so a verdict fits what the row shows.
	fSearchHit = search.regex != nullptr
		&& search.matcher.Match(*search.regex, shown->data(), shown->size())
			== LineFilter::kMatch;
	fSearchGeneration = search.generation;
	// The same condition as in ForgetSearch, so each hit counted here can be taken out exactly
	// once.
	if (fSearchHit && fLedger != nullptr && fLedger->searchGeneration == search.generation)
		fLedger->searchHits++;
	return fSearchHit;
}

const std::vector<std::pair<uint32, uint32>>& TailItem::Highlights(RowSearch& search)
{
	Prepare();
	Prepared& prepared = *fPrepared;
	if (prepared.highlightGeneration == search.generation)
		return prepared.highlights;
	// Marked before the search runs, so an empty result is remembered too and not worked out at
	// every redraw.
	prepared.highlightGeneration = search.generation;
	prepared.highlights.clear();
	if (search.regex == nullptr)
		return prepared.highlights;
	const std::string& text = prepared.shown;
	size_t at = 0;
	size_t first = 0;
	size_t end = 0;
	while (prepared.highlights.size() < kMostHighlights
		&& search.matcher.Find(*search.regex, text.data(), text.size(), at, &first, &end)) {
		if (end > first)
			prepared.highlights.push_back({uint32(first), uint32(end)});
		// An empty match moves on by one character.
		at = end > first ? end : first + 1;
		// Steps over UTF-8 continuation bytes: after an empty match at 3, before a two-byte
		// character, the search goes on from 5, not from 4 in its middle.
		while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
			at++;
	}
	return prepared.highlights;
}

void TailItem::Select()
{
	fSelected = true;
	if (fLedger != nullptr) {
		// Set before the callback, which thus finds this row as the selected one.
		fLedger->selected = this;
		if (fLedger->onSelect)
			fLedger->onSelect(*this);
	}
}

void TailItem::Deselect()
{
	fSelected = false;
	// Another row may have been selected before this one is deselected; its entry must stay.
	if (fLedger != nullptr && fLedger->selected == this)
		fLedger->selected = nullptr;
}

void TailItem::FormatTime(bigtime_t when, char* out)
{
	// The rows of a batch mostly share their second: its local time is
	// worked out once.
	thread_local time_t clockSecond = -1;
	thread_local char clock[9];
	const time_t seconds = time_t(when / 1000000);
	if (seconds != clockSecond) {
		struct tm local;
		localtime_r(&seconds, &local);
		// The remainders hold each field to two digits, so the text always fills the 8 characters
		// copied below.
		snprintf(clock, sizeof(clock), "%02u:%02u:%02u", unsigned(local.tm_hour) % 100,
			unsigned(local.tm_min) % 100, unsigned(local.tm_sec) % 100);
		clockSecond = seconds;
	}
	// For a time of 1234567 microseconds the second is 1 and the remainder 234567, which gives
	// 234. The caller's buffer needs 13 bytes, with the terminator.
	const unsigned milliseconds = unsigned(when % 1000000) / 1000 % 1000;
	memcpy(out, clock, 8);
	out[8] = '.';
	out[9] = char('0' + milliseconds / 100);
	out[10] = char('0' + milliseconds / 10 % 10);
	out[11] = char('0' + milliseconds % 10);
	out[12] = '\0';
}

void TailItem::DrawItem(BView* owner, BRect bounds, BRect* pBoundingBox, int32 boxcount,
	bool complete)
{
	Prepare();
	const RowLook& look = Look();
	// The first that applies wins: selection, then notice, then error, then warning.
	rgb_color back = kPlain;
	if (fSelected)
		back = kSelected;
	else if (fKind == LineKind::kNotice)
		back = kNotice;
	else if (fPrepared->level == Level::kError)
		back = kError;
	else if (fPrepared->level == Level::kWarning)
		back = kWarning;

	owner->SetDrawingMode(B_OP_COPY);
	owner->SetLowColor(back);
	// A white row is filled only on a complete redraw; otherwise it relies on white already lying
	// beneath.
	if (complete || back != kPlain) {
		owner->SetHighColor(back);
		owner->FillRect(bounds, B_SOLID_HIGH);
	}
	const float baseline = bounds.top + look.Baseline();

	// Source does not check its index, so a row whose source the look does not know is drawn
	// without a name or tint.
	if (look.ShowsSources() && fSource < look.CountSources()) {
		const SourceLook& source = look.Source(fSource);
		owner->SetHighColor(source.tint);
		// A BRect includes its last pixel, hence the 1 taken off: a width of 60 from 92 ends at
		// 151.
		owner->FillRect(BRect(bounds.left + look.SourceLeft(), bounds.top,
			bounds.left + look.SourceLeft() + look.SourceWidth() - 1, bounds.bottom));
	}

	// The time lies on the row's own colour, the low colour: copied, the
	// text's edges blend with it without reading the pixels beneath.
	owner->SetFont(&look.Font());
	char time[16];
	FormatTime(fWhen, time);
	owner->SetHighColor(kTime);
	owner->DrawString(time, BPoint(bounds.left + look.TimeLeft(), baseline));
	// The name lies on the tint while the low colour is still the row's, so it is drawn over the
	// pixels instead of copied.
	owner->SetDrawingMode(B_OP_OVER);
	if (look.ShowsSources() && fSource < look.CountSources()) {
		owner->SetHighColor(kText);
		owner->DrawString(look.Source(fSource).name.c_str(),
			BPoint(bounds.left + look.SourceTextLeft(), baseline));
	}
	DrawText(owner, look, bounds, back);
}

// Hands draw each stretch of one style, from left to right, and leaves the owner with the last
// stretch's font. Prepare must have run, and the text pointer is good only while the row's display
// text stands.
void TailItem::ForEachRun(BView* owner, const RowLook& look, float left, rgb_color back,
	const std::function<void(const DrawnRun&)>& draw)
{
	const std::string& shown = fPrepared->shown;
	const StyleRuns& runs = fPrepared->runs;
	float x = left;
	for (size_t run = 0; run <= runs.size(); run++) {
		// Text before the first run has the default style. For 10 bytes with runs at 4 and 7, the
		// stretches are 0 to 4, 4 to 7 and 7 to 10; empty ones are skipped.
		const size_t start = run == 0 ? 0 : runs[run - 1].start;
		const size_t end = run < runs.size() ? runs[run].start : shown.size();
		if (end <= start)
			continue;
		const TextStyle style = run == 0 ? TextStyle() : runs[run - 1].style;
		DrawnRun drawn;
		drawn.font = &look.Face(style.attributes & kBold, style.attributes & kItalic);
		drawn.foreground = style.foreground == kDefaultColour ? kText : Colour(style.foreground);
		drawn.filled = style.background != kDefaultColour;
		drawn.background = drawn.filled ? Colour(style.background) : back;
		// Swapped after the defaults have become real colours, so inverse works on unstyled text
		// too. The new background differs from the row's own and has to be filled.
		if (style.attributes & kInverse) {
			std::swap(drawn.foreground, drawn.background);
			drawn.filled = true;
		}
		// After the swap, so the text fades towards the background it is really drawn on.
		if (style.attributes & kFaint)
			drawn.foreground = HalfWay(drawn.foreground, drawn.background);
		drawn.underline = (style.attributes & kUnderline) != 0;
		drawn.text = shown.data() + start;
		drawn.length = int32(end - start);
		drawn.left = x;
		owner->SetFont(drawn.font);
		// Measured in the stretch's own face, as the next one starts where this ends.
		drawn.width = owner->StringWidth(drawn.text, drawn.length);
		draw(drawn);
		x += drawn.width;
	}
}

void TailItem::DrawText(BView* owner, const RowLook& look, BRect bounds, rgb_color back)
{
	const float baseline = bounds.top + look.Baseline();
	const float left = bounds.left + look.TextLeft();
	const bool plain = fPrepared->runs.empty();
	// The runs' own backgrounds first, then the search's matches over them,
	// then the text over both.
	owner->SetDrawingMode(B_OP_COPY);
	if (!plain) {
		ForEachRun(owner, look, left, back, [&](const DrawnRun& run) {
			if (!run.filled)
				return;
			owner->SetHighColor(run.background);
			owner->FillRect(BRect(run.left, bounds.top, run.left + run.width - 1, bounds.bottom));
		});
	}
	bool highlighted = false;
	if (look.search != nullptr) {
		owner->SetFont(&look.Font());
		owner->SetHighColor(kHighlight);
		const std::string& shown = fPrepared->shown;
		for (const std::pair<uint32, uint32>& range : Highlights(*look.search)) {
			const float from = left + owner->StringWidth(shown.data(), int32(range.first));
			const float to = left + owner->StringWidth(shown.data(), int32(range.second));
			owner->FillRect(BRect(from, bounds.top, to - 1, bounds.bottom));
			highlighted = true;
		}
	}
	if (plain) {
		// One style throughout: nothing to measure. On the row's own colour
		// alone the text is copied, as the time is; over highlights it goes
		// over them.
		owner->SetDrawingMode(highlighted ? B_OP_OVER : B_OP_COPY);
		owner->SetFont(&look.Font());
		owner->SetHighColor(kText);
		owner->DrawString(fPrepared->shown.data(), int32(fPrepared->shown.size()),
			BPoint(left, baseline));
		owner->SetDrawingMode(B_OP_COPY);
		return;
	}
	// Over what lies beneath, so text antialiases alike on every background.
	owner->SetDrawingMode(B_OP_OVER);
	// The second walk measures the same stretches again, so the text lands on the backgrounds
	// filled by the first.
	ForEachRun(owner, look, left, back, [&](const DrawnRun& run) {
		owner->SetHighColor(run.foreground);
		owner->DrawString(run.text, run.length, BPoint(run.left, baseline));
		if (run.underline)
			owner->StrokeLine(BPoint(run.left, baseline + 1),
				BPoint(run.left + run.width - 1, baseline + 1));
	});
	owner->SetDrawingMode(B_OP_COPY);
}

}  // namespace tail
