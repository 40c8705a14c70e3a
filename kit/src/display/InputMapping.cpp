// SPDX-License-Identifier: MIT
#include "display/InputMapping.h"

#include <InterfaceDefs.h>

namespace qb {
namespace display {

namespace {

// Turns held keys and mouse buttons into the platform's bits, keys through a table and buttons
// through a switch, keeping no state between calls.
struct ModifierBits {
	uint32 key;
	uint32 modifiers;
};

// A sided key also sets the bit shared by both sides, so a test for B_SHIFT_KEY alone matches
// either Shift.
const ModifierBits kModifierBits[] = {
	{kLeftShiftKey, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
	{kRightShiftKey, B_SHIFT_KEY | B_RIGHT_SHIFT_KEY},
	{kLeftControlKey, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
	{kRightControlKey, B_CONTROL_KEY | B_RIGHT_CONTROL_KEY},
	{kLeftAltKey, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
	{kRightAltKey, B_COMMAND_KEY | B_RIGHT_COMMAND_KEY},
	{kLeftLogoKey, B_OPTION_KEY | B_LEFT_OPTION_KEY},
	{kRightLogoKey, B_OPTION_KEY | B_RIGHT_OPTION_KEY},
	{kCapsLockOn, B_CAPS_LOCK},
	{kNumLockOn, B_NUM_LOCK},
};

}  // namespace

uint32 PlatformModifiers(uint32 held)
{
	uint32 modifiers = 0;
	for (const ModifierBits& bits : kModifierBits) {
		if ((held & bits.key) != 0)
			modifiers |= bits.modifiers;
	}
	return modifiers;
}

uint32 PlatformButton(uint32 number)
{
	switch (number) {
		case 1:
			return B_PRIMARY_MOUSE_BUTTON;
		case 2:
			return B_TERTIARY_MOUSE_BUTTON;
		case 3:
			return B_SECONDARY_MOUSE_BUTTON;
	}
	return 0;
}

uint32 PlatformButtons(uint32 held)
{
	uint32 buttons = 0;
	for (uint32 number = 1; number <= 3; number++) {
		// Held bits 5 (binary 101) name buttons 1 and 3, giving primary and secondary; bits above
		// the third are ignored.
		if ((held & (1u << (number - 1))) != 0)
			buttons |= PlatformButton(number);
	}
	return buttons;
}

int32 FunctionKeyCode(int number)
{
	// The range isn't checked: 12 gives B_F1_KEY + 11.
	return B_F1_KEY + number - 1;
}

char ControlCharacter(char letter)
{
	// 'c' gives 99 - 97 + 1 = 3; a capital 'C' stays as it is.
	return letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 1) : letter;
}

}  // namespace display
}  // namespace qb
