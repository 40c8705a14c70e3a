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

TEST(InputMappingTest, X11KeysThatTypeNoTextTypeThePlatformsBytes)
{
	struct Case {
		KeySym key;
		char byte;  // 0 for a key that types text, or nothing
	};
	const Case cases[] = {
		{XK_Up, B_UP_ARROW},
		{XK_KP_Up, B_UP_ARROW},
		{XK_Page_Down, B_PAGE_DOWN},
		{XK_ISO_Left_Tab, B_TAB},
		{XK_KP_Enter, B_ENTER},
		{XK_F5, B_FUNCTION_KEY},
		{XK_a, 0},
		{XK_eacute, 0},
		{XK_Shift_L, 0},
	};
	for (const Case& test : cases)
		EXPECT_EQ(X11ControlByte(test.key), test.byte) << std::hex << test.key;
}

TEST(InputMappingTest, ShortcutsAreNamedByPrintableAscii)
{
	for (KeySym key : {(KeySym)XK_a, (KeySym)XK_C, (KeySym)XK_space, (KeySym)XK_1,
			(KeySym)XK_asciitilde})
		EXPECT_TRUE(IsLatinKeysym(key)) << std::hex << key;
	for (KeySym key : {(KeySym)XK_eacute, (KeySym)XK_Cyrillic_es, (KeySym)XK_Greek_pi,
			(KeySym)XK_hebrew_bet, (KeySym)XK_KP_1, (KeySym)XK_Return, (KeySym)NoSymbol})
		EXPECT_FALSE(IsLatinKeysym(key)) << std::hex << key;
}

TEST(InputMappingTest, EvdevKeysTypeWhatAUsKeyboardTypesThere)
{
	struct Case {
		unsigned int keycode;
		char plain;
		char shifted;
	};
	const Case cases[] = {
		{10, '1', '!'}, {19, '0', ')'}, {21, '=', '+'},
		{24, 'q', 'Q'}, {33, 'p', 'P'}, {35, ']', '}'},
		{38, 'a', 'A'}, {48, '\'', '"'}, {49, '`', '~'},
		{51, '\\', '|'}, {54, 'c', 'C'}, {61, '/', '?'},
		// Escape, Tab, Return, Shift, the space bar, the keypad's 1.
		{9, 0, 0}, {23, 0, 0}, {36, 0, 0}, {50, 0, 0}, {65, 0, 0}, {87, 0, 0},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(UsCharacterOfEvdevKey(test.keycode, false), test.plain) << test.keycode;
		EXPECT_EQ(UsCharacterOfEvdevKey(test.keycode, true), test.shifted) << test.keycode;
	}
}

TEST(InputMappingTest, Latin1TextBecomesUtf8)
{
	char utf8[16];
	Latin1ToUtf8("a\xe9\xdf", 3, utf8);
	EXPECT_STREQ(utf8, "a\xc3\xa9\xc3\x9f");
	Latin1ToUtf8("", 0, utf8);
	EXPECT_STREQ(utf8, "");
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
