// SPDX-License-Identifier: MIT
#include "TailListView.h"

#include <Clipboard.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <ScrollBar.h>
#include <ScrollView.h>

namespace tail {

namespace {

const char kControlC = 0x03;

// Ctrl+C comes as the control character, or as 'c' with Control held where
// the display reports the letter.
bool IsCopyKey(const char* bytes, const BMessage* message)
{
	if (bytes[0] == kControlC)
		return true;
	int32 modifiers = 0;
	if (message != NULL)
		message->FindInt32("modifiers", &modifiers);
	return (bytes[0] == 'c' || bytes[0] == 'C') && (modifiers & B_CONTROL_KEY) != 0;
}

// The key as shortcuts name it: its Latin character where the layout types
// other text ("raw_char"), else what it types.
char ShortcutOf(const char* bytes, const BMessage* message)
{
	int32 raw = 0;
	if (message != NULL && message->FindInt32("raw_char", &raw) == B_OK && raw > 0 && raw < 0x80)
		return (char)raw;
	return bytes[0];
}

}  // namespace

TailListView::TailListView(BRect frame, int32 capacity)
	:
	FastListView<TailItem>(frame, "lines", capacity, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
}

TailListView::~TailListView()
{
	ledger.closing = true;
}

void TailListView::KeyDown(const char* bytes, int32 numBytes)
{
	BMessage* message = Window() != NULL ? Window()->CurrentMessage() : NULL;
	if (IsCopyKey(bytes, message)) {
		CopySelection();
		return;
	}
	switch (ShortcutOf(bytes, message)) {
		case B_HOME:
			ScrollToNewest();
			break;
		case 'p':
		case 'P':
			if (Window() != NULL)
				Window()->PostMessage(kTogglePause);
			break;
		default:
			FastListView<TailItem>::KeyDown(bytes, numBytes);
			break;
	}
}

void TailListView::ScrollToNewest()
{
	BScrollView* scroller = dynamic_cast<BScrollView*>(Parent());
	BScrollBar* bar = scroller != NULL ? scroller->ScrollBar(B_VERTICAL) : NULL;
	if (bar != NULL)
		bar->SetValue(0);
	else
		ScrollTo(Bounds().left, 0);
}

bool TailListView::CopySelection()
{
	if (ledger.selected == nullptr || be_clipboard == NULL || !be_clipboard->Lock())
		return false;
	be_clipboard->Clear();
	const std::string text = ledger.selected->Text();
	BMessage* data = be_clipboard->Data();
	bool stored = data != NULL
		&& data->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size())) == B_OK
		&& be_clipboard->Commit() == B_OK;
	be_clipboard->Unlock();
	return stored;
}

}  // namespace tail
