// SPDX-License-Identifier: MIT
// The kit's input messages as every backend and the testing interface build them.
#ifndef QB_DISPLAY_INPUT_MESSAGES_H
#define QB_DISPLAY_INPUT_MESSAGES_H

#include <Message.h>
#include <Point.h>

namespace qb {
namespace display {

// A pointer event with "when", "where", "buttons", "modifiers" and, for a
// press, "clicks".
BMessage MakeMouseMessage(uint32 what, BPoint where, uint32 buttons, int32 clicks,
	uint32 modifiers);
// A key event with "bytes", each "byte", "key", "raw_char", "modifiers" and "when".
BMessage MakeKeyMessage(uint32 what, const char* bytes, int32 key, uint32 modifiers);

}  // namespace display
}  // namespace qb

#endif
