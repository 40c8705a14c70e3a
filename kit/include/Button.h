// A push button: bevelled, its label centred, sending its message when clicked.
#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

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
	// Space and Enter invoke the button, showing the pressed look briefly.
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// The default button is drawn with a heavier frame.
	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const;

	virtual void GetPreferredSize(float* width, float* height);

private:
	BButton(const BButton&);
	BButton& operator=(const BButton&);

	bool fIsDefault;
};

#endif
