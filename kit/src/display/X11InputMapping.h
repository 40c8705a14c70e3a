// SPDX-License-Identifier: MIT
// X11's key and button codes read into the platform's, as the X11 display
// turns its events into the kit's messages.
#ifndef QB_DISPLAY_X11_INPUT_MAPPING_H
#define QB_DISPLAY_X11_INPUT_MAPPING_H

#include <SupportDefs.h>

#include <X11/X.h>

namespace qb {
namespace display {

// The platform's modifiers and buttons held in an event's state.
uint32 X11Modifiers(unsigned int state);
uint32 X11Buttons(unsigned int state);

// The byte of a key that types no text, 0 for the others.
char X11ControlByte(KeySym key);

// A printable ASCII character: what shortcuts are named by, whatever layout
// types text.
bool IsLatinKeysym(KeySym key);
// The character the key of an evdev keycode (the Linux key number plus 8)
// types on a US keyboard: a shortcut's letter where no layout has a Latin
// keysym on that key. 0 for keys outside the letters, digits and punctuation.
char UsCharacterOfEvdevKey(unsigned int keycode, bool shifted);

// Latin-1 text (what XLookupString gives) as UTF-8 with a NUL; utf8 has room
// for twice the length and one more.
void Latin1ToUtf8(const char* latin1, int length, char* utf8);

}  // namespace display
}  // namespace qb

#endif
