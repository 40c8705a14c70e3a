// SPDX-License-Identifier: MIT
// A check box: a box, a check mark while on, and the label to its right.
#ifndef _CHECK_BOX_H
#define _CHECK_BOX_H

#include <Control.h>

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BCheckBox();

	virtual void Draw(BRect updateRect);
	// Releasing the button inside flips the value and invokes; outside, nothing.
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);

	virtual void GetPreferredSize(float* width, float* height);

private:
	BCheckBox(const BCheckBox&);
	BCheckBox& operator=(const BCheckBox&);

	// True while the pointer, held down, is over the box: drawn pressed.
	bool fPressedInside;
};

#endif
