// SPDX-License-Identifier: MIT
#include <TextControl.h>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include <math.h>

#include "ControlLook.h"

namespace {

// The sunken frame around the field, and room between it and the text.
const float kFrameWidth = 2;
const float kTextPadding = 2;
// Between the label and the field, by default.
const float kLabelGap = 6;
// The narrowest field a preferred size leaves.
const float kMinimumFieldWidth = 30;

float LineHeightOf(const BView* view)
{
	font_height metrics;
	view->GetFontHeight(&metrics);
	return ceilf(metrics.ascent + metrics.descent + metrics.leading);
}

}  // namespace

namespace qb {

// The field's text view: it tells its control of every change, sends the
// control's message on Enter and when the focus leaves after a change, and
// has the control's frame show the focus.
class TextControlInput : public BTextView {
public:
	TextControlInput(BTextControl* control, BRect frame, uint32 flags)
		: BTextView(frame, "_input_", BRect(0, 0, -1, -1), B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_FRAME_EVENTS | flags),
		  fControl(control),
		  fChanged(false),
		  fFocused(false),
		  fChangeDepth(0),
		  fNoticePending(false)
	{
		FitTextRect();
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && bytes[0] == B_ENTER) {
			if (fControl->IsEnabled()) {
				fChanged = false;
				fControl->Invoke();
			}
			return;
		}
		AsOneChange([&] { BTextView::KeyDown(bytes, numBytes); });
	}

	void MouseDown(BPoint where) override
	{
		AsOneChange([&] { BTextView::MouseDown(where); });
	}

	void MessageReceived(BMessage* message) override
	{
		AsOneChange([&] { BTextView::MessageReceived(message); });
	}

	// The changes made by action (a typed key replacing a selection is a
	// deletion and an insertion) send one modification message.
	template <typename Action>
	void AsOneChange(Action action)
	{
		fChangeDepth++;
		action();
		if (--fChangeDepth == 0 && fNoticePending) {
			fNoticePending = false;
			NotifyModification();
		}
	}

	void MakeFocus(bool focus) override
	{
		// The window may have moved the focus on already when it tells the
		// old focus, so the view keeps its own account.
		BTextView::MakeFocus(focus);
		if (focus == fFocused)
			return;
		fFocused = focus;
		// Tabbing into a field selects its text, ready to be typed over; a
		// click places the caret itself.
		BMessage* message = Window() != NULL ? Window()->CurrentMessage() : NULL;
		if (focus && (message == NULL || message->what != B_MOUSE_DOWN))
			SelectAll();
		if (!focus && fChanged) {
			fChanged = false;
			fControl->Invoke();
		}
		fControl->InvalidateFieldFrame();
	}

	void DetachedFromWindow() override
	{
		fFocused = false;
		BTextView::DetachedFromWindow();
	}

	void WindowActivated(bool active) override
	{
		BTextView::WindowActivated(active);
		if (IsFocus())
			fControl->InvalidateFieldFrame();
	}

	void FrameResized(float newWidth, float newHeight) override
	{
		FitTextRect();
		BTextView::FrameResized(newWidth, newHeight);
	}

	// The text as set by the program is no change of the user's.
	void ForgetChanges() { fChanged = false; }

	// One line, centred in the height, padded at the sides.
	void FitTextRect()
	{
		BRect bounds = Bounds().OffsetToCopy(0, 0);
		float lineHeight = LineHeightOf(this);
		float top = floorf((bounds.Height() + 1 - lineHeight) / 2);
		SetTextRect(BRect(kTextPadding, top, bounds.right - kTextPadding, top + lineHeight - 1));
	}

protected:
	void InsertText(const char* text, int32 length, int32 offset,
		const text_run_array* runs) override
	{
		BTextView::InsertText(text, length, offset, runs);
		Changed();
	}

	void DeleteText(int32 fromOffset, int32 toOffset) override
	{
		BTextView::DeleteText(fromOffset, toOffset);
		Changed();
	}

private:
	void Changed()
	{
		fChanged = true;
		if (fChangeDepth > 0)
			fNoticePending = true;
		else
			NotifyModification();
	}

	void NotifyModification()
	{
		if (fControl->ModificationMessage() != NULL)
			fControl->Invoke(fControl->ModificationMessage());
	}

	BTextControl* fControl;
	bool fChanged;  // since the control's message was last sent
	bool fFocused;
	int32 fChangeDepth;
	bool fNoticePending;
};

}  // namespace qb

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode,
		(flags & ~B_NAVIGABLE) | B_FRAME_EVENTS),
	  fInput(NULL),
	  fModificationMessage(NULL),
	  fDivider(0),
	  fLabelAlignment(B_ALIGN_LEFT),
	  fNavigable((flags & B_NAVIGABLE) != 0)
{
	if (Label()[0] != '\0')
		fDivider = ceilf(StringWidth(Label())) + kLabelGap;
	fInput = new qb::TextControlInput(this, FieldFrame().InsetByCopy(kFrameWidth, kFrameWidth),
		flags & B_NAVIGABLE);
	fInput->SetText(text);
	fInput->ForgetChanges();
	AddChild(fInput);
}

BTextControl::~BTextControl()
{
	delete fModificationMessage;
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	UpdateFieldLook();
}

void BTextControl::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	font_height metrics;
	GetFontHeight(&metrics);
	// The label's baseline is the text's.
	BRect field = FieldFrame();
	float baseline = field.top + kFrameWidth + fInput->TextRect().top + ceilf(metrics.ascent);
	float labelRoom = fDivider - kLabelGap;
	float labelWidth = StringWidth(Label());
	float left = bounds.left;
	if (fLabelAlignment == B_ALIGN_RIGHT)
		left = floorf(bounds.left + labelRoom - labelWidth);
	else if (fLabelAlignment == B_ALIGN_CENTER)
		left = floorf(bounds.left + (labelRoom - labelWidth) / 2);
	SetDrawingMode(B_OP_COPY);
	SetLowColor(ViewColor());
	SetHighColor(qb::MarkColor(IsEnabled()));
	DrawString(Label(), BPoint(left, baseline));

	bool highlighted = IsEnabled() && fInput->IsFocus() && Window() != NULL
		&& Window()->IsActive();
	qb::DrawSunkenFrame(this, field, highlighted);
}

void BTextControl::FrameResized(float newWidth, float newHeight)
{
	// A field built without room has none to grow from: it is placed anew.
	LayOutField();
	Invalidate();
	BControl::FrameResized(newWidth, newHeight);
}

void BTextControl::MouseDown(BPoint where)
{
	if (IsEnabled() && !fInput->IsFocus())
		fInput->MakeFocus(true);
}

void BTextControl::MakeFocus(bool focused)
{
	fInput->MakeFocus(focused);
}

void BTextControl::SetText(const char* text)
{
	fInput->AsOneChange([&] { fInput->SetText(text); });
	fInput->ForgetChanges();
}

const char* BTextControl::Text() const
{
	return fInput->Text();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BTextControl::ModificationMessage() const
{
	return fModificationMessage;
}

void BTextControl::SetDivider(float position)
{
	if (!isfinite(position) || position == fDivider)
		return;
	fDivider = fmaxf(0, floorf(position));
	LayOutField();
	Invalidate();
}

float BTextControl::Divider() const
{
	return fDivider;
}

void BTextControl::SetAlignment(alignment forLabel, alignment forText)
{
	fLabelAlignment = forLabel;
	fInput->SetAlignment(forText);
	Invalidate();
}

void BTextControl::GetAlignment(alignment* forLabel, alignment* forText) const
{
	if (forLabel != NULL)
		*forLabel = fLabelAlignment;
	if (forText != NULL)
		*forText = fInput->Alignment();
}

BTextView* BTextControl::TextView() const
{
	return fInput;
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	BControl::SetEnabled(enabled);
	// The field, not the control, takes part in keyboard navigation.
	SetFlags(Flags() & ~B_NAVIGABLE);
	if (fNavigable && enabled)
		fInput->SetFlags(fInput->Flags() | B_NAVIGABLE);
	else
		fInput->SetFlags(fInput->Flags() & ~B_NAVIGABLE);
	if (!enabled && fInput->IsFocus())
		fInput->MakeFocus(false);
	fInput->MakeEditable(enabled);
	fInput->MakeSelectable(enabled);
	UpdateFieldLook();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fmaxf(Bounds().Width(), fDivider + kMinimumFieldWidth);
	if (height != NULL)
		*height = LineHeightOf(this) + 2 * (kFrameWidth + kTextPadding);
}

BRect BTextControl::FieldFrame() const
{
	BRect bounds = Bounds();
	return BRect(bounds.left + fDivider, bounds.top, bounds.right, bounds.bottom);
}

void BTextControl::LayOutField()
{
	BRect frame = FieldFrame().InsetByCopy(kFrameWidth, kFrameWidth);
	fInput->MoveTo(frame.LeftTop());
	fInput->ResizeTo(frame.Width(), frame.Height());
}

void BTextControl::InvalidateFieldFrame()
{
	// The frame's rings only; the field inside draws itself.
	BRect field = FieldFrame();
	float inset = kFrameWidth - 1;
	Invalidate(BRect(field.left, field.top, field.right, field.top + inset));
	Invalidate(BRect(field.left, field.bottom - inset, field.right, field.bottom));
	Invalidate(BRect(field.left, field.top, field.left + inset, field.bottom));
	Invalidate(BRect(field.right - inset, field.top, field.right, field.bottom));
}

void BTextControl::UpdateFieldLook()
{
	bool enabled = IsEnabled();
	rgb_color background = enabled ? ui_color(B_DOCUMENT_BACKGROUND_COLOR)
		: tint_color(qb::PanelColor(), B_LIGHTEN_1_TINT);
	rgb_color text = enabled ? ui_color(B_DOCUMENT_TEXT_COLOR) : qb::MarkColor(false);
	fInput->SetViewColor(background);
	fInput->SetLowColor(background);
	fInput->SetFontAndColor(NULL, 0, &text);
	fInput->Invalidate();
}
