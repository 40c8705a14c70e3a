// SPDX-License-Identifier: MIT
#include <Button.h>

#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <Window.h>

#include <math.h>

#include "ControlLook.h"

namespace {

// Room between the label and the bevel's sides, and above and below the text.
const float kLabelSidePadding = 12;
const float kLabelVerticalPadding = 11;
// How long a key press shows the button pressed.
const bigtime_t kKeyPressLook = 50000;
// Sent to the button itself when that time is over.
const uint32 kKeyPressEnded = 'BTkp';

}  // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fIsDefault(false),
	  fKeyPressEnd(NULL)
{
}

BButton::~BButton()
{
	delete fKeyPressEnd;
}

void BButton::Draw(BRect updateRect)
{
	BRect bevel = Bounds();
	if (fIsDefault) {
		SetHighColor(qb::OutlineColor());
		StrokeRect(bevel);
		bevel.InsetBy(1, 1);
	}
	rgb_color face = qb::DrawBevel(this, bevel, Value() == B_CONTROL_ON, IsEnabled());

	font_height metrics;
	GetFontHeight(&metrics);
	float labelWidth = StringWidth(Label());
	BRect bounds = Bounds();
	float left = floorf(bounds.left + (bounds.Width() + 1 - labelWidth) / 2);
	float baseline = floorf(bounds.top + (bounds.Height() + 1 - metrics.ascent - metrics.descent) / 2
		+ metrics.ascent);

	// In copy mode the glyphs blend from the low colour, so it must be the face.
	SetDrawingMode(B_OP_COPY);
	SetLowColor(face);
	SetHighColor(qb::MarkColor(IsEnabled()));
	DrawString(Label(), BPoint(left, baseline));
	SetLowColor(ViewColor());

	if (ShowsFocusMark())
		qb::DrawFocusUnderline(this, left, left + labelWidth - 1, baseline);
}

void BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetValue(B_CONTROL_ON);
	SetEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!IsTracking())
		return;
	SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	SetEventMask(0, 0);
	if (Bounds().Contains(where)) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
	SetValue(B_CONTROL_OFF);
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0 || (bytes[0] != B_SPACE && bytes[0] != B_ENTER)) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	if (!IsEnabled())
		return;

	// The press is handled at once, so presses never wait behind one another
	// however fast they come; a runner ends the pressed look, and each press
	// starts its time over.
	SetValue(B_CONTROL_ON);
	Invoke();
	delete fKeyPressEnd;
	BMessage ended(kKeyPressEnded);
	fKeyPressEnd = new BMessageRunner(BMessenger(this), &ended, kKeyPressLook, 1);
}

void BButton::MessageReceived(BMessage* message)
{
	if (message->what == kKeyPressEnded)
		EndKeyPressLook(true);
	else
		BControl::MessageReceived(message);
}

void BButton::DetachedFromWindow()
{
	// The runner's message could no longer reach the button; leaving the
	// window, it has nothing to redraw.
	if (fKeyPressEnd != NULL)
		EndKeyPressLook(false);
	BControl::DetachedFromWindow();
}

void BButton::EndKeyPressLook(bool redraw)
{
	delete fKeyPressEnd;
	fKeyPressEnd = NULL;
	// A mouse press that began meanwhile keeps the button down itself.
	if (IsTracking())
		return;
	if (redraw)
		SetValue(B_CONTROL_OFF);
	else
		SetValueNoUpdate(B_CONTROL_OFF);
}

void BButton::MakeDefault(bool isDefault)
{
	if (isDefault == fIsDefault)
		return;
	fIsDefault = isDefault;
	Invalidate();
}

bool BButton::IsDefault() const
{
	return fIsDefault;
}

void BButton::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	if (width != NULL)
		*width = ceilf(StringWidth(Label()) + 2 * kLabelSidePadding);
	if (height != NULL)
		*height = ceilf(metrics.ascent + metrics.descent + metrics.leading + kLabelVerticalPadding);
}
