// SPDX-License-Identifier: MIT
#include <TextView.h>

#include <AppDefs.h>
#include <Clipboard.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <ScrollView.h>
#include <Window.h>

#include "app/PrimarySelection.h"
#include "interface/FontAccess.h"
#include "render/TextBoundaries.h"
#include "support/Utf8.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>

namespace {

// Half a blink: the caret is shown, then hidden, this long each.
const bigtime_t kCaretBlinkInterval = 500000;
// Sent by the blink runner to the view itself.
const uint32 kCaretBlink = 'TVcb';

const char kTextMimeType[] = "text/plain";

int32 CurrentModifiers(const BView* view)
{
	// Stays 0 when the view has no window or no message is being handled, so callers then act as
	// if no modifier were held.
	int32 modifiers = 0;
	if (view->Window() != NULL) {
		if (BMessage* message = view->Window()->CurrentMessage())
			message->FindInt32("modifiers", &modifiers);
	}
	return modifiers;
}

// A shortcut's letter: Control with a letter arrives as its control character.
char ShortcutLetter(uchar byte)
{
	// Control-C arrives as byte 3 and gives 'a' + 3 - 1 = 'c'. With Command held the letter itself
	// arrives and is only lowered.
	if (byte >= 1 && byte <= 26)
		return (char)('a' + byte - 1);
	return (char)tolower(byte);
}

rgb_color SelectionColor(bool active)
{
	if (active)
		return tint_color(ui_color(B_CONTROL_HIGHLIGHT_COLOR), B_LIGHTEN_1_TINT);
	return tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT);
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags)
{
	Init(textRect, NULL, NULL);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
	const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags)
{
	Init(textRect, initialFont, initialColor);
}

// Shared by both constructors. A NULL colour falls back to the system's document text colour, and
// a NULL font leaves the one BView has set.
void BTextView::Init(BRect textRect, const BFont* font, const rgb_color* color)
{
	fAnchor = 0;
	fCaret = 0;
	// No limit in practice, and InsertWithinMaximum can still subtract the text length from it
	// without overflowing.
	fMaxBytes = INT32_MAX;
	fEditable = true;
	fSelectable = true;
	fWordWrap = true;
	fAlignment = B_ALIGN_LEFT;
	fTextRect = textRect;
	fTextColor = color != NULL ? *color : ui_color(B_DOCUMENT_TEXT_COLOR);
	fLayoutValid = false;
	fScrollView = NULL;
	fCaretBlink = NULL;
	fCaretOn = true;
	fTracking = false;
	fTrackingWords = false;
	fTrackStart = 0;
	fTrackEnd = 0;
	// BView's version is called directly because fLayoutValid is already false here: the override
	// would add nothing but an Invalidate.
	if (font != NULL)
		BView::SetFont(font);
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BTextView::~BTextView()
{
	// The runner has to go here as well as in DetachedFromWindow: when ~BView takes the view out
	// of its parent, virtual calls no longer reach this class, so that override would not run.
	delete fCaretBlink;
}

// #pragma mark - hooks

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	UpdateCaretBlink();
}

void BTextView::DetachedFromWindow()
{
	// The runner's messages could no longer reach the view.
	delete fCaretBlink;
	// Back to NULL, so that UpdateCaretBlink makes a new runner if the view is attached again.
	fCaretBlink = NULL;
	fTracking = false;
	BView::DetachedFromWindow();
}

// Draws in layers: the selection's background, then the whole line of text, then the caret. A
// caret and a selection do not appear together, because ShowsCaret asks for an empty selection.
void BTextView::Draw(BRect updateRect)
{
	EnsureLayout();
	int32 start = std::min(fAnchor, fCaret);
	int32 end = std::max(fAnchor, fCaret);
	if (start != end) {
		bool active = IsFocus() && Window() != NULL && Window()->IsActive();
		SetHighColor(SelectionColor(active));
		FillRect(RangeRect(start, end));
	}

	// Over the background, so selected and plain text antialias alike.
	SetDrawingMode(B_OP_OVER);
	SetHighColor(fTextColor);
	DrawString(fText.c_str(), TextLength(), BPoint(TextLeft(), Baseline()));
	SetDrawingMode(B_OP_COPY);

	if (ShowsCaret() && fCaretOn) {
		BRect caret = CaretRect();
		SetHighColor(fTextColor);
		StrokeLine(caret.LeftTop(), caret.LeftBottom());
	}
}

// Places the caret or starts a drag that MouseMoved and MouseUp carry on through TrackTo. A view
// that is neither selectable nor editable ignores the button.
void BTextView::MouseDown(BPoint where)
{
	if (!fSelectable && !fEditable)
		return;
	BMessage* message = Window()->CurrentMessage();
	// These defaults make a message without the fields, or no message at all, count as one plain
	// primary click.
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	int32 clicks = 1;
	if (message != NULL) {
		message->FindInt32("buttons", &buttons);
		message->FindInt32("clicks", &clicks);
	}
	if (!IsFocus())
		MakeFocus(true);

	int32 offset = OffsetAt(where);
	// The tertiary button pastes the primary selection where the click fell. The selection
	// collapses there first, so PasteText inserts and replaces nothing. The text is fetched before
	// that, and without any the caret stays where it was.
	if ((buttons & B_TERTIARY_MOUSE_BUTTON) != 0) {
		std::string primary;
		if (fEditable && qb::GetPrimarySelection(&primary)) {
			SetSelection(offset, offset);
			PasteText(primary);
		}
		return;
	}
	if ((buttons & B_PRIMARY_MOUSE_BUTTON) == 0)
		return;

	// Editable but not selectable: the click places the caret and no drag begins.
	if (!fSelectable) {
		MoveCaret(offset, false);
		return;
	}
	fTracking = true;
	fTrackingWords = false;
	// Asks for pointer events while the button is held, so a drag that leaves the view can still
	// be followed.
	SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
	// A triple click takes the whole line. Tracking ends at once, or the release would run TrackTo
	// and shrink the selection to the pointer.
	if (clicks >= 3) {
		fTracking = false;
		SetSelection(0, TextLength());
	} else if (clicks == 2) {
		fTrackingWords = true;
		// The word first hit is kept in fTrackStart and fTrackEnd, because TrackTo must hold it
		// selected whichever way the drag goes.
		WordAround(offset, &fTrackStart, &fTrackEnd);
		SetSelection(fTrackStart, fTrackEnd);
	} else {
		// With Shift the old anchor stays and the selection reaches to the click; without it the
		// click becomes the new anchor for the drag.
		MoveCaret(offset, (CurrentModifiers(this) & B_SHIFT_KEY) != 0);
	}
}

void BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracking)
		TrackTo(where);
}

void BTextView::MouseUp(BPoint where)
{
	// The release says where the drag ended, moved there or not.
	if (fTracking)
		TrackTo(where);
	fTracking = false;
	fTrackingWords = false;
}

// Moves the caret end of the selection to the pointer. After a double click it grows by whole
// words. In "one two six" with "two" (4 to 7) hit first, dragging to offset 1 finds the word 0 to
// 3 and sets anchor 7, caret 0; dragging to offset 9 finds 8 to 11 and sets anchor 4, caret 11.
// The anchor changes sides so that "two" stays selected.
void BTextView::TrackTo(BPoint where)
{
	int32 offset = OffsetAt(where);
	if (fTrackingWords) {
		int32 start;
		int32 end;
		WordAround(offset, &start, &end);
		if (start < fTrackStart)
			SetSelection(fTrackEnd, start);
		else
			SetSelection(fTrackStart, std::max(end, fTrackEnd));
	} else {
		SetSelection(fAnchor, offset);
	}
	// Past an edge, the text scrolls towards the pointer.
	ScrollToOffset(fCaret);
}

// Tries the key in a fixed order: letter shortcuts, then caret and editing keys, then keys left to
// BView, and last plain text. The order matters because control characters and the editing keys
// share byte values.
void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == NULL || numBytes < 1)
		return;
	int32 modifiers = CurrentModifiers(this);
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	bool control = (modifiers & B_CONTROL_KEY) != 0;
	bool shortcut = (modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0;
	uchar byte = (uchar)bytes[0];
	int32 start = std::min(fAnchor, fCaret);
	int32 end = std::max(fAnchor, fCaret);

	// A shortcut that matches no letter here falls through, so Control with an arrow still reaches
	// the switch below and moves by words.
	if (numBytes == 1 && shortcut) {
		// Control-A shares its byte with Home; with Control held it selects all.
		switch (ShortcutLetter(byte)) {
			case 'a':
				SelectAll();
				return;
			case 'c':
				Copy(be_clipboard);
				return;
			case 'x':
				Cut(be_clipboard);
				return;
			case 'v':
				Paste(be_clipboard);
				return;
		}
	}

	switch (byte) {
		case B_LEFT_ARROW:
			// A plain arrow with a selection collapses it to the near end instead of taking a
			// step: with 2 to 5 selected, Left goes to 2 and Right to 5. Shift or Control makes it
			// step from the caret.
			if (start != end && !shift && !control)
				MoveCaret(start, false);
			else
				MoveCaret(control ? PreviousWordStart(fCaret) : PreviousStop(fCaret), shift);
			return;
		case B_RIGHT_ARROW:
			if (start != end && !shift && !control)
				MoveCaret(end, false);
			else
				MoveCaret(control ? NextWordEnd(fCaret) : NextStop(fCaret), shift);
			return;
		case B_HOME:
			MoveCaret(0, shift);
			return;
		case B_END:
			MoveCaret(TextLength(), shift);
			return;
		case B_BACKSPACE:
			if (!fEditable)
				return;
			// A selection is deleted as it stands, Control or not. Without one, Backspace takes
			// the character before the caret, or with Control everything back to the word's start.
			if (start != end)
				DeleteRange(start, end);
			else
				DeleteRange(control ? PreviousWordStart(fCaret) : PreviousStop(fCaret), fCaret);
			return;
		case B_DELETE:
			if (!fEditable)
				return;
			// Shift-Delete cuts a selection. Without a selection Shift makes no difference, and
			// the key deletes forward.
			if (shift && start != end)
				Cut(be_clipboard);
			else if (start != end)
				DeleteRange(start, end);
			else
				DeleteRange(fCaret, control ? NextWordEnd(fCaret) : NextStop(fCaret));
			return;
		// Control-Insert copies and Shift-Insert pastes. Insert alone is swallowed, so it does not
		// reach BView or the text.
		case B_INSERT:
			if (control)
				Copy(be_clipboard);
			else if (shift)
				Paste(be_clipboard);
			return;
	}

	if (byte < 0x20 || shortcut) {
		// Tab, Enter, Escape, the page and function keys: not text.
		BView::KeyDown(bytes, numBytes);
		return;
	}
	if (!fEditable)
		return;
	const char* stop = bytes + numBytes;
	// All characters are checked before anything is inserted: one disallowed character drops the
	// whole input and leaves the selection untouched.
	for (const char* cursor = bytes; cursor < stop;) {
		uint32 character = qb::support::NextCodePoint(&cursor, stop);
		if (std::find(fDisallowed.begin(), fDisallowed.end(), character) != fDisallowed.end())
			return;
	}
	ReplaceSelection(bytes, numBytes);
}

void BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kCaretBlink:
			// A blink message may still be queued after its runner was deleted, so the runner and
			// the caret's state are checked again before toggling.
			if (fCaretBlink != NULL && ShowsCaret()) {
				fCaretOn = !fCaretOn;
				Invalidate(CaretRect());
			}
			return;
		case B_CUT:
			Cut(be_clipboard);
			return;
		case B_COPY:
			Copy(be_clipboard);
			return;
		case B_PASTE:
			Paste(be_clipboard);
			return;
		case B_SELECT_ALL:
			SelectAll();
			return;
	}
	BView::MessageReceived(message);
}

void BTextView::MakeFocus(bool focus)
{
	// The base class goes first, because FocusChanged reads IsFocus and has to see the new state.
	BView::MakeFocus(focus);
	FocusChanged();
}

void BTextView::WindowActivated(bool active)
{
	// The argument is not passed on: FocusChanged asks the window itself whether it is active.
	FocusChanged();
	BView::WindowActivated(active);
}

void BTextView::TargetedByScrollView(BScrollView* scrollView)
{
	// Kept so that FocusChanged can mark the scroll view's border.
	fScrollView = scrollView;
	BView::TargetedByScrollView(scrollView);
}

void BTextView::FrameResized(float newWidth, float newHeight)
{
	ScrollToOffset(fCaret);
	BView::FrameResized(newWidth, newHeight);
}

void BTextView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	// The measured stops belong to the old font, so they have to be dropped along with the
	// drawing.
	LayoutChanged();
}

// #pragma mark - the text

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != NULL ? (int32)strlen(text) : 0, runs);
}

// Replaces the whole text, even in a view the user may not edit. The old text goes first so that
// the full fMaxBytes is free for the new. NULL or an empty text leaves the view empty.
void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	if (TextLength() > 0)
		DeleteText(0, TextLength());
	InsertWithinMaximum(0, text, length);
	// New text shows from its start, the caret before it.
	fAnchor = 0;
	// InsertText has pushed both ends behind the new text; this brings them back to its start.
	fCaret = 0;
	ScrollToOffset(0);
	RestartCaretBlink();
}

const char* BTextView::Text() const
{
	// Points into fText, so it is valid only until the text next changes.
	return fText.c_str();
}

int32 BTextView::TextLength() const
{
	return (int32)fText.size();
}

// The buffer needs room for length + 1 bytes, as a NUL is added. The range is clamped to the text:
// with 5 bytes of text, offset 3 and length 10 copy 2 bytes, and a negative length gives an empty
// string.
void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == NULL)
		return;
	offset = std::max(0, std::min(offset, TextLength()));
	length = std::max(0, std::min(length, TextLength() - offset));
	memcpy(buffer, fText.data() + offset, (size_t)length);
	buffer[length] = '\0';
}

uchar BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return 0;
	return (uchar)fText[offset];
}

void BTextView::Insert(const char* text, const text_run_array* runs)
{
	Insert(text, text != NULL ? (int32)strlen(text) : 0, runs);
}

// Inserts before the selection and does not replace it. Both ends lie at or after that point, so
// the same text stays selected.
void BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	Insert(std::min(fAnchor, fCaret), text, length, runs);
}

void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs)
{
	// Moved to the start of a character, so that the insertion does not land between the bytes of
	// one.
	offset = qb::support::SnapToCodePointStart(fText.c_str(), TextLength(), offset);
	InsertWithinMaximum(offset, text, length);
	ScrollToOffset(fCaret);
}

void BTextView::Delete()
{
	Delete(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
}

// Takes its ends in either order. Both are moved to character starts first, so a range within a
// single character may come out empty and then deletes nothing.
void BTextView::Delete(int32 startOffset, int32 endOffset)
{
	int32 length = TextLength();
	int32 start = qb::support::SnapToCodePointStart(fText.c_str(), length, std::min(startOffset, endOffset));
	int32 end = qb::support::SnapToCodePointStart(fText.c_str(), length, std::max(startOffset, endOffset));
	if (start == end)
		return;
	DeleteText(start, end);
	ScrollToOffset(fCaret);
}

// The lowest step of inserting: it changes fText, shifts the selection and drops the layout. It
// does not look at fMaxBytes, which InsertWithinMaximum does before calling it.
void BTextView::InsertText(const char* text, int32 length, int32 offset,
	const text_run_array* runs)
{
	if (text == NULL || length <= 0)
		return;
	offset = std::max(0, std::min(offset, TextLength()));
	fText.insert((size_t)offset, text, (size_t)length);
	// What was at or after the insertion moves behind it.
	if (fAnchor >= offset)
		fAnchor += length;
	// An end exactly at the insertion moves too, which is how typing carries the caret along:
	// inserting 2 bytes at 3 takes a caret at 3 to 5 and leaves one at 2.
	if (fCaret >= offset)
		fCaret += length;
	LayoutChanged();
}

// The lowest step of deleting. Offsets are clamped, and a range given backwards is treated as
// empty.
void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
	fromOffset = std::max(0, std::min(fromOffset, TextLength()));
	toOffset = std::max(fromOffset, std::min(toOffset, TextLength()));
	if (fromOffset == toOffset)
		return;
	fText.erase((size_t)fromOffset, (size_t)(toOffset - fromOffset));
	// Ends behind the deletion move left by its length and ends inside it fall to its start.
	// Deleting 2 to 5 takes 7 to 4 and 4 to 2, and leaves 1 alone.
	auto shift = [&](int32 position) {
		if (position >= toOffset)
			return position - (toOffset - fromOffset);
		return std::min(position, fromOffset);
	};
	fAnchor = shift(fAnchor);
	fCaret = shift(fCaret);
	LayoutChanged();
}

// Inserts as much of the text as fMaxBytes allows and returns the number of bytes that went in, 0
// if none did.
int32 BTextView::InsertWithinMaximum(int32 offset, const char* text, int32 length)
{
	if (text == NULL || length <= 0)
		return 0;
	// The text ends at a NUL, as a C string does.
	length = (int32)strnlen(text, (size_t)length);
	int32 room = fMaxBytes - TextLength();
	if (length > room) {
		// Cut between whole characters.
		int32 fits = 0;
		// Walks the boundaries and keeps the last one that fits. With room for 2 bytes and a text
		// whose characters end at 1, 3 and 4, fits stays at 1. Without room for the first
		// character it stays 0 and nothing is inserted.
		for (int32 next = qb::render::NextClusterBoundary(text, length, 0);
			next <= room && fits < length; next = qb::render::NextClusterBoundary(text, length, next)) {
			fits = next;
		}
		length = fits;
	}
	if (length <= 0)
		return 0;
	InsertText(text, length, offset, NULL);
	return length;
}

// Used for typing and pasting; the callers check fEditable. The selection is deleted before the
// insertion, so in a full view its bytes make room for the new text.
void BTextView::ReplaceSelection(const char* text, int32 length)
{
	int32 start = std::min(fAnchor, fCaret);
	int32 end = std::max(fAnchor, fCaret);
	if (start != end)
		DeleteText(start, end);
	fAnchor = fCaret = start;
	InsertWithinMaximum(start, text, length);
	// InsertText has moved the caret by what was really inserted, perhaps less than length, so the
	// caret and not start + length gives the new place.
	fAnchor = fCaret;
	ScrollToOffset(fCaret);
	RestartCaretBlink();
}

// Deletes for the user's editing commands, whose callers check fEditable, and leaves an empty
// selection at the caret. An empty or backward range changes no text.
void BTextView::DeleteRange(int32 start, int32 end)
{
	if (start < end)
		DeleteText(start, end);
	fAnchor = fCaret;
	ScrollToOffset(fCaret);
	RestartCaretBlink();
}

void BTextView::PasteText(const std::string& text)
{
	// One line: what would break it shows as a space.
	std::string line(text);
	// Working by bytes is enough, since the bytes of a multi-byte UTF-8 character are all 0x80 or
	// above. "a\nb" becomes "a b", and a NUL becomes a space too, so InsertWithinMaximum does not
	// stop there.
	for (char& byte : line) {
		if ((uchar)byte < 0x20)
			byte = ' ';
	}
	ReplaceSelection(line.data(), (int32)line.size());
}

// #pragma mark - selection

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	// The ends may come in either order, and the caret goes to the later one: Select(5, 2) sets
	// anchor 2 and caret 5. The view does not scroll; ScrollToSelection does that.
	int32 length = TextLength();
	int32 start = qb::support::SnapToCodePointStart(fText.c_str(), length, std::min(startOffset, endOffset));
	int32 end = qb::support::SnapToCodePointStart(fText.c_str(), length, std::max(startOffset, endOffset));
	SetSelection(start, end);
}

void BTextView::SelectAll()
{
	if (fSelectable)
		SetSelection(0, TextLength());
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
	if (startOffset != NULL)
		*startOffset = std::min(fAnchor, fCaret);
	if (endOffset != NULL)
		*endOffset = std::max(fAnchor, fCaret);
}

// Extending keeps the anchor where it is. In a view that is not selectable it is ignored, so no
// selection can grow from the keys.
void BTextView::MoveCaret(int32 offset, bool extend)
{
	SetSelection(extend && fSelectable ? fAnchor : offset, offset);
	ScrollToOffset(fCaret);
}

// Sets both ends as given, without clamping or snapping, so callers must pass offsets that lie in
// the text. The anchor is the end that stays put and may lie after the caret.
void BTextView::SetSelection(int32 anchor, int32 caret)
{
	if (anchor == fAnchor && caret == fCaret)
		return;
	if (Window() != NULL) {
		// Only what changes is drawn again: the old selection or caret, and the new.
		InvalidateRange(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
		InvalidateRange(std::min(anchor, caret), std::max(anchor, caret));
	}
	fAnchor = anchor;
	fCaret = caret;
	// Both calls need the new ends in place: the first may invalidate the caret's new column, and
	// the second starts or stops the blinking depending on whether the selection is now empty.
	RestartCaretBlink();
	UpdateCaretBlink();
	// Collapsing a selection offers nothing, so a mere click does not replace what was offered
	// before.
	if (anchor != caret)
		OfferPrimarySelection();
}

void BTextView::OfferPrimarySelection() const
{
	int32 start = std::min(fAnchor, fCaret);
	int32 end = std::max(fAnchor, fCaret);
	if (start != end)
		qb::SetPrimarySelection(fText.substr((size_t)start, (size_t)(end - start)));
}

// #pragma mark - the clipboard

void BTextView::Cut(BClipboard* clipboard)
{
	if (!fEditable || fAnchor == fCaret)
		return;
	// Copied first, as DeleteRange removes the bytes that the copy reads.
	CopySelectionTo(clipboard);
	DeleteRange(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
}

void BTextView::Copy(BClipboard* clipboard)
{
	if (fSelectable && fAnchor != fCaret)
		CopySelectionTo(clipboard);
}

void BTextView::CopySelectionTo(BClipboard* clipboard)
{
	// The lock is held from Clear to Commit, so no other user of the clipboard sees it half
	// filled. Without the lock its content is left alone.
	if (clipboard == NULL || !clipboard->Lock())
		return;
	int32 start = std::min(fAnchor, fCaret);
	int32 end = std::max(fAnchor, fCaret);
	clipboard->Clear();
	clipboard->Data()->AddData(kTextMimeType, B_MIME_TYPE, fText.data() + start,
		(ssize_t)(end - start));
	clipboard->Commit();
	clipboard->Unlock();
}

void BTextView::Paste(BClipboard* clipboard)
{
	if (!AcceptsPaste(clipboard) || !clipboard->Lock())
		return;
	std::string text;
	const void* data = NULL;
	ssize_t size = 0;
	BMessage* content = clipboard->Data();
	bool found = content != NULL
		&& content->FindData(kTextMimeType, B_MIME_TYPE, &data, &size) == B_OK && size > 0;
	// The data belongs to the clipboard's message, so it is copied out before the lock is
	// released. Pasting then needs no lock.
	if (found)
		text.assign(static_cast<const char*>(data), (size_t)size);
	clipboard->Unlock();
	if (found)
		PasteText(text);
}

void BTextView::Clear()
{
	if (fEditable && fAnchor != fCaret)
		DeleteRange(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
}

bool BTextView::AcceptsPaste(BClipboard* clipboard)
{
	// Tells whether the view takes a paste at all; whether the clipboard holds text is found out
	// in Paste.
	return fEditable && clipboard != NULL;
}

// #pragma mark - settings

void BTextView::SetMaxBytes(int32 max)
{
	// A negative maximum counts as 0.
	fMaxBytes = std::max(0, max);
	if (TextLength() <= fMaxBytes)
		return;
	// The last whole character that fits stays.
	int32 cut = 0;
	// Ends because the text is known to be longer than fMaxBytes, so some boundary lies beyond it.
	// For "abc" and a maximum of 2 the steps are 1, 2 and 3, and cut stays at 2.
	for (int32 next = NextStop(0); next <= fMaxBytes; next = NextStop(next))
		cut = next;
	DeleteText(cut, TextLength());
	ScrollToOffset(fCaret);
}

int32 BTextView::MaxBytes() const
{
	return fMaxBytes;
}

void BTextView::DisallowChar(uint32 character)
{
	// Kept free of duplicates.
	if (std::find(fDisallowed.begin(), fDisallowed.end(), character) == fDisallowed.end())
		fDisallowed.push_back(character);
}

void BTextView::AllowChar(uint32 character)
{
	fDisallowed.erase(std::remove(fDisallowed.begin(), fDisallowed.end(), character),
		fDisallowed.end());
}

void BTextView::MakeEditable(bool editable)
{
	if (editable == fEditable)
		return;
	fEditable = editable;
	// The caret's column has to be drawn again, as the caret may appear or vanish with the
	// setting.
	Invalidate(CaretRect());
	UpdateCaretBlink();
}

bool BTextView::IsEditable() const
{
	return fEditable;
}

void BTextView::MakeSelectable(bool selectable)
{
	if (selectable == fSelectable)
		return;
	fSelectable = selectable;
	// An existing selection collapses to the caret, since the user could no longer change it.
	if (!selectable)
		SetSelection(fCaret, fCaret);
}

bool BTextView::IsSelectable() const
{
	return fSelectable;
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
}

bool BTextView::DoesWordWrap() const
{
	return fWordWrap;
}

void BTextView::SetAlignment(alignment align)
{
	if (align == fAlignment)
		return;
	// The layout stays valid: fStopX counts from the start of the text, and TextLeft works out the
	// alignment anew at each call.
	fAlignment = align;
	Invalidate();
}

alignment BTextView::Alignment() const
{
	return fAlignment;
}

void BTextView::SetTextRect(BRect rect)
{
	if (rect == fTextRect)
		return;
	fTextRect = rect;
	Invalidate();
	ScrollToOffset(fCaret);
}

BRect BTextView::TextRect() const
{
	return fTextRect;
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	// Goes through SetFont so that the widths are measured again. A new colour needs nothing but
	// drawing.
	if (font != NULL)
		SetFont(font, mode);
	if (color != NULL)
		fTextColor = *color;
	Invalidate();
}

void BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const
{
	// One font and one colour serve the whole text, so offset makes no difference.
	if (font != NULL)
		GetFont(font);
	if (color != NULL)
		*color = fTextColor;
}

// #pragma mark - geometry

int32 BTextView::OffsetAt(BPoint point) const
{
	// Finds the caret position nearest to the point; its height does not count. With stops at x 0,
	// 10 and 20, an x of 6 gives the second stop, while 5 is a tie and keeps the first. Points
	// beyond the text give its first or last stop. fStops holds at least offset 0, so there is a
	// result for empty text too.
	EnsureLayout();
	float x = point.x - TextLeft();
	size_t nearest = 0;
	for (size_t i = 1; i < fStops.size(); i++) {
		if (fabsf(fStopX[i] - x) < fabsf(fStopX[nearest] - x))
			nearest = i;
	}
	return fStops[nearest];
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
	if (height != NULL)
		*height = LineHeight();
	offset = std::max(0, std::min(offset, TextLength()));
	return BPoint(StopX(offset), LineTop());
}

// Scrolls sideways by no more than it takes to show the offset. With a text rectangle from 4 to
// 103, leftMargin is 4 and visible 100. A caret at x 150 in an unscrolled view gives 150 + 1 - 4 -
// 100 = 47, and a text ending at 205 allows up to 101, so 47 stands.
void BTextView::ScrollToOffset(int32 offset)
{
	EnsureLayout();
	BRect bounds = Bounds();
	// The text rectangle's margins stay clear on both sides of the caret.
	float leftMargin = std::max(0.0f, fTextRect.left);
	float visible = std::max(1.0f, fTextRect.right - leftMargin + 1);
	float x = floorf(StopX(std::max(0, std::min(offset, TextLength()))));
	float scroll = bounds.left;
	if (x < scroll + leftMargin)
		scroll = x - leftMargin;
	else if (x + 1 > scroll + leftMargin + visible)
		scroll = x + 1 - leftMargin - visible;
	// No blank beyond the end of the text while it could fill the view.
	float textEnd = ceilf(TextLeft() + fStopX.back()) + 1;
	float farthest = std::max(0.0f, textEnd - (leftMargin + visible));
	// Clamping also pulls the view back after a deletion: when the text fits, farthest is 0 and
	// the scroll returns to the start.
	scroll = std::max(0.0f, std::min(scroll, farthest));
	if (scroll != bounds.left)
		ScrollTo(floorf(scroll), bounds.top);
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(fCaret);
}

int32 BTextView::CountLines() const
{
	return 1;
}

int32 BTextView::CurrentLine() const
{
	return 0;
}

float BTextView::LineWidth(int32 lineNumber) const
{
	EnsureLayout();
	// The last stop is the end of the text, so its distance is the line's width.
	return lineNumber == 0 ? fStopX.back() : 0;
}

float BTextView::LineHeight(int32 lineNumber) const
{
	font_height metrics;
	GetFontHeight(&metrics);
	return ceilf(metrics.ascent + metrics.descent + metrics.leading);
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	return startLine <= 0 && endLine >= 0 ? LineHeight() : 0;
}

// #pragma mark - steps

int32 BTextView::NextStop(int32 offset) const
{
	return qb::render::NextClusterBoundary(fText.c_str(), TextLength(), offset);
}

int32 BTextView::PreviousStop(int32 offset) const
{
	return qb::render::PreviousClusterBoundary(fText.c_str(), TextLength(), offset);
}

int32 BTextView::NextWordEnd(int32 offset) const
{
	// Over what lies between words, then to the end of the word.
	int32 length = TextLength();
	const char* text = fText.c_str();
	// In "foo  bar" from offset 3, this loop passes the two spaces to 5 and the next one the word
	// to 8. With no further word the end of the text is returned.
	while (offset < length
		&& !qb::render::IsWordCharacter(qb::support::CodePointAt(text, length, offset))) {
		offset = NextStop(offset);
	}
	while (offset < length
		&& qb::render::IsWordCharacter(qb::support::CodePointAt(text, length, offset))) {
		offset = NextStop(offset);
	}
	return offset;
}

int32 BTextView::PreviousWordStart(int32 offset) const
{
	int32 length = TextLength();
	const char* text = fText.c_str();
	// Looks at the character that ends at the given offset, and is false at 0, which also ends the
	// second loop below.
	auto wordBefore = [&](int32 at) {
		return at > 0
			&& qb::render::IsWordCharacter(qb::support::CodePointAt(text, length, PreviousStop(at)));
	};
	// The mirror of NextWordEnd: in "foo  bar", offset 7 goes to 5, and offset 5 goes over the
	// spaces to 0.
	while (offset > 0 && !wordBefore(offset))
		offset = PreviousStop(offset);
	while (wordBefore(offset))
		offset = PreviousStop(offset);
	return offset;
}

void BTextView::WordAround(int32 offset, int32* start, int32* end) const
{
	// The run of word characters, or of the others, that holds the
	// character at offset (the one before it at the end of the text).
	int32 length = TextLength();
	const char* text = fText.c_str();
	if (length == 0) {
		*start = *end = 0;
		return;
	}
	// In "ab, cd" offset 2 holds the comma, so the run of the comma and the space, 2 to 4, is
	// returned. Offset 6 is the end of the text, so the 'd' before it counts and gives 4 to 6.
	int32 first = offset < length ? offset : PreviousStop(offset);
	bool word = qb::render::IsWordCharacter(qb::support::CodePointAt(text, length, first));
	auto sameKind = [&](int32 at) {
		return qb::render::IsWordCharacter(qb::support::CodePointAt(text, length, at)) == word;
	};
	int32 from = first;
	while (from > 0 && sameKind(PreviousStop(from)))
		from = PreviousStop(from);
	int32 to = NextStop(first);
	while (to < length && sameKind(to))
		to = NextStop(to);
	*start = from;
	*end = to;
}

// #pragma mark - layout and drawing

void BTextView::EnsureLayout() const
{
	if (fLayoutValid)
		return;
	fStops.clear();
	int32 length = TextLength();
	const char* text = fText.c_str();
	fStops.push_back(0);
	for (int32 offset = 0; offset < length;) {
		offset = qb::render::NextClusterBoundary(text, length, offset);
		fStops.push_back(offset);
	}
	// Sized first, because PrefixWidths writes straight into the array.
	fStopX.resize(fStops.size());
	BFont font;
	GetFont(&font);
	qb::render::PrefixWidths(qb::FaceOf(font), text, length, fStops.data(),
		(int32)fStops.size(), fStopX.data());
	fLayoutValid = true;
}

void BTextView::LayoutChanged()
{
	// To be called after a change to the text or font. Measuring waits until some geometry is next
	// asked for.
	fLayoutValid = false;
	Invalidate();
}

float BTextView::StopX(int32 offset) const
{
	EnsureLayout();
	// A binary search is possible because the stops are in rising order.
	auto found = std::lower_bound(fStops.begin(), fStops.end(), offset);
	if (found != fStops.end() && *found == offset)
		return TextLeft() + fStopX[size_t(found - fStops.begin())];
	// Inside a cluster, where only a program can put an end of the selection.
	BFont font;
	GetFont(&font);
	return TextLeft() + font.StringWidth(fText.c_str(), offset);
}

float BTextView::TextLeft() const
{
	EnsureLayout();
	// Free space beside the text. A rectangle 100 pixels wide and a text of 40 leave 60, so
	// right-aligned text starts 60 in and centred text 30. Text that is too wide starts at the
	// left whatever the alignment, so that scrolling begins at its start.
	float room = fTextRect.Width() + 1 - fStopX.back();
	if (room <= 0 || fAlignment == B_ALIGN_LEFT)
		return fTextRect.left;
	return fTextRect.left + floorf(fAlignment == B_ALIGN_RIGHT ? room : room / 2);
}

float BTextView::LineTop() const
{
	return fTextRect.top;
}

float BTextView::Baseline() const
{
	font_height metrics;
	GetFontHeight(&metrics);
	return LineTop() + ceilf(metrics.ascent);
}

BRect BTextView::CaretRect() const
{
	// Floored as in ScrollToOffset and RangeRect, so the caret, the scrolling and the selection's
	// edges agree on one pixel column.
	float x = floorf(StopX(fCaret));
	return BRect(x, LineTop(), x, LineTop() + LineHeight() - 1);
}

// Rectangles include their right edge, so the last column is the one before the end's. An empty
// range comes out one pixel inverted, which InvalidateRange puts right.
BRect BTextView::RangeRect(int32 start, int32 end) const
{
	return BRect(floorf(StopX(start)), LineTop(), floorf(StopX(end)) - 1,
		LineTop() + LineHeight() - 1);
}

void BTextView::InvalidateRange(int32 start, int32 end)
{
	// The caret's column at either end included.
	BRect area = RangeRect(start, end);
	// For an empty range at x 20 the rectangle runs from 20 to 19; this makes it 20 to 20, just
	// the caret's column.
	area.right += 1;
	Invalidate(area);
}

// #pragma mark - the caret

void BTextView::FocusChanged()
{
	// The selection's colour and the caret follow the focus.
	fCaretOn = true;
	Invalidate();
	UpdateCaretBlink();
	bool marked = IsFocus() && Window() != NULL && Window()->IsActive();
	// The border is marked only if the scroll view is the direct parent.
	if (fScrollView != NULL && Parent() == fScrollView)
		fScrollView->SetBorderHighlighted(marked);
}

bool BTextView::ShowsCaret() const
{
	return fEditable && fAnchor == fCaret && IsFocus() && Window() != NULL
		&& Window()->IsActive();
}

// Brings the runner into line with ShowsCaret: it is created when the caret begins to show and
// deleted when it stops. Calling it again without a change does nothing.
void BTextView::UpdateCaretBlink()
{
	bool blinks = ShowsCaret();
	if (blinks && fCaretBlink == NULL) {
		BMessage blink(kCaretBlink);
		fCaretBlink = new BMessageRunner(BMessenger(this), &blink, kCaretBlinkInterval);
	} else if (!blinks && fCaretBlink != NULL) {
		delete fCaretBlink;
		fCaretBlink = NULL;
	}
}

void BTextView::RestartCaretBlink()
{
	// The caret stays on while the user types or moves it.
	if (!fCaretOn) {
		// Set before invalidating, so the next Draw shows the caret.
		fCaretOn = true;
		if (Window() != NULL)
			Invalidate(CaretRect());
	}
	if (fCaretBlink != NULL)
		fCaretBlink->SetInterval(kCaretBlinkInterval);
}
