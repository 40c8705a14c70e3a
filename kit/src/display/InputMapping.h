// SPDX-License-Identifier: MIT
// How a PC's keyboard and mouse map onto the platform's, the same for every
// backend: each reads its own key and button codes into these terms.
#ifndef QB_DISPLAY_INPUT_MAPPING_H
#define QB_DISPLAY_INPUT_MAPPING_H

#include <SupportDefs.h>

namespace qb {
namespace display {

// The modifier keys held, each side apart where the backend tells them apart.
enum ModifierKey {
	kLeftShiftKey = 1 << 0,
	kRightShiftKey = 1 << 1,
	kLeftControlKey = 1 << 2,
	kRightControlKey = 1 << 3,
	kLeftAltKey = 1 << 4,
	kRightAltKey = 1 << 5,
	kLeftLogoKey = 1 << 6,
	kRightLogoKey = 1 << 7,
	kCapsLockOn = 1 << 8,
	kNumLockOn = 1 << 9
};

// The platform's modifiers for the ModifierKey bits held. On a PC keyboard
// the platform's command key is Alt, its option key the logo key.
uint32 PlatformModifiers(uint32 held);

// The platform's button for a mouse button numbered as X11 and SDL both
// number them (1 left, 2 middle, 3 right); 0 for the others.
uint32 PlatformButton(uint32 number);
// The platform's buttons for bits that hold button n at bit n - 1.
uint32 PlatformButtons(uint32 held);

// The "key" of function key F<number>, 1 to 12: B_F1_KEY and on.
int32 FunctionKeyCode(int number);

// Control with a letter types the letter's control character (Control+C is
// 0x03); any other character stays as it is.
char ControlCharacter(char letter);

}  // namespace display
}  // namespace qb

#endif
