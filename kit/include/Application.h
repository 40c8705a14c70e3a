// SPDX-License-Identifier: MIT
// The application: the process's main message loop, run in the thread that
// calls Run(), and the keeper of the process's windows.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

class BMessage;
class BMessageRunner;
class BWindow;

class BApplication : public BLooper {
public:
	// One per process: a second one is a programming error that ends the
	// process with a message. A signature that is not "application/..." is
	// reported by InitCheck() (B_BAD_VALUE) and through error.
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	// Quits the windows still open and waits for their threads.
	virtual ~BApplication();

	status_t InitCheck() const { return fInitStatus; }

	// Runs the message loop in the calling thread; returns after the
	// application quits, once every window has closed and its thread ended.
	virtual thread_id Run();
	// Ends the loop; the object is not deleted.
	virtual void Quit();
	virtual bool QuitRequested();

	// Called once when Run() starts, before any queued message.
	virtual void ReadyToRun();
	virtual void Pulse();
	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// Pulse() is called every rate microseconds while Run() runs; 0 stops it.
	void SetPulseRate(bigtime_t rate);

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

private:
	BApplication(const BApplication&);
	BApplication& operator=(const BApplication&);

	void Init(const char* signature, status_t* error);
	void QuitWindows();

	status_t fInitStatus;
	BMessageRunner* fPulseRunner;
	bigtime_t fPulseRate;
};

extern BApplication* be_app;
// Aims at be_app; not valid while there is none.
extern BMessenger be_app_messenger;

#endif
