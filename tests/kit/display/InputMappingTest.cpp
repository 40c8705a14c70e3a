// SPDX-License-Identifier: MIT
// The keyboard and mouse as the X11 display reads them into the platform's
// terms, through the mapping every backend shares: the modifier keys, the
// buttons (numbered 1 left, 2 middle, 3 right), the keys that type no text
// and the characters the others type.
// GoogleTest comes first: X11's headers define None.
#include <gtest/gtest.h>

#include "display/InputMapping.h"
#include "display/X11InputMapping.h"

#include <InterfaceDefs.h>

#include <X11/keysym.h>

#include <string>

namespace {

using namespace qb::display;

TEST(InputMappingTest, X11ModifierStateBecomesThePlatformsModifiers)
{
	struct Case {
		unsigned int state;
		uint32 modifiers;
	};
	const Case cases[] = {
		{0, 0},
		{ShiftMask, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
		{ControlMask, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
		// Alt is the command key, the logo key the option key.
		{Mod1Mask, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
		{Mod4Mask, B_OPTION_KEY | B_LEFT_OPTION_KEY},
		{LockMask, B_CAPS_LOCK},
		{Mod2Mask, B_NUM_LOCK},
		{ShiftMask | ControlMask | Button1Mask,
			B_SHIFT_KEY | B_LEFT_SHIFT_KEY | B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
	};
	for (const Case& test : cases)
		EXPECT_EQ(X11Modifiers(test.state), test.modifiers) << std::hex << test.state;
	// A backend that tells the sides apart gets the right-hand bits.
	EXPECT_EQ(PlatformModifiers(kRightShiftKey | kRightAltKey),
		uint32(B_SHIFT_KEY | B_RIGHT_SHIFT_KEY | B_COMMAND_KEY | B_RIGHT_COMMAND_KEY));
}

TEST(InputMappingTest, ButtonsKeepTheirMeaningWhicheverWayTheyAreCounted)
{
	struct Case {
		uint32 number;
		unsigned int x11State;
		uint32 button;
	};
	const Case cases[] = {
		{1, Button1Mask, B_PRIMARY_MOUSE_BUTTON},
		{2, Button2Mask, B_TERTIARY_MOUSE_BUTTON},
		{3, Button3Mask, B_SECONDARY_MOUSE_BUTTON},
		// The wheel's buttons are no buttons held.
		{4, Button4Mask, 0},
		{5, Button5Mask, 0},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(PlatformButton(test.number), test.button) << test.number;
		EXPECT_EQ(PlatformButtons(1u << (test.number - 1)), test.button) << test.number;
		EXPECT_EQ(X11Buttons(test.x11State | ShiftMask), test.button) << test.number;
	}
	EXPECT_EQ(X11Buttons(Button1Mask | Button3Mask),
		uint32(B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON));
}

TEST(InputMappingTest, X11KeysTypeTheirBytes)
{
	struct Case {
		KeySym key;
		std::string bytes;  // empty for a key that types nothing
	};
	const Case cases[] = {
		{XK_Up, std::string(1, B_UP_ARROW)},
		{XK_KP_Up, std::string(1, B_UP_ARROW)},
		{XK_Page_Down, std::string(1, B_PAGE_DOWN)},
		{XK_ISO_Left_Tab, std::string(1, B_TAB)},
		{XK_KP_Enter, std::string(1, B_ENTER)},
		{XK_F5, std::string(1, B_FUNCTION_KEY)},
		{XK_a, "a"},
		{XK_eacute, "\xc3\xa9"},
		// Keysyms beyond Latin-1 carry their character's code.
		{0x10020ac, "\xe2\x82\xac"},
		{0x101f600, "\xf0\x9f\x98\x80"},
		{XK_Shift_L, ""},
	};
	for (const Case& test : cases) {
		char text[8] = {0};
		std::string typed;
		if (char control = X11ControlByte(test.key))
			typed = std::string(1, control);
		else if (X11TypedText(test.key, text))
			typed = text;
		EXPECT_EQ(typed, test.bytes) << std::hex << test.key;
	}
}

TEST(InputMappingTest, ControlWithALetterTypesItsControlCharacter)
{
	EXPECT_EQ(ControlCharacter('a'), '\x01');
	EXPECT_EQ(ControlCharacter('c'), '\x03');
	EXPECT_EQ(ControlCharacter('z'), '\x1a');
	for (char other : {'A', '1', ' ', '[', '\x7f'})
		EXPECT_EQ(ControlCharacter(other), other);
}

}  // namespace
