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

const rgb_color kText = {0, 0, 0, 255};
const rgb_color kTime = {96, 96, 96, 255};
const rgb_color kPlain = {255, 255, 255, 255};
const rgb_color kSelected = {192, 192, 192, 255};
const rgb_color kError = {255, 214, 214, 255};
const rgb_color kWarning = {255, 240, 190, 255};
const rgb_color kNotice = {214, 228, 255, 255};

const float kTimeLeft = 4;
const float kTextLeft = 92;
const float kBaseline = 12;

}  // namespace

TailItem* TailItem::Create(bigtime_t when, const char* text, size_t length, LineKind kind,
	ItemLedger* ledger, bool replaceable)
{
	const size_t capacity = replaceable || length > kInlineBytes ? kInlineBytes : length;
	void* memory = ::operator new(sizeof(TailItem) + capacity, std::nothrow);
	if (memory == NULL)
		return NULL;
	TailItem* item = new (memory) TailItem(when, capacity, ledger);
	item->SetText(text, length, kind);
	return item;
}

TailItem::TailItem(bigtime_t when, size_t capacity, ItemLedger* ledger)
	:
	fCapacity(capacity),
	fWhen(when),
	fLedger(ledger)
{
}

TailItem::~TailItem()
{
	if (fLedger != nullptr) {
		// The list view forgets its selection before it destroys the item.
		if (fLedger->selected == this)
			fLedger->selected = nullptr;
		fLedger->freedBytes += sizeof(TailItem) + fCapacity;
	}
	GiveUpRest();
}

void TailItem::SetText(const char* text, size_t length, LineKind kind)
{
	fKind = kind;
	fLength = length;
	fInline = length < fCapacity ? length : fCapacity;
	memcpy(Inline(), text, fInline);
	fPrepared = false;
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
	fPrepared = false;
}

void TailItem::Replace(bigtime_t when, const char* text, size_t length, LineKind kind)
{
	GiveUpRest();
	fWhen = when;
	SetText(text, length, kind);
}

std::string TailItem::Text() const
{
	std::string text(Inline(), fInline);
	text.append(fRest != nullptr ? fRest : "", fRestLength);
	return text;
}

const std::string& TailItem::Shown()
{
	Prepare();
	return fShown;
}

Level TailItem::LineLevel()
{
	Prepare();
	return fLevel;
}

void TailItem::Prepare()
{
	if (fPrepared)
		return;
	fShown = DisplayText(Inline(), fLength, fKind == LineKind::kCut, Kept());
	fLevel = fKind == LineKind::kNotice ? Level::kNormal
		: LevelOf(Inline(), fInline < kShownBytes ? fInline : kShownBytes);
	fPrepared = true;
}

void TailItem::Select()
{
	fSelected = true;
	if (fLedger != nullptr)
		fLedger->selected = this;
}

void TailItem::Deselect()
{
	fSelected = false;
	if (fLedger != nullptr && fLedger->selected == this)
		fLedger->selected = nullptr;
}

void TailItem::FormatTime(bigtime_t when, char* out)
{
	time_t seconds = time_t(when / 1000000);
	struct tm local;
	localtime_r(&seconds, &local);
	const unsigned milliseconds = unsigned(when % 1000000) / 1000 % 1000;
	snprintf(out, 16, "%02u:%02u:%02u.%03u", unsigned(local.tm_hour) % 100,
		unsigned(local.tm_min) % 100, unsigned(local.tm_sec) % 100, milliseconds);
}

void TailItem::DrawItem(BView* owner, BRect bounds, BRect* pBoundingBox, int32 boxcount,
	bool complete)
{
	Prepare();
	rgb_color back = kPlain;
	if (fSelected)
		back = kSelected;
	else if (fKind == LineKind::kNotice)
		back = kNotice;
	else if (fLevel == Level::kError)
		back = kError;
	else if (fLevel == Level::kWarning)
		back = kWarning;

	owner->SetDrawingMode(B_OP_COPY);
	owner->SetLowColor(back);
	if (complete || back != kPlain) {
		owner->SetHighColor(back);
		owner->FillRect(bounds, B_SOLID_HIGH);
	}

	char time[16];
	FormatTime(fWhen, time);
	owner->SetHighColor(kTime);
	owner->DrawString(time, BPoint(bounds.left + kTimeLeft, bounds.top + kBaseline));
	owner->SetHighColor(kText);
	owner->DrawString(fShown.c_str(), BPoint(bounds.left + kTextLeft, bounds.top + kBaseline));
}

}  // namespace tail
