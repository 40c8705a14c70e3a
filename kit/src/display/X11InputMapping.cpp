// SPDX-License-Identifier: MIT
#include "display/X11InputMapping.h"

#include <InterfaceDefs.h>

#include "display/InputMapping.h"
#include "support/Utf8.h"

#include <X11/keysym.h>

namespace qb {
namespace display {

// Translates the state mask and keysyms of X11 events into the kit's modifiers, buttons, control
// bytes and UTF-8 text, keeping nothing between calls. State bits are rearranged and handed to the
// shared platform mapping. No keysym gets both a control byte and text, so the two lookups can run
// in either order.
uint32 X11Modifiers(unsigned int state)
{
	// X11 tells no sides apart: the left keys stand for both.
	uint32 held = 0;
	if (state & ShiftMask)
		held |= kLeftShiftKey;
	if (state & ControlMask)
		held |= kLeftControlKey;
	if (state & Mod1Mask)
		held |= kLeftAltKey;
	if (state & Mod4Mask)
		held |= kLeftLogoKey;
	if (state & LockMask)
		held |= kCapsLockOn;
	if (state & Mod2Mask)
		held |= kNumLockOn;
	return PlatformModifiers(held);
}

// The division also drops the modifier bits below Button1Mask: Button3Mask with ShiftMask, 0x401,
// becomes 4.
uint32 X11Buttons(unsigned int state)
{
	// Button n's bit is Button1Mask's moved up by n - 1.
	return PlatformButtons(state / Button1Mask);
}

char X11ControlByte(KeySym key)
{
	switch (key) {
		case XK_Up:
		case XK_KP_Up:
			return B_UP_ARROW;
		case XK_Down:
		case XK_KP_Down:
			return B_DOWN_ARROW;
		case XK_Left:
		case XK_KP_Left:
			return B_LEFT_ARROW;
		case XK_Right:
		case XK_KP_Right:
			return B_RIGHT_ARROW;
		case XK_Page_Up:
		case XK_KP_Page_Up:
			return B_PAGE_UP;
		case XK_Page_Down:
		case XK_KP_Page_Down:
			return B_PAGE_DOWN;
		case XK_Home:
		case XK_KP_Home:
			return B_HOME;
		case XK_End:
		case XK_KP_End:
			return B_END;
		case XK_Tab:
		// Shift+Tab commonly arrives as this keysym rather than XK_Tab.
		case XK_ISO_Left_Tab:
			return B_TAB;
		case XK_Return:
		case XK_KP_Enter:
			return B_ENTER;
		case XK_Escape:
			return B_ESCAPE;
		case XK_BackSpace:
			return B_BACKSPACE;
		case XK_Delete:
		case XK_KP_Delete:
			return B_DELETE;
		case XK_Insert:
		case XK_KP_Insert:
			return B_INSERT;
	}
	// Twelve keys share this byte, so it cannot tell which was pressed.
	if (key >= XK_F1 && key <= XK_F12)
		return B_FUNCTION_KEY;
	return 0;
}

bool X11TypedText(KeySym key, char* text)
{
	uint32 code = 0;
	// Latin-1 keysyms equal their code points; others carry theirs above 0x01000000, so 0x010020ac
	// gives U+20AC.
	if ((key >= 0x20 && key <= 0x7e) || (key >= 0xa0 && key <= 0xff))
		code = (uint32)key;
	else if ((key & 0xff000000) == 0x01000000)
		code = (uint32)(key & 0x00ffffff);
	// Here text is left unwritten.
	if (code == 0)
		return false;
	size_t length = support::EncodeUtf8(code, text);
	text[length] = '\0';
	return length > 0;
}

}  // namespace display
}  // namespace qb
