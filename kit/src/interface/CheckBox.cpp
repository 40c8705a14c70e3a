// SPDX-License-Identifier: MIT
#include <CheckBox.h>

#include <math.h>

#include "ControlLook.h"

namespace {

// Space between the box and the label, and after the label for the focus mark.
const float kLabelGap = 6;
const float kTrailingSpace = 2;

// Worked out in one place for both Draw and GetPreferredSize, so the size a check box asks for
// always matches what it paints.
struct CheckBoxLayout {
	BRect box;
	float labelLeft;
	float baseline;
};

// The box is as tall as the text, centred vertically, at the left edge.
CheckBoxLayout ComputeLayout(BRect bounds, const font_height& metrics)
{
	float textHeight = metrics.ascent + metrics.descent;
	// BRect edges are inclusive, hence the + 1 and - 1 below. With ascent 10.2 and descent 2.6 in
	// bounds 18 pixels tall, side is 12, the box covers rows 3 to 14, the label starts 18 from the
	// left and the baseline is 12.
	float side = floorf(textHeight);
	if (side < 5)
		side = 5;
	CheckBoxLayout layout;
	float boxTop = floorf(bounds.top + (bounds.Height() + 1 - side) / 2);
	layout.box = BRect(bounds.left, boxTop, bounds.left + side - 1, boxTop + side - 1);
	layout.labelLeft = bounds.left + side + kLabelGap;
	layout.baseline = floorf(bounds.top + (bounds.Height() + 1 - textHeight) / 2 + metrics.ascent);
	return layout;
}

}  // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fPressedInside(false)
{
}

BCheckBox::~BCheckBox()
{
}

void BCheckBox::Draw(BRect updateRect)
{
	font_height metrics;
	GetFontHeight(&metrics);
	CheckBoxLayout layout = ComputeLayout(Bounds(), metrics);
	bool enabled = IsEnabled();

	BRect box = layout.box;
	SetHighColor(enabled ? qb::OutlineColor() : qb::MarkColor(false));
	StrokeRect(box);
	BRect inside = box.InsetByCopy(1, 1);
	rgb_color well = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	// The disabled test comes first, so a control disabled during a press shows the plain panel
	// colour.
	if (!enabled)
		well = qb::PanelColor();
	else if (fPressedInside)
		well = tint_color(qb::PanelColor(), B_DARKEN_1_TINT);
	SetHighColor(well);
	FillRect(inside);

	if (Value() == B_CONTROL_ON) {
		// A tick: a short stroke down to the bottom third, a long one up to the right,
		// two pixels thick so it reads at small sizes.
		BRect mark = inside.InsetByCopy(2, 2);
		BPoint start(mark.left, floorf(mark.top + mark.Height() / 2));
		BPoint bottom(floorf(mark.left + mark.Width() / 3), mark.bottom);
		// Stops one pixel short of the right edge because the second pass below shifts the tick
		// right by one. In a 12-pixel box at x 0 the mark spans 3 to 8, and the passes end at 7
		// and 8.
		BPoint end(mark.right - 1, mark.top);
		SetHighColor(qb::MarkColor(enabled));
		for (float dx = 0; dx <= 1; dx++) {
			BPoint offset(dx, 0);
			StrokeLine(start + offset, bottom + offset);
			StrokeLine(bottom + offset, end + offset);
		}
	}

	SetDrawingMode(B_OP_COPY);
	SetLowColor(ViewColor());
	SetHighColor(qb::MarkColor(enabled));
	DrawString(Label(), BPoint(layout.labelLeft, layout.baseline));

	if (ShowsFocusMark()) {
		float width = StringWidth(Label());
		qb::DrawFocusUnderline(this, layout.labelLeft, layout.labelLeft + width - 1,
			layout.baseline);
	}
}

void BCheckBox::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressedInside = true;
	Invalidate();
	// Makes this view a listener for pointer events, so moves and the release still arrive outside
	// its bounds; otherwise the release would go to the view under the pointer and tracking would
	// not end.
	SetEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge, not on every move.
	if (inside == fPressedInside)
		return;
	fPressedInside = inside;
	Invalidate();
}

// Tracking, the event mask and the pressed look are all cleared before Invoke, so the control is
// at rest when its message goes out.
void BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	SetEventMask(0, 0);
	fPressedInside = false;
	Invalidate();
	// Letting go outside the bounds cancels the click: the value stays and no message is sent.
	if (Bounds().Contains(where)) {
		// Must precede Invoke, which copies the current value into the message.
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	// Only the label offset and the box size are used here, and neither depends on the height of
	// the bounds. With a side of 12 and a label 50 wide, the width is 12 + 6 + 50 + 2 = 70.
	CheckBoxLayout layout = ComputeLayout(BRect(0, 0, 0, 0), metrics);
	if (width != NULL)
		*width = ceilf(layout.labelLeft + StringWidth(Label()) + kTrailingSpace);
	if (height != NULL) {
		float textHeight = ceilf(metrics.ascent + metrics.descent + metrics.leading);
		*height = fmaxf(textHeight, layout.box.Height() + 1) + 2;
	}
}
