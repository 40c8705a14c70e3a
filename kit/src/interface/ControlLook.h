// SPDX-License-Identifier: MIT
// Drawing shared by the kit's controls, so buttons, check boxes and scroll
// bars share one look. Everything goes through the view's drawing operations.
#ifndef QB_INTERFACE_CONTROL_LOOK_H
#define QB_INTERFACE_CONTROL_LOOK_H

#include <InterfaceDefs.h>
#include <Rect.h>

class BView;

namespace qb {

enum ArrowDirection {
	kArrowUp,
	kArrowDown,
	kArrowLeft,
	kArrowRight
};

rgb_color PanelColor();
rgb_color OutlineColor();
// Text and marks: black, or grey when the control is disabled.
rgb_color MarkColor(bool enabled);

// A panel bevel filling frame: a dark outline around light top-left and dark
// bottom-right edges; pressed, the edges swap and the face darkens. Returns
// the face colour, for text drawn on it.
rgb_color DrawBevel(BView* view, BRect frame, bool pressed, bool enabled = true);

// A small filled triangle centred in frame, pointing in direction.
void DrawArrow(BView* view, BRect frame, ArrowDirection direction, rgb_color color);

// A two-pixel frame sunk into the panel around a well (a scroll view's
// target, a text field); highlighted, both rings take the keyboard-navigation
// colour.
void DrawSunkenFrame(BView* view, BRect frame, bool highlighted);

// The keyboard-navigation mark under a label drawn from left to right at baseline.
void DrawFocusUnderline(BView* view, float left, float right, float baseline);

}  // namespace qb

#endif
