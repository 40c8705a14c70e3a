// SPDX-License-Identifier: MIT
#include <InterfaceDefs.h>

// Supplies the kit's fixed palette and derives lighter or darker shades from a colour. The palette
// is a plain switch, and a value it does not list comes out black. Tinting works on red, green and
// blue separately and keeps alpha.
rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_PANEL_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
			return make_color(0, 0, 0);
		case B_DOCUMENT_BACKGROUND_COLOR:
		case B_CONTROL_BACKGROUND_COLOR:
		case B_SHINE_COLOR:
			return make_color(255, 255, 255);
		case B_CONTROL_BORDER_COLOR:
			return make_color(96, 96, 96);
		case B_CONTROL_HIGHLIGHT_COLOR:
			return make_color(102, 152, 203);
		case B_KEYBOARD_NAVIGATION_COLOR:
			return make_color(0, 0, 229);
		case B_SHADOW_COLOR:
			return make_color(0, 0, 0);
	}
	return make_color(0, 0, 0);
}

rgb_color keyboard_navigation_color()
{
	return ui_color(B_KEYBOARD_NAVIGATION_COLOR);
}

// A tint of 1 changes nothing, 0 gives white and 2 black. For channel 216, 0.5 gives 235.5,
// rounded to 236, and 1.5 gives 108.
static uint8 TintChannel(uint8 channel, float tint)
{
	float value;
	if (tint <= 1.0f)
		value = 255.0f - (255.0f - channel) * tint;  // towards white
	else
		value = channel * (2.0f - tint);  // towards black
	// Tints above 2 or below 0 overshoot the channel's range.
	if (value < 0.0f)
		value = 0.0f;
	if (value > 255.0f)
		value = 255.0f;
	return (uint8)(value + 0.5f);
}

rgb_color tint_color(rgb_color color, float tint)
{
	return make_color(TintChannel(color.red, tint), TintChannel(color.green, tint),
		TintChannel(color.blue, tint), color.alpha);
}
