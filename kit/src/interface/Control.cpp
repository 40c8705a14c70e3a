// SPDX-License-Identifier: MIT
#include <Control.h>

#include <Message.h>
#include <Window.h>

#include <math.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  BInvoker(message, NULL, NULL),
	  fLabel(label != NULL ? label : ""),
	  fValue(B_CONTROL_OFF),
	  fEnabled(true),
	  fTracking(false)
{
}

BControl::~BControl()
{
}

void BControl::AttachedToWindow()
{
	// Controls sit on their parent's background; a transparent parent gives no colour to take.
	rgb_color background = ui_color(B_PANEL_BACKGROUND_COLOR);
	if (Parent() != NULL && Parent()->ViewColor() != B_TRANSPARENT_COLOR)
		background = Parent()->ViewColor();
	SetViewColor(background);
	SetLowColor(background);

	if (Target() == NULL)
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::WindowActivated(bool active)
{
	if (IsFocus())
		Invalidate();
	BView::WindowActivated(active);
}

void BControl::MakeFocus(bool focused)
{
	// The window may already have moved the focus on when it tells the old
	// focus, so redraw whatever IsFocus() said before.
	BView::MakeFocus(focused);
	Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes > 0 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		if (!IsEnabled())
			return;
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::SetLabel(const char* label)
{
	const char* newLabel = label != NULL ? label : "";
	if (fLabel == newLabel)
		return;
	fLabel = newLabel;
	Invalidate();
}

const char* BControl::Label() const
{
	return fLabel.c_str();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

int32 BControl::Value() const
{
	return fValue;
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// A disabled control takes no part in keyboard navigation.
	if (enabled)
		SetFlags(Flags() | B_NAVIGABLE);
	else
		SetFlags(Flags() & ~B_NAVIGABLE);
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
}

bool BControl::IsEnabled() const
{
	return fEnabled;
}

void BControl::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	if (width != NULL)
		*width = ceilf(StringWidth(Label()));
	if (height != NULL)
		*height = ceilf(metrics.ascent + metrics.descent + metrics.leading);
}

void BControl::ResizeToPreferred()
{
	float width = 0;
	float height = 0;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

status_t BControl::Invoke(BMessage* message)
{
	BMessage* model = message != NULL ? message : Message();
	if (model == NULL)
		return B_BAD_VALUE;

	BMessage copy(*model);
	// The source is the control as a view; BInvoker would name only its own part.
	if (!copy.HasPointer("source"))
		copy.AddPointer("source", static_cast<BView*>(this));
	copy.RemoveName("be:value");
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}

bool BControl::IsTracking() const
{
	return fTracking;
}

void BControl::SetTracking(bool tracking)
{
	fTracking = tracking;
}

void BControl::SetValueNoUpdate(int32 value)
{
	fValue = value;
}

bool BControl::ShowsFocusMark() const
{
	return IsEnabled() && IsFocus() && Window() != NULL && Window()->IsActive();
}
