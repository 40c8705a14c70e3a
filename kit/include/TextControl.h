// SPDX-License-Identifier: MIT
// A labelled one-line text field: the label on the left of the divider, a
// BTextView in a sunken frame on its right. Enter sends the control's
// message, and so does leaving the field after its text changed. Every
// change of the text sends the modification message, once for each edit (a
// key, a click, a paste, SetText), also where the edit deletes and inserts.
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>
#include <TextView.h>

namespace qb {
class TextControlInput;
}

class BTextControl : public BControl {
public:
	// The text view takes the keyboard navigation: B_NAVIGABLE in flags goes
	// to it, not to the control.
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextControl();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	// A click on the label focuses the field.
	virtual void MouseDown(BPoint where);
	// Focuses (or unfocuses) the text view.
	virtual void MakeFocus(bool focused = true);

	virtual void SetText(const char* text);
	const char* Text() const;

	// Takes ownership of message (NULL: none is sent).
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;

	// Where the field starts, in the control's coordinates; by default just
	// after the label.
	virtual void SetDivider(float position);
	float Divider() const;

	virtual void SetAlignment(alignment forLabel, alignment forText);
	void GetAlignment(alignment* forLabel, alignment* forText) const;

	BTextView* TextView() const;

	// Disabled, the field cannot be edited, selected or focused and is drawn greyed.
	virtual void SetEnabled(bool enabled);
	// The current width (at least the label and a small field) and the
	// height of one line in the frame.
	virtual void GetPreferredSize(float* width, float* height);

private:
	friend class qb::TextControlInput;

	BTextControl(const BTextControl&);
	BTextControl& operator=(const BTextControl&);

	BRect FieldFrame() const;
	void LayOutField();
	void InvalidateFieldFrame();
	void UpdateFieldLook();

	qb::TextControlInput* fInput;
	BMessage* fModificationMessage;
	float fDivider;
	alignment fLabelAlignment;
	bool fNavigable;
};

#endif
