// SPDX-License-Identifier: MIT
#include "Sample.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <ScrollView.h>

namespace {

const uint32 kAddEntry = 'adde';
const uint32 kScrollToSelection = 'scts';
const uint32 kTimer = 'timr';
const uint32 kAuto = 'auto';
// In microseconds: 20 ticks a second, each adding five entries, so a full list of 35 is replaced
// every seven ticks, or 350 ms.
const bigtime_t kTimerInterval = 50000;

}

CApp::CApp()
	:
	BApplication("application/x-vnd.Harrowmont-Quellbrook")
{
	// The window belongs to itself from here on.
	new CWindow(BRect(50, 50, 500, 200));
}

void CApp::MessageReceived(BMessage* msg)
{
	BApplication::MessageReceived(msg);
}

CWindow::CWindow(BRect frame)
	:
	BWindow(frame, "The Quellbrook Sample App", B_DOCUMENT_WINDOW, B_ASYNCHRONOUS_CONTROLS, 0)
{
	BRect rc = Bounds();
	CView* pCV = new CView(rc);
	AddChild(pCV);
	// Show starts the window's thread, so the view is added first, while no other thread can be
	// using the window.
	Show();
}

void CWindow::MessageReceived(BMessage* msg)
{
	BWindow::MessageReceived(msg);
}

bool CWindow::QuitRequested()
{
	// Closing this window also ends the application: the request is only queued here, and
	// returning true lets the window go.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

CView::CView(BRect frame)
	:
	BView(frame, "The View", B_FOLLOW_ALL_SIDES, B_PULSE_NEEDED),
	m_button1(NULL),
	m_button2(NULL),
	m_box(NULL),
	m_FLV(NULL),
	m_runner(NULL)
{
	SetViewColor(255, 128, 128, 255);

	// For the 450 by 150 frame that CApp causes, the list gets (10, 50, 410, 110). The margins
	// leave room for the controls above and for the scroll bars, which lie outside the list's own
	// frame.
	BRect listFrame = frame;
	listFrame.left += 10;
	listFrame.top += 50;
	listFrame.right -= 40;
	listFrame.bottom -= 40;
	// The ring holds 35 items; entry 36 deletes the first.
	m_FLV = new FastListView<TestListItem>(listFrame, "a FastListView", 35, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);

	// The scroll view takes the list as its child, so the list is freed with the view tree and not
	// by the destructor.
	BScrollView* scroller = new BScrollView("scroll_view", m_FLV, B_FOLLOW_ALL_SIDES, 0, true,
		true, B_FANCY_BORDER);
	AddChild(scroller);
	scroller->SetViewColor(0, 0, 255, 255);

	const uint32 controlResizing = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	const uint32 controlFlags = B_WILL_DRAW | B_NAVIGABLE;

	m_button1 = new BButton(BRect(10, 10, 0, 0), "101", "Add an entry", new BMessage(kAddEntry),
		controlResizing, controlFlags);
	// The button starts with an empty frame and must get its size before Frame is read to place
	// the next one.
	m_button1->ResizeToPreferred();
	AddChild(m_button1);

	BRect bnds = m_button1->Frame();
	m_button2 = new BButton(BRect(bnds.right + 20, 10, 0, 0), "102", "ScrollToSelection",
		new BMessage(kScrollToSelection), controlResizing, controlFlags);
	m_button2->ResizeToPreferred();
	AddChild(m_button2);

	bnds = m_button2->Frame();
	m_box = new BCheckBox(BRect(bnds.right + 20, 10, 200, 100), "timer", "timer",
		new BMessage(kTimer), controlResizing, controlFlags);
	m_box->ResizeToPreferred();
	AddChild(m_box);
}

CView::~CView()
{
	// The runner is no child view, so the view tree does not free it.
	delete m_runner;
}

void CView::MessageReceived(BMessage* msg)
{
	msg->PrintToStream();

	switch (msg->what) {
		case kAddEntry:
			AddEntries(1);
			break;
		case kAuto:
			AddEntries(5);
			break;
		case kScrollToSelection:
			m_FLV->ScrollToSelection();
			break;
		case kTimer:
			// The runner alone tells whether the timer is on.
			if (m_runner != NULL) {
				// A kAuto message already queued can still add one more batch after this.
				delete m_runner;
				m_runner = NULL;
			} else {
				BMessage message(kAuto);
				m_runner = new BMessageRunner(BMessenger(this, NULL, NULL), &message, kTimerInterval, -1);
			}
			break;
		default:
			BView::MessageReceived(msg);
			break;
	}
}

void CView::AllAttached()
{
	// Without this the controls would send to the window, whose MessageReceived does not handle
	// their messages.
	m_button1->SetTarget(this);
	m_button1->MakeFocus(true);
	m_button2->SetTarget(this);
	m_box->SetTarget(this);
}

void CView::MouseMoved(BPoint point, uint32 transit, const BMessage* drag)
{
	BView::MouseMoved(point, transit, drag);
}

void CView::Pulse()
{
	BView::Pulse();
}

// One batch: the list view shifts what it shows once for all count entries.
void CView::AddEntries(int32 count)
{
	// Opening a batch empties the queue without deleting its items, so this must precede AddItem.
	// Once added, the items belong to the list.
	m_FLV->DisableForAdd(true);
	for (int32 i = 0; i < count; i++)
		m_FLV->AddItem(new TestListItem);
	m_FLV->DisableForAdd(false);
}

#ifndef QB_SAMPLE_NO_MAIN
int main(int, char**)
{
	// The BApplication constructor sets be_app, through which the object is run and deleted.
	new CApp();
	be_app->Run();
	delete be_app;
	return 0;
}
#endif
