// SPDX-License-Identifier: MIT
// The demonstration: one window holding a FastListView of TestListItems in a
// scroll view, a button that adds an entry, a button that scrolls the
// selection into view and a check box that adds five entries every 50 ms.
#ifndef SAMPLE_H
#define SAMPLE_H

#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <MessageRunner.h>
#include <View.h>
#include <Window.h>

#include "FastListView.h"
#include "TestListItem.h"

class CApp : public BApplication {
public:
	CApp();
	virtual void MessageReceived(BMessage* msg);

private:
	CApp(const CApp&);
	CApp& operator=(const CApp&);
};

class CWindow : public BWindow {
public:
	CWindow(BRect frame);
	virtual void MessageReceived(BMessage* msg);
	// Closing the window ends the application.
	virtual bool QuitRequested();

private:
	CWindow(const CWindow&);
	CWindow& operator=(const CWindow&);
};

class CView : public BView {
public:
	CView(BRect frame);
	// Stops the timer, so no runner outlives its target.
	virtual ~CView();
	// Prints every message, then acts on the controls' and the timer's.
	virtual void MessageReceived(BMessage* msg);
	virtual void AllAttached();
	virtual void MouseMoved(BPoint point, uint32 transit, const BMessage* drag);
	virtual void Pulse();

private:
	CView(const CView&);
	CView& operator=(const CView&);

	void AddEntries(int32 count);

	BButton* m_button1;
	BButton* m_button2;
	BCheckBox* m_box;
	FastListView<TestListItem>* m_FLV;
	BMessageRunner* m_runner;
};

#endif
