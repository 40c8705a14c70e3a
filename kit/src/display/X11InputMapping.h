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
// The character a key types, as UTF-8 with a NUL (text has room for 5
// bytes); false for none.
bool X11TypedText(KeySym key, char* text);

}  // namespace display
}  // namespace qb

#endif
