// SPDX-License-Identifier: MIT
#include <Application.h>

#include <AppDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Window.h>

#include "app/HandlerRegistry.h"
#include "app/LooperPort.h"
#include "app/MainThreadPumpControl.h"
#include "app/WindowList.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

BApplication* be_app = NULL;
BMessenger be_app_messenger;

namespace {

// The longest PumpEvents waits even if a wake-up were lost. Every post wakes
// the pump, so this only bounds a loss; an idle program wakes once a second.
const bigtime_t kPumpTimeout = 1000000;

// Runs when the program is loaded, before main: a process started with
// descriptor 0, 1 or 2 closed would otherwise give it to the first thing it
// opens (the display connection, a font), and its standard output would then
// go there. Each closed one is opened on /dev/null instead.
__attribute__((constructor)) void OpenClosedStandardDescriptors()
{
	for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
		if (fcntl(fd, F_GETFD) != -1)
			continue;
		// open() takes the lowest free descriptor, which is fd itself.
		int opened = open("/dev/null", O_RDWR);
		if (opened != fd) {
			// Not even /dev/null: carrying on would risk the same mix-up.
			abort();
		}
	}
}

bool IsApplicationSignature(const char* signature)
{
	static const char kPrefix[] = "application/";
	return signature != NULL && strncasecmp(signature, kPrefix, sizeof(kPrefix) - 1) == 0
		&& signature[sizeof(kPrefix) - 1] != '\0';
}

}

BApplication::BApplication(const char* signature)
	: BLooper(signature),
	  fInitStatus(B_NO_INIT),
	  fPulseRunner(NULL),
	  fPulseRate(0)
{
	Init(signature, NULL);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature),
	  fInitStatus(B_NO_INIT),
	  fPulseRunner(NULL),
	  fPulseRate(0)
{
	Init(signature, error);
}

void BApplication::Init(const char* signature, status_t* error)
{
	if (be_app != NULL) {
		fprintf(stderr, "BApplication: an application object already exists; "
			"a process has only one\n");
		abort();
	}
	be_app = this;
	be_app_messenger = BMessenger(this);
	fPort->SetWakesPump(true);
	qb::SetApplicationPort(fPort.get());
	fInitStatus = IsApplicationSignature(signature) ? B_OK : B_BAD_VALUE;
	if (error != NULL)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	QuitWindows();
	delete fPulseRunner;
	qb::SetApplicationPort(NULL);
	be_app_messenger = BMessenger();
	be_app = NULL;
}

thread_id BApplication::Run()
{
	thread_id self = find_thread(NULL);
	fPort->AdoptCallingThread();
	qb::SetLooperThread(self, this);
	// The lock taken at construction; the loop locks for each message.
	if (fPort->IsLockedByCaller())
		fPort->Unlock();
	SetPulseRate(fPulseRate);

	if (Lock()) {
		BMessage ready(B_READY_TO_RUN);
		fCurrentMessage = &ready;
		DispatchMessage(&ready, this);
		fCurrentMessage = NULL;
		Unlock();
	}

	while (!fPort->IsStopping()) {
		BMessage* message = fPort->TakeMessage();
		if (message != NULL) {
			DispatchWithLock(message);
			continue;
		}
		// Idle: let the display backend handle its events; without one, wait
		// for a message (or for a backend to be installed).
		if (!qb::PumpMainThreadEvents(kPumpTimeout)) {
			message = fPort->WaitForMessage();
			if (message != NULL)
				DispatchWithLock(message);
		}
	}

	delete fPulseRunner;
	fPulseRunner = NULL;
	QuitWindows();
	qb::ClearLooperThread(self);
	fPort->ReleaseCallingThread();
	return self;
}

void BApplication::QuitWindows()
{
	for (const qb::RegisteredWindow& entry : qb::RegisteredWindows()) {
		// The lock fails when the window is already closing by itself; then
		// there is only its end to wait for.
		if (entry.port->Lock(B_INFINITE_TIMEOUT) == B_OK)
			entry.looper->Quit();
		entry.port->WaitUntilGone();
	}
}

void BApplication::Quit()
{
	fPort->Stop();
}

bool BApplication::QuitRequested()
{
	return true;
}

void BApplication::ReadyToRun()
{
}

void BApplication::Pulse()
{
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == this && message->what == B_READY_TO_RUN) {
		ReadyToRun();
		return;
	}
	if (handler == this && message->what == B_PULSE) {
		Pulse();
		return;
	}
	BLooper::DispatchMessage(message, handler);
}

void BApplication::SetPulseRate(bigtime_t rate)
{
	fPulseRate = rate > 0 ? rate : 0;
	delete fPulseRunner;
	fPulseRunner = NULL;
	// Pulses come only while Run() runs.
	if (fPulseRate > 0 && fPort->Thread() == find_thread(NULL) && !fPort->IsStopping()) {
		BMessage pulse(B_PULSE);
		fPulseRunner = new BMessageRunner(BMessenger(this), &pulse, fPulseRate);
	}
}

int32 BApplication::CountWindows() const
{
	return (int32)qb::RegisteredWindows().size();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	std::vector<qb::RegisteredWindow> windows = qb::RegisteredWindows();
	if (index < 0 || index >= (int32)windows.size())
		return NULL;
	return windows[index].window;
}
