// SPDX-License-Identifier: MIT
#include "display/InputMessages.h"

#include <AppDefs.h>
#include <OS.h>

namespace qb {
namespace display {

// Builds mouse and key messages, each stamped with the system time at which it is made.
BMessage MakeMouseMessage(uint32 what, BPoint where, uint32 buttons, int32 clicks,
	uint32 modifiers)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddInt32("buttons", (int32)buttons);
	message.AddInt32("modifiers", (int32)modifiers);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	return message;
}

BMessage MakeKeyMessage(uint32 what, const char* bytes, int32 key, uint32 modifiers)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddInt32("modifiers", (int32)modifiers);
	message.AddInt32("key", key);
	message.AddString("bytes", bytes);
	// A character of several UTF-8 bytes adds one "byte" entry for each, in order; an empty string
	// adds none.
	for (const char* byte = bytes; *byte != '\0'; byte++)
		message.AddInt8("byte", (int8)*byte);
	// Going through uint8 keeps a first byte of 0x80 or more from turning negative.
	message.AddInt32("raw_char", (int32)(uint8)bytes[0]);
	return message;
}

}  // namespace display
}  // namespace qb
