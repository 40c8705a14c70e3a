// SPDX-License-Identifier: MIT
#include "display/InputMessages.h"

#include <AppDefs.h>
#include <OS.h>

namespace qb {
namespace display {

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

BMessage MakeWheelMessage(BPoint where, float deltaX, float deltaY)
{
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddFloat("be:wheel_delta_x", deltaX);
	message.AddFloat("be:wheel_delta_y", deltaY);
	return message;
}

BMessage MakeKeyMessage(uint32 what, const char* bytes, int32 key, uint32 modifiers, bool repeat,
	int32 rawChar)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddInt32("modifiers", (int32)modifiers);
	message.AddInt32("key", key);
	message.AddString("bytes", bytes);
	for (const char* byte = bytes; *byte != '\0'; byte++)
		message.AddInt8("byte", (int8)*byte);
	message.AddInt32("raw_char", rawChar >= 0 ? rawChar : (int32)(uint8)bytes[0]);
	if (repeat)
		message.AddInt32("be:key_repeat", 1);
	return message;
}

BMessage MakeActivationMessage(bool active)
{
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddInt64("when", system_time());
	message.AddBool("active", active);
	return message;
}

BMessage MakeResizeMessage(float width, float height)
{
	BMessage message(B_WINDOW_RESIZED);
	message.AddInt64("when", system_time());
	message.AddFloat("width", width);
	message.AddFloat("height", height);
	return message;
}

BMessage MakeMoveMessage(BPoint where)
{
	BMessage message(B_WINDOW_MOVED);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	return message;
}

BMessage MakeCloseRequestMessage()
{
	return BMessage(B_QUIT_REQUESTED);
}

BMessage MakeExposureMessage(const render::IntRect& area, int64 order)
{
	BMessage message(kExposureMessage);
	message.AddInt32("left", area.left);
	message.AddInt32("top", area.top);
	message.AddInt32("right", area.right);
	message.AddInt32("bottom", area.bottom);
	message.AddInt64("order", order);
	return message;
}

bool ReadWhere(const BMessage& message, BPoint* where)
{
	return message.FindPoint("where", where) == B_OK;
}

bool ReadButtons(const BMessage& message, uint32* buttons)
{
	int32 held;
	if (message.FindInt32("buttons", &held) != B_OK)
		return false;
	*buttons = (uint32)held;
	return true;
}

bool ReadKey(const BMessage& message, const char** bytes, uint32* modifiers)
{
	if (message.FindString("bytes", bytes) != B_OK)
		return false;
	int32 held = 0;
	message.FindInt32("modifiers", &held);
	*modifiers = (uint32)held;
	return true;
}

bool ReadActivation(const BMessage& message, bool* active)
{
	return message.FindBool("active", active) == B_OK;
}

bool ReadResize(const BMessage& message, float* width, float* height)
{
	return message.FindFloat("width", width) == B_OK && message.FindFloat("height", height) == B_OK;
}

bool ReadMove(const BMessage& message, BPoint* where)
{
	return message.FindPoint("where", where) == B_OK;
}

bool ReadExposure(const BMessage& message, render::IntRect* area, int64* order)
{
	return message.FindInt32("left", &area->left) == B_OK
		&& message.FindInt32("top", &area->top) == B_OK
		&& message.FindInt32("right", &area->right) == B_OK
		&& message.FindInt32("bottom", &area->bottom) == B_OK
		&& message.FindInt64("order", order) == B_OK;
}

}  // namespace display
}  // namespace qb
