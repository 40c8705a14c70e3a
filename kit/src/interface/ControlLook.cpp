// SPDX-License-Identifier: MIT
#include "ControlLook.h"

#include <View.h>

#include <math.h>

namespace qb {

// Paints the common parts of controls with the view's own line and fill calls, in colours taken
// from ui_color or tinted from the panel colour. The drawing functions leave the view's high
// colour at whatever they set last, so a caller sets its own before drawing more. In two-toned
// rings the second pair of edges starts one pixel in from the corners, which keeps it from
// painting over the first pair.
rgb_color PanelColor()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

rgb_color OutlineColor()
{
	return ui_color(B_CONTROL_BORDER_COLOR);
}

rgb_color MarkColor(bool enabled)
{
	return enabled ? ui_color(B_CONTROL_TEXT_COLOR) : tint_color(PanelColor(), B_DARKEN_2_TINT);
}

rgb_color DrawBevel(BView* view, BRect frame, bool pressed, bool enabled)
{
	if (!frame.IsValid())
		return PanelColor();

	rgb_color panel = PanelColor();
	rgb_color face = pressed ? tint_color(panel, B_DARKEN_1_TINT) : panel;
	// Overrides the pressed face, and the later return skips the edges, so a disabled bevel is
	// flat whether pressed or not.
	if (!enabled)
		face = tint_color(panel, B_LIGHTEN_1_TINT);
	rgb_color light = pressed ? tint_color(panel, B_DARKEN_2_TINT) : ui_color(B_SHINE_COLOR);
	// When pressed, the lower right edges take the face colour and so disappear into it.
	rgb_color dark = pressed ? face : tint_color(panel, B_DARKEN_2_TINT);

	view->SetHighColor(enabled ? OutlineColor() : tint_color(panel, B_DARKEN_1_TINT));
	view->StrokeRect(frame);
	BRect inner = frame.InsetByCopy(1, 1);
	// A frame only one or two pixels across has no interior: 0 to 1 inset by one gives 1 to 0. The
	// outline is then all there is to draw.
	if (!inner.IsValid())
		return face;

	view->SetHighColor(face);
	view->FillRect(inner);
	if (!enabled)
		return face;

	view->SetHighColor(light);
	view->StrokeLine(inner.LeftBottom(), inner.LeftTop());
	view->StrokeLine(inner.LeftTop(), inner.RightTop());
	view->SetHighColor(dark);
	view->StrokeLine(inner.RightTop() + BPoint(0, 1), inner.RightBottom());
	view->StrokeLine(inner.RightBottom(), inner.LeftBottom() + BPoint(1, 0));
	return face;
}

void DrawArrow(BView* view, BRect frame, ArrowDirection direction, rgb_color color)
{
	float extent = fminf(frame.Width(), frame.Height());
	// Written as a negation so that a NaN extent is turned away too.
	if (!(extent >= 2))
		return;

	// Rows of the triangle grow by one pixel on each side: 7 wide, 4 deep in a 15-pixel box.
	int32 halfBase = (int32)(extent / 4);
	// Extents of 2 and 3 divide to zero; the smallest arrow is thus 3 wide and 2 deep.
	if (halfBase < 1)
		halfBase = 1;
	int32 depth = halfBase + 1;
	float centerX = floorf((frame.left + frame.right) / 2);
	float centerY = floorf((frame.top + frame.bottom) / 2);
	bool vertical = direction == kArrowUp || direction == kArrowDown;
	bool pointsToStart = direction == kArrowUp || direction == kArrowLeft;
	// The integer halving keeps rows on whole pixels. In a 15-pixel box the centre is 7 and depth
	// 4, so rows run from 5 to 8; an up arrow has its tip at 5, a down arrow at 8.
	float first = (vertical ? centerY : centerX) - depth / 2;

	view->SetHighColor(color);
	for (int32 row = 0; row < depth; row++) {
		// Row 0 is the tip.
		float along = pointsToStart ? first + row : first + depth - 1 - row;
		if (vertical)
			view->StrokeLine(BPoint(centerX - row, along), BPoint(centerX + row, along));
		else
			view->StrokeLine(BPoint(along, centerY - row), BPoint(along, centerY + row));
	}
}

void DrawSunkenFrame(BView* view, BRect frame, bool highlighted)
{
	BRect inner = frame.InsetByCopy(1, 1);
	if (highlighted) {
		view->SetHighColor(keyboard_navigation_color());
		view->StrokeRect(frame);
		view->StrokeRect(inner);
		return;
	}
	// Shadows at the top and left, light at the bottom and right.
	rgb_color panel = PanelColor();
	view->SetHighColor(tint_color(panel, B_DARKEN_1_TINT));
	view->StrokeLine(frame.LeftBottom(), frame.LeftTop());
	view->StrokeLine(frame.LeftTop(), frame.RightTop());
	view->SetHighColor(ui_color(B_SHINE_COLOR));
	view->StrokeLine(frame.RightTop() + BPoint(0, 1), frame.RightBottom());
	view->StrokeLine(frame.RightBottom(), frame.LeftBottom() + BPoint(1, 0));
	// The inner ring is darker at the top left, while its other two edges match the panel.
	view->SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
	view->StrokeLine(inner.LeftBottom(), inner.LeftTop());
	view->StrokeLine(inner.LeftTop(), inner.RightTop());
	view->SetHighColor(panel);
	view->StrokeLine(inner.RightTop() + BPoint(0, 1), inner.RightBottom());
	view->StrokeLine(inner.RightBottom(), inner.LeftBottom() + BPoint(1, 0));
}

void DrawFocusUnderline(BView* view, float left, float right, float baseline)
{
	view->SetHighColor(keyboard_navigation_color());
	// Rounds outwards to whole pixels, so a label from 18.4 to 60.2 is underlined from 18 to 61.
	view->StrokeLine(BPoint(floorf(left), baseline + 2), BPoint(ceilf(right), baseline + 2));
}

}  // namespace qb
