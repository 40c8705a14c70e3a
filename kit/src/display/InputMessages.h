// SPDX-License-Identifier: MIT
// The events a display backend posts to a window, as the kit's messages:
// built here by every backend and the testing interface, and read back here
// by the window, so that each field is named in one place. Display.h says
// which events a backend posts and when.
#ifndef QB_DISPLAY_INPUT_MESSAGES_H
#define QB_DISPLAY_INPUT_MESSAGES_H

#include <Message.h>
#include <Point.h>

#include "render/Render.h"
#include "support/TestingExport.h"

namespace qb {
namespace display {

enum {
	kExposureMessage = '_EXP'
};

// Every event but the close request and the exposure carries "when", the
// system_time() at which it was built. Coordinates are the window's.

// B_MOUSE_DOWN, B_MOUSE_UP or B_MOUSE_MOVED: "when", "where", "buttons"
// (held after the event), "modifiers" and, for a press, "clicks".
QB_EXPORT_FOR_TESTING BMessage MakeMouseMessage(uint32 what, BPoint where, uint32 buttons,
	int32 clicks, uint32 modifiers);
// B_MOUSE_WHEEL_CHANGED: "when", "where", "be:wheel_delta_x" and
// "be:wheel_delta_y", in steps, positive right and down.
QB_EXPORT_FOR_TESTING BMessage MakeWheelMessage(BPoint where, float deltaX, float deltaY);
// B_KEY_DOWN or B_KEY_UP: "when", "modifiers", "key" (the backend's own key
// code), "bytes" (the UTF-8 the key types), each "byte", "raw_char" (the
// character that names the key in shortcuts: Latin where the layout types
// other text, by default the first byte) and, for a press of a key already
// down, "be:key_repeat".
QB_EXPORT_FOR_TESTING BMessage MakeKeyMessage(uint32 what, const char* bytes, int32 key,
	uint32 modifiers, bool repeat = false, int32 rawChar = -1);
// B_WINDOW_ACTIVATED: "when" and "active".
QB_EXPORT_FOR_TESTING BMessage MakeActivationMessage(bool active);
// B_WINDOW_RESIZED: "when", "width" and "height" as Bounds() has them, the
// size in pixels less one.
QB_EXPORT_FOR_TESTING BMessage MakeResizeMessage(float width, float height);
// B_WINDOW_MOVED: "when" and "where", the content area's new left top on the screen.
BMessage MakeMoveMessage(BPoint where);
// B_QUIT_REQUESTED, as the close button asks.
QB_EXPORT_FOR_TESTING BMessage MakeCloseRequestMessage();
// kExposureMessage: "left", "top", "right", "bottom" (window pixels) and the
// backend's "order" stamp.
BMessage MakeExposureMessage(const render::IntRect& area, int64 order);

// The window's side. Each is false when the message lacks what it reads.
bool ReadWhere(const BMessage& message, BPoint* where);
bool ReadButtons(const BMessage& message, uint32* buttons);
bool ReadKey(const BMessage& message, const char** bytes, uint32* modifiers);
bool ReadActivation(const BMessage& message, bool* active);
bool ReadResize(const BMessage& message, float* width, float* height);
bool ReadMove(const BMessage& message, BPoint* where);
bool ReadExposure(const BMessage& message, render::IntRect* area, int64* order);

}  // namespace display
}  // namespace qb

#endif
