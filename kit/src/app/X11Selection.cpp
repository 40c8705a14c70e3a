// SPDX-License-Identifier: MIT
#include "app/X11Selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace qb {

// Claims the CLIPBOARD and PRIMARY selections for this process and serves their text to other X
// clients. Offer leaves a text under the mutex and writes a byte to a pipe; that wakes the thread
// in Run, which moves the text into its own storage, claims the selection and answers requests
// from there. Get finishes the X setup before it starts the thread, and the destructor joins the
// thread before it closes the connection, so the two never use the connection at once.
struct X11Selection::Impl {
	Display* display = nullptr;
	::Window window = 0;
	// CLIPBOARD and PRIMARY, by Which.
	Atom selections[2] = {0, 0};
	Atom targets = 0;
	Atom utf8 = 0;
	Atom text = 0;
	Atom plainUtf8 = 0;
	Atom plain = 0;
	Atom timestampProperty = 0;
	// A pipe: the thread polls end 0, other threads write to end 1.
	int wake[2] = {-1, -1};
	std::thread thread;
	std::atomic<bool> stop{false};

	// Handed from Offer to the thread.
	std::mutex lock;
	// One slot per selection: a newer offer replaces one the thread has not taken yet. The flag
	// beside it lets an empty text count as an offer too.
	std::string offered[2];
	bool newOffer[2] = {false, false};

	// The thread's own.
	std::string owned[2];

	void Run();
	void TakeOwnership();
	void Answer(const XSelectionRequestEvent& request);
	bool IsTextTarget(Atom target) const;
	Time ServerTime();
};

namespace {

XErrorHandler sPreviousHandler = nullptr;
Display* sOwnDisplay = nullptr;

// A requestor may go away before its answer arrives; that error on our own
// connection is no reason to end the process. Others go where they went.
int IgnoreOwnErrors(Display* display, XErrorEvent* error)
{
	// Returning is enough to carry on: Xlib ignores the value, while its default handler would
	// exit the process.
	if (display == sOwnDisplay || sPreviousHandler == nullptr)
		return 0;
	return sPreviousHandler(display, error);
}

bool HeadlessChosen()
{
	const char* choice = getenv("QB_DISPLAY");
	return choice != NULL && strcmp(choice, "headless") == 0;
}

}  // namespace

X11Selection* X11Selection::Get()
{
	// Made once; it lives until the process ends.
	static X11Selection* sSelection = [] () -> X11Selection* {
		const char* name = getenv("DISPLAY");
		if (HeadlessChosen() || name == NULL || name[0] == '\0')
			return nullptr;
		Display* display = XOpenDisplay(NULL);
		if (display == nullptr)
			return nullptr;
		// Set before the handler is installed, so that it knows our connection from its first
		// call.
		sOwnDisplay = display;
		sPreviousHandler = XSetErrorHandler(IgnoreOwnErrors);
		std::unique_ptr<Impl> impl(new Impl);
		impl->display = display;
		impl->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
			0);
		// ServerTime depends on this mask: without property events it would wait forever.
		XSelectInput(display, impl->window, PropertyChangeMask);
		impl->selections[kClipboard] = XInternAtom(display, "CLIPBOARD", False);
		impl->selections[kPrimary] = XA_PRIMARY;
		impl->targets = XInternAtom(display, "TARGETS", False);
		impl->utf8 = XInternAtom(display, "UTF8_STRING", False);
		impl->text = XInternAtom(display, "TEXT", False);
		impl->plainUtf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
		impl->plain = XInternAtom(display, "text/plain", False);
		impl->timestampProperty = XInternAtom(display, "_QB_CLIPBOARD_TIME", False);
		XFlush(display);
		// Non-blocking at both ends: Offer never stalls on a full pipe, and the draining loop in
		// Run ends once the pipe is empty.
		if (pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
			XCloseDisplay(display);
			return nullptr;
		}
		// From here on the thread and the X11Selection object use the Impl, so the unique_ptr,
		// which covered the early return above, lets go of it.
		Impl* raw = impl.release();
		// Started last, because Run uses the window, atoms and pipe right away.
		raw->thread = std::thread(&Impl::Run, raw);
		static X11Selection selection(raw);
		return &selection;
	}();
	return sSelection;
}

X11Selection::X11Selection(Impl* impl)
	:
	fImpl(impl)
{
}

X11Selection::~X11Selection()
{
	// Set before the byte is written, so the thread sees it when it wakes. Only after the join may
	// the connection and the pipe be closed.
	fImpl->stop.store(true);
	char byte = 0;
	ssize_t ignored = write(fImpl->wake[1], &byte, 1);
	(void)ignored;
	fImpl->thread.join();
	XCloseDisplay(fImpl->display);
	close(fImpl->wake[0]);
	close(fImpl->wake[1]);
	delete fImpl;
}

void X11Selection::Offer(Which which, const std::string& text)
{
	{
		std::lock_guard<std::mutex> guard(fImpl->lock);
		fImpl->offered[which] = text;
		fImpl->newOffer[which] = true;
	}
	char byte = 0;
	// The text is stored first, so the woken thread finds it. A write that fails on a full pipe
	// loses nothing: the bytes already there will wake the thread.
	ssize_t ignored = write(fImpl->wake[1], &byte, 1);
	(void)ignored;
}

void X11Selection::Impl::Run()
{
	const int connection = ConnectionNumber(display);
	while (!stop.load()) {
		// Emptied before poll, since Xlib may have read events into its own queue already, and the
		// socket would not show those.
		while (XPending(display) > 0) {
			XEvent event;
			XNextEvent(display, &event);
			if (event.type == SelectionRequest)
				Answer(event.xselectionrequest);
			// SelectionClear: another client owns it now; nothing to undo.
		}
		pollfd fds[2] = {{wake[0], POLLIN, 0}, {connection, POLLIN, 0}};
		poll(fds, 2, -1);
		if (fds[0].revents & POLLIN) {
			char drain[64];
			// Drained before the offers are taken: one that arrives in between leaves a new byte
			// and gets another round. The other way round, its byte could be swallowed and the
			// text left lying.
			while (read(wake[0], drain, sizeof(drain)) > 0) {
			}
			TakeOwnership();
		}
	}
}

void X11Selection::Impl::TakeOwnership()
{
	bool taken[2] = {false, false};
	{
		std::lock_guard<std::mutex> guard(lock);
		for (int which = 0; which < 2; which++) {
			if (!newOffer[which])
				continue;
			// Swapping avoids a copy under the lock; what lands in the slot is the previous text,
			// cleared next.
			owned[which].swap(offered[which]);
			offered[which].clear();
			newOffer[which] = false;
			taken[which] = true;
		}
	}
	// Claimed after the lock is released, because ServerTime waits for the server and Offer should
	// not. The new text is already in owned, so requests that follow the claim find it.
	for (int which = 0; which < 2; which++) {
		if (taken[which])
			XSetSelectionOwner(display, selections[which], window, ServerTime());
	}
	XFlush(display);
}

// Owners should claim with a real server time, not CurrentTime: an empty
// append to a property of our own window brings one back.
Time X11Selection::Impl::ServerTime()
{
	XChangeProperty(display, window, timestampProperty, XA_STRING, 8, PropModeAppend, NULL, 0);
	XEvent event;
	// Takes only a property event out of the queue; selection requests that arrive meanwhile stay
	// there for Run.
	XWindowEvent(display, window, PropertyChangeMask, &event);
	return event.xproperty.time;
}

bool X11Selection::Impl::IsTextTarget(Atom target) const
{
	// The same five text targets are listed in the TARGETS reply in Answer; keep the two in step.
	return target == utf8 || target == XA_STRING || target == text || target == plainUtf8
		|| target == plain;
}

void X11Selection::Impl::Answer(const XSelectionRequestEvent& request)
{
	XSelectionEvent reply;
	memset(&reply, 0, sizeof(reply));
	reply.type = SelectionNotify;
	reply.display = request.display;
	reply.requestor = request.requestor;
	reply.selection = request.selection;
	reply.target = request.target;
	reply.time = request.time;
	// Old clients name no property: the target stands for it.
	Atom property = request.property != None ? request.property : request.target;
	// None tells the requestor it was refused; it is replaced only once the data has been written.
	reply.property = None;

	// Larger answers would need the incremental protocol.
	const size_t largest = size_t(XExtendedMaxRequestSize(display) > 0
		? XExtendedMaxRequestSize(display) : XMaxRequestSize(display)) * 4 - 1024;
	// Anything other than PRIMARY falls to kClipboard here, so the next test compares the atom
	// again and refuses a third selection.
	const int which = request.selection == selections[kPrimary] ? kPrimary : kClipboard;
	const std::string& owned = this->owned[which];
	if (request.selection == selections[which] && request.owner == window) {
		if (request.target == targets) {
			// Xlib takes format 32 data as an array of longs, whatever their size in memory, so
			// Atoms can be passed as they are and counted as elements.
			Atom offered[] = {targets, utf8, plainUtf8, XA_STRING, text, plain};
			XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
				reinterpret_cast<unsigned char*>(offered), int(sizeof(offered) / sizeof(Atom)));
			reply.property = property;
		} else if (IsTextTarget(request.target) && owned.size() <= largest) {
			// Only text within the limit gets here. Xlib gives that limit in four-byte units:
			// 65535 units are 262140 bytes, and 1024 less leaves 261116.
			Atom type = request.target == XA_STRING || request.target == text ? XA_STRING
				: request.target;
			XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
				reinterpret_cast<const unsigned char*>(owned.data()), int(owned.size()));
			reply.property = property;
		}
	}
	// Sent for refusals too, or the requestor would be left waiting, and after the property is
	// written, as the requestor reads it on this event.
	XSendEvent(display, request.requestor, False, NoEventMask,
		reinterpret_cast<XEvent*>(&reply));
	XFlush(display);
}

}  // namespace qb
