// SPDX-License-Identifier: MIT
// The base of the kit's controls: a labelled view with a value that sends a
// message to its target when the user operates it.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <Message.h>
#include <View.h>

#include <string>

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	// Aims a control without a target at its window and takes the parent's colour.
	virtual void AttachedToWindow();
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focused = true);
	// Space and Enter flip the value and invoke, as the user's click would.
	virtual void KeyDown(const char* bytes, int32 numBytes);

	virtual void SetLabel(const char* label);
	const char* Label() const;

	virtual void SetValue(int32 value);
	int32 Value() const;

	// A disabled control is drawn greyed and ignores the mouse and the keyboard.
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	virtual void GetPreferredSize(float* width, float* height);
	// Resizes to the preferred size; the left-top corner stays.
	virtual void ResizeToPreferred();

	// Sends a copy of message (or of the control's own message) with "when",
	// "source" and the control's value as "be:value".
	virtual status_t Invoke(BMessage* message = NULL);

protected:
	bool IsTracking() const;
	void SetTracking(bool tracking);
	// Records the value without redrawing.
	void SetValueNoUpdate(int32 value);
	// Focused in an active window: the keyboard-navigation mark is shown.
	bool ShowsFocusMark() const;

private:
	BControl(const BControl&);
	BControl& operator=(const BControl&);

	std::string fLabel;
	int32 fValue;
	bool fEnabled;
	bool fTracking;
};

#endif
