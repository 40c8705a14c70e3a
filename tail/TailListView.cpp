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

TailListView* TailListView::Make(BRect frame, int32 capacity, const RowLook& look,
	std::unique_ptr<ItemLedger> ledger)
{
	if (ledger == nullptr)
		ledger.reset(new ItemLedger);
	ledger->look = &look;
	// The list view takes its row height from its font as it is made, and a
	// view is made with the plain font: the lines' font stands in for it then.
	const BFont* plain = be_plain_font;
	be_plain_font = &look.Font();
	TailListView* list = new TailListView(frame, capacity, std::move(ledger));
	be_plain_font = plain;
	return list;
}

TailListView::TailListView(BRect frame, int32 capacity, std::unique_ptr<ItemLedger> adopted)
	:
	ItemLedgerBase{std::move(adopted)},
	FastListView<TailItem>(frame, "lines", capacity, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
}

TailListView::~TailListView()
{
	ledger->closing = true;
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
			if (CountRows() > 0)
				Select(0);
			ScrollToNewest();
			break;
		case B_END:
			if (CountRows() > 0) {
				Select(CountRows() - 1);
				ScrollToSelection();
			}
			break;
		case 'p':
		case 'P':
			if (Window() != NULL)
				Window()->PostMessage(kTogglePause);
			break;
		case '/':
			if (Window() != NULL)
				Window()->PostMessage(kOpenSearch);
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

void TailListView::SelectRow(const TailItem* item)
{
	if (item == nullptr || ledger->Row(item->Serial()) != item)
		return;
	Select(int32(ledger->nextSerial - 1 - item->Serial()));
	ScrollToSelection();
}

bool TailListView::CopySelection()
{
	if (ledger->selected == nullptr || be_clipboard == NULL || !be_clipboard->Lock())
		return false;
	be_clipboard->Clear();
	const std::string text = ledger->selected->Text();
	BMessage* data = be_clipboard->Data();
	bool stored = data != NULL
		&& data->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size())) == B_OK
		&& be_clipboard->Commit() == B_OK;
	be_clipboard->Unlock();
	return stored;
}

}  // namespace tail
