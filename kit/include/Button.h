// SPDX-License-Identifier: MIT
// A push button: bevelled, its label centred, sending its message when clicked.
#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

class BMessageRunner;

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	virtual void Draw(BRect updateRect);
	// The button is pressed (its value B_CONTROL_ON) while the pointer is held
	// on it; releasing inside invokes it, releasing outside does not.
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	// Space and Enter invoke the button at once and show the pressed look
	// until a moment after the last press.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	virtual void DetachedFromWindow();

	// The default button is drawn with a heavier frame.
	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const;

	virtual void GetPreferredSize(float* width, float* height);

private:
	BButton(const BButton&);
	BButton& operator=(const BButton&);

	void EndKeyPressLook(bool redraw);

	bool fIsDefault;
	// Ends the pressed look of a key press; NULL when none shows.
	BMessageRunner* fKeyPressEnd;
};

#endif
