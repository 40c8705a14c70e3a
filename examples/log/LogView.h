// SPDX-License-Identifier: MIT
// A log viewer: other threads post lines to the window, which enters each
// message's lines into the list view as one batch. The newest line is on
// top; the list keeps the last lines it has room for.
#ifndef LOG_VIEW_H
#define LOG_VIEW_H

#include <FastListView.h>
#include <Message.h>
#include <Messenger.h>
#include <ScrollView.h>
#include <Window.h>

#include <string>

enum LogLevel { kInfo, kWarning, kError };

// One line of text behind a square in its level's colour.
class LogItem {
public:
	LogItem(LogLevel level, const char* text) : fLevel(level), fText(text), fSelected(false) {}

	// complete is set when the row is repainted outside an update, which has
	// not erased it first: the item paints its background then.
	void DrawItem(BView* owner, BRect bounds, BRect* /*boundingBox*/, int32 /*boxCount*/,
		bool complete)
	{
		const rgb_color background = fSelected ? SelectedColor() : owner->ViewColor();
		if (fSelected || complete) {
			owner->SetHighColor(background);
			owner->FillRect(bounds);
		}
		owner->SetHighColor(LevelColor(fLevel));
		owner->FillRect(BRect(bounds.left + 2, bounds.top + 3, bounds.left + 9, bounds.top + 10));

		font_height height;
		owner->GetFontHeight(&height);
		owner->SetLowColor(background);
		owner->SetHighColor(0, 0, 0);
		owner->DrawString(fText.c_str(), BPoint(bounds.left + 14, bounds.top + 1 + height.ascent));
	}
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }

	static rgb_color SelectedColor() { return make_color(190, 210, 255); }
	static rgb_color LevelColor(LogLevel level)
	{
		switch (level) {
			case kWarning:
				return make_color(255, 160, 0);
			case kError:
				return make_color(220, 0, 0);
			default:
				return make_color(150, 150, 150);
		}
	}

private:
	LogItem(const LogItem&);
	LogItem& operator=(const LogItem&);

	LogLevel fLevel;
	std::string fText;
	bool fSelected;
};

typedef FastListView<LogItem> LogList;

class LogWindow : public BWindow {
public:
	// Fields: "level" (int32) and "text" (string), once per line.
	static const uint32 kLines = 'line';

	LogWindow(BRect frame, int32 capacity)
		: BWindow(frame, "Log", B_DOCUMENT_WINDOW, B_QUIT_ON_WINDOW_CLOSE), fList(NULL)
	{
		BRect listFrame = Bounds();
		listFrame.right -= B_V_SCROLL_BAR_WIDTH;
		listFrame.bottom -= B_H_SCROLL_BAR_HEIGHT;
		fList = new LogList(listFrame, "log", capacity, B_FOLLOW_ALL,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
		AddChild(new BScrollView("scroller", fList, B_FOLLOW_ALL, 0, true, true, B_NO_BORDER));
	}

	LogList* List() const { return fList; }

	// On the window's thread, which holds the lock: one batch per message.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != kLines) {
			BWindow::MessageReceived(message);
			return;
		}
		fList->DisableForAdd(true);
		int32 level;
		const char* text;
		for (int32 i = 0; message->FindInt32("level", i, &level) == B_OK
				&& message->FindString("text", i, &text) == B_OK; i++) {
			fList->AddItem(new LogItem(LogLevel(level), text));
		}
		fList->DisableForAdd(false);
	}

private:
	LogList* fList;
};

// Any thread may post lines: the message is copied into the window's queue.
inline status_t PostLines(const BMessenger& window, const LogLevel* levels,
	const char* const* texts, int32 count)
{
	BMessage message(LogWindow::kLines);
	for (int32 i = 0; i < count; i++) {
		message.AddInt32("level", levels[i]);
		message.AddString("text", texts[i]);
	}
	return window.SendMessage(&message);
}

#endif
