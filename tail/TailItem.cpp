// SPDX-License-Identifier: MIT
#include "TailItem.h"

#include <GraphicsDefs.h>
#include <View.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <new>

namespace tail {

namespace {

const rgb_color kText = {0, 0, 0, 255};
const rgb_color kTime = {96, 96, 96, 255};
const rgb_color kPlain = {255, 255, 255, 255};
const rgb_color kSelected = {192, 192, 192, 255};
const rgb_color kError = {255, 214, 214, 255};
const rgb_color kWarning = {255, 240, 190, 255};

const float kTimeLeft = 4;
const float kTextLeft = 92;
const float kBaseline = 12;

}  // namespace

TailItem* TailItem::Create(bigtime_t when, const char* text, size_t length,
	SelectedItem* selection)
{
	void* memory = ::operator new(sizeof(TailItem) + length, std::nothrow);
	if (memory == NULL)
		return NULL;
	TailItem* item = new (memory) TailItem(when, length, selection);
	memcpy(reinterpret_cast<char*>(item + 1), text, length);
	return item;
}

TailItem::TailItem(bigtime_t when, size_t length, SelectedItem* selection)
	:
	fLength(length),
	fWhen(when),
	fSelection(selection)
{
}

TailItem::~TailItem()
{
	// The list view forgets its selection before it destroys the item.
	if (fSelection != nullptr && fSelection->item == this)
		fSelection->item = nullptr;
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
	const std::string_view text = Text();
	fShown = DisplayText(text.data(), text.size());
	fLevel = LevelOf(text.data(), text.size() < kShownBytes ? text.size() : kShownBytes);
	fPrepared = true;
}

void TailItem::Select()
{
	fSelected = true;
	if (fSelection != nullptr)
		fSelection->item = this;
}

void TailItem::Deselect()
{
	fSelected = false;
	if (fSelection != nullptr && fSelection->item == this)
		fSelection->item = nullptr;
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
