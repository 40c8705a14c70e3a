// SPDX-License-Identifier: MIT
// A view that shows and edits text: one line of UTF-8, with a caret, a
// selection, the clipboard and horizontal scrolling that keeps the caret in
// sight. Offsets are bytes of UTF-8; the caret and every deletion stop only
// between whole characters (a base with its combining marks).
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <View.h>

#include <string>
#include <vector>

class BClipboard;
class BMessageRunner;

// Styles of a stretch of text. The view draws one font and colour for the
// whole text: runs given to it are accepted and not applied.
struct text_run {
	int32 offset;
	BFont font;
	rgb_color color;
};

struct text_run_array {
	int32 count;
	text_run runs[1];
};

class BTextView : public BView {
public:
	// textRect: where the text lies, in the view's coordinates.
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
		uint32 flags);
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
		const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
	virtual ~BTextView();

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	// A click places the caret (with Shift it extends the selection), a
	// double click selects a word, a triple click everything; dragging
	// selects. The middle button pastes the primary selection where it clicks.
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	// Typing, the arrows (by word with Control), Home and End (with Shift
	// they select), Backspace and Delete, Control with A, X, C and V, and
	// Tab to move on.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	// B_CUT, B_COPY, B_PASTE and B_SELECT_ALL, through be_clipboard.
	virtual void MessageReceived(BMessage* message);
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void FrameResized(float newWidth, float newHeight);
	// A scroll view around the text view shows its focus with its border.
	virtual void TargetedByScrollView(BScrollView* scrollView);
	virtual void SetFont(const BFont* font, uint32 mask = 0x000001FF);

	// The text, with the caret before it. Runs are not applied (see text_run).
	void SetText(const char* text, const text_run_array* runs = NULL);
	void SetText(const char* text, int32 length, const text_run_array* runs = NULL);
	const char* Text() const;
	int32 TextLength() const;
	// Copies length bytes from offset (fewer at the end) and a NUL.
	void GetText(int32 offset, int32 length, char* buffer) const;
	// 0 outside the text.
	uchar ByteAt(int32 offset) const;

	// At the start of the selection, which moves behind what was inserted.
	void Insert(const char* text, const text_run_array* runs = NULL);
	void Insert(const char* text, int32 length, const text_run_array* runs = NULL);
	void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = NULL);
	// The selection, or the bytes from start to finish.
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);

	virtual void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* startOffset, int32* endOffset) const;

	// The selection's text as "text/plain" of B_MIME_TYPE.
	virtual void Cut(BClipboard* clipboard);
	virtual void Copy(BClipboard* clipboard);
	// In a single line, line breaks and tabs of pasted text become spaces.
	virtual void Paste(BClipboard* clipboard);
	// Deletes the selection.
	void Clear();
	virtual bool AcceptsPaste(BClipboard* clipboard);

	// Insertions are cut, between characters, to keep the text within max bytes.
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const;
	// Characters the user cannot type.
	void DisallowChar(uint32 character);
	void AllowChar(uint32 character);

	void MakeEditable(bool editable = true);
	bool IsEditable() const;
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const;
	// Kept; the view shows one line, so wrapping changes nothing.
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const;
	// Where text narrower than the text rectangle lies in it.
	void SetAlignment(alignment align);
	alignment Alignment() const;

	void SetTextRect(BRect rect);
	BRect TextRect() const;
	void SetFontAndColor(const BFont* font, uint32 mode = 0x000001FF,
		const rgb_color* color = NULL);
	void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = NULL) const;

	// The offset nearest to point, in the view's coordinates.
	int32 OffsetAt(BPoint point) const;
	// The top of the caret before offset; height gets the line's height.
	BPoint PointAt(int32 offset, float* height = NULL) const;
	// Scrolls horizontally just far enough to show the offset's caret.
	void ScrollToOffset(int32 offset);
	void ScrollToSelection();

	int32 CountLines() const;
	int32 CurrentLine() const;
	float LineWidth(int32 lineNumber = 0) const;
	float LineHeight(int32 lineNumber = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;

protected:
	// Every change of the text goes through these two; a subclass that
	// overrides them calls them to have the change made.
	virtual void InsertText(const char* text, int32 length, int32 offset,
		const text_run_array* runs);
	virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
	BTextView(const BTextView&);
	BTextView& operator=(const BTextView&);

	void Init(BRect textRect, const BFont* font, const rgb_color* color);

	// Edits as the user makes them: within the maximum, drawn, kept in sight.
	void ReplaceSelection(const char* text, int32 length);
	void DeleteRange(int32 start, int32 end);
	int32 InsertWithinMaximum(int32 offset, const char* text, int32 length);
	void PasteText(const std::string& text);
	void CopySelectionTo(BClipboard* clipboard);

	// A drag's selection, from where it started to where.
	void TrackTo(BPoint where);
	// Moves the caret to offset; extending keeps the other end of the selection.
	void MoveCaret(int32 offset, bool extend);
	void SetSelection(int32 anchor, int32 caret);
	void OfferPrimarySelection() const;
	int32 Caret() const { return fCaret; }

	// Cluster and word steps from offset.
	int32 NextStop(int32 offset) const;
	int32 PreviousStop(int32 offset) const;
	int32 NextWordEnd(int32 offset) const;
	int32 PreviousWordStart(int32 offset) const;
	void WordAround(int32 offset, int32* start, int32* end) const;

	// The layout of the one line: the caret's stops and their x.
	void EnsureLayout() const;
	void LayoutChanged();
	float StopX(int32 offset) const;
	float TextLeft() const;
	float LineTop() const;
	float Baseline() const;
	BRect CaretRect() const;
	BRect RangeRect(int32 start, int32 end) const;
	void InvalidateRange(int32 start, int32 end);
	void ClampScroll();

	// The caret shows while the view is focused in an active window,
	// editable, with nothing selected; it blinks by a runner meanwhile.
	bool ShowsCaret() const;
	// The focus marks: the caret's blink and the scroll view's border.
	void FocusChanged();
	void UpdateCaretBlink();
	void RestartCaretBlink();

	std::string fText;
	int32 fAnchor;
	int32 fCaret;
	int32 fMaxBytes;
	bool fEditable;
	bool fSelectable;
	bool fWordWrap;
	alignment fAlignment;
	BRect fTextRect;
	rgb_color fTextColor;
	std::vector<uint32> fDisallowed;

	mutable bool fLayoutValid;
	mutable std::vector<int32> fStops;
	mutable std::vector<float> fStopX;

	BScrollView* fScrollView;
	BMessageRunner* fCaretBlink;
	bool fCaretOn;

	// A drag selects from the anchor's word or character to the pointer's.
	bool fTracking;
	bool fTrackingWords;
	int32 fTrackStart;
	int32 fTrackEnd;
};

#endif
