// SPDX-License-Identifier: MIT
#include "display/X11Clipboard.h"

#include <X11/Xatom.h>

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <thread>

namespace qb {
namespace display {

namespace {

// How long another client may take to answer, or between the pieces of a
// large answer.
const bigtime_t kPasteWait = 2000000;
// A paste larger than this is refused.
const long kLargestPaste = 64 * 1024 * 1024;

}  // namespace

// Runs its setup once, on the first caller's thread, while other callers wait in call_once. A
// failed attempt returns normally, so it counts as done and is not repeated: fConnection stays
// null and each later call returns false.
bool X11Clipboard::Open()
{
	std::call_once(fOpened, [this] {
		Display* connection = XOpenDisplay(NULL);
		if (connection == nullptr)
			return;
		// Neither end may block: a full pipe must not stall Wake, and the drain loop in Run ends
		// when a read finds nothing left.
		if (pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) {
			XCloseDisplay(connection);
			return;
		}
		fWindow = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0,
			0);
		// ServerTime and pastes in pieces both wait for PropertyNotify on this window, which the
		// server sends only when this mask is selected.
		XSelectInput(connection, fWindow, PropertyChangeMask);
		fSelections[kClipboardSelection] = XInternAtom(connection, "CLIPBOARD", False);
		fSelections[kPrimarySelection] = XA_PRIMARY;
		fTargets = XInternAtom(connection, "TARGETS", False);
		fUtf8 = XInternAtom(connection, "UTF8_STRING", False);
		fText = XInternAtom(connection, "TEXT", False);
		fPlainUtf8 = XInternAtom(connection, "text/plain;charset=utf-8", False);
		fPlain = XInternAtom(connection, "text/plain", False);
		fIncremental = XInternAtom(connection, "INCR", False);
		fTimestampProperty = XInternAtom(connection, "_QB_CLIPBOARD_TIME", False);
		fPasteProperty = XInternAtom(connection, "_QB_CLIPBOARD_PASTE", False);
		XFlush(connection);
		// Set last, once the window, atoms and pipe exist, and before the thread starts, so Run
		// can read them all without fLock.
		fConnection = connection;
		// It serves as long as the process runs.
		std::thread(&X11Clipboard::Run, this).detach();
	});
	return fConnection != nullptr;
}

void X11Clipboard::Wake()
{
	char byte = 0;
	if (write(fWake[1], &byte, 1) < 0) {
		// Full: the thread has a wake-up pending anyway.
	}
}

// Leaves the text as an offer for the thread to claim and returns without waiting for the server.
// A second call before the claim replaces the first text. Without a connection the text counts as
// owned at once, so GetText still finds it within the process.
void X11Clipboard::SetText(ClipboardSelection selection, const std::string& text)
{
	bool connected = Open();
	{
		std::lock_guard<std::mutex> guard(fLock);
		Held& held = fHeld[selection];
		if (!connected) {
			held.owned = true;
			held.text = text;
			return;
		}
		held.offer = text;
		held.offered = true;
	}
	Wake();
}

bool X11Clipboard::GetText(ClipboardSelection selection, std::string* text)
{
	bool connected = Open();
	std::shared_ptr<Paste> paste;
	{
		std::lock_guard<std::mutex> guard(fLock);
		const Held& held = fHeld[selection];
		// Text this program holds is answered here without asking the server. An offer is newer
		// than the owned text, so it goes first.
		if (held.offered || held.owned) {
			*text = held.offered ? held.offer : held.text;
			return true;
		}
		if (!connected)
			return false;
		paste = std::make_shared<Paste>(selection);
		fPastes.push_back(paste);
	}
	Wake();
	// The thread ends every paste, answered or not, within its waits.
	std::unique_lock<std::mutex> guard(fLock);
	// FinishPaste wakes all waiting callers, so each checks its own paste and sleeps again if
	// another one ended.
	fPasted.wait(guard, [&] { return paste->done; });
	if (!paste->found)
		return false;
	text->swap(paste->text);
	return true;
}

// The thread's loop: claim new offers, start a paste if none is under way, handle one X event, and
// sleep only when no event is left. Pastes run one at a time because they share one property and
// one deadline.
void X11Clipboard::Run()
{
	const int connection = ConnectionNumber(fConnection);
	for (;;) {
		ClaimOffers();
		if (fPasting == nullptr)
			StartPaste();
		// Xlib may already have read events into its own queue, ServerTime's wait for one, and
		// poll cannot see those on the socket. XPending also flushes requests still buffered.
		if (XPending(fConnection) > 0) {
			XEvent event;
			XNextEvent(fConnection, &event);
			HandleEvent(event);
			continue;
		}
		int timeout = -1;
		if (fPasting != nullptr) {
			bigtime_t left = fPasteDeadline - system_time();
			// Rounded up to whole milliseconds: 1500 microseconds left gives 2. Rounding down
			// would make the loop spin through the last fraction with a timeout of 0.
			timeout = left > 0 ? int((left + 999) / 1000) : 0;
		}
		pollfd watched[2] = {{fWake[0], POLLIN, 0}, {connection, POLLIN, 0}};
		if (poll(watched, 2, timeout) == 0 && fPasting != nullptr
			&& system_time() >= fPasteDeadline) {
			FinishPaste(false);
		}
		if ((watched[0].revents & POLLIN) != 0) {
			char drain[64];
			// Many wake-ups collapse into one pass. None is lost, since callers store their offer
			// or paste before writing the byte, and the loop looks at both again after the drain.
			while (read(fWake[0], drain, sizeof(drain)) > 0) {
			}
		}
	}
}

void X11Clipboard::ClaimOffers()
{
	for (int i = 0; i < kSelectionCount; i++) {
		{
			std::lock_guard<std::mutex> guard(fLock);
			if (!fHeld[i].offered)
				continue;
		}
		// Done without fLock, because ServerTime waits for the server and callers of SetText and
		// GetText should not wait with it.
		XSetSelectionOwner(fConnection, fSelections[i], fWindow, ServerTime());
		XFlush(fConnection);
		std::lock_guard<std::mutex> guard(fLock);
		Held& held = fHeld[i];
		// SetText may have replaced the offer while the lock was free; the swap takes the latest
		// one. Requests from other clients are handled on this same thread, so none is answered
		// between the claim and this step.
		held.text.swap(held.offer);
		held.offer.clear();
		held.offered = false;
		held.owned = true;
	}
}

void X11Clipboard::StartPaste()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fPastes.empty())
			return;
		fPasting = fPastes.front();
		fPastes.pop_front();
	}
	fPastingTarget = fUtf8;
	fPastingInPieces = false;
	fPasteDeadline = system_time() + kPasteWait;
	// Clears what an earlier paste may have left, so that the property holds only the answer to
	// this request.
	XDeleteProperty(fConnection, fWindow, fPasteProperty);
	XConvertSelection(fConnection, fSelections[fPasting->selection], fPastingTarget,
		fPasteProperty, fWindow, CurrentTime);
	XFlush(fConnection);
}

void X11Clipboard::FinishPaste(bool found)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fPasting->found = found;
		if (!found)
			fPasting->text.clear();
		// Set under the lock together with the result, so a caller that sees done also sees the
		// final text and found.
		fPasting->done = true;
	}
	fPasted.notify_all();
	fPasting = nullptr;
}

int X11Clipboard::SelectionIndex(Atom selection) const
{
	for (int i = 0; i < kSelectionCount; i++) {
		if (fSelections[i] == selection)
			return i;
	}
	return -1;
}

void X11Clipboard::HandleEvent(const XEvent& event)
{
	switch (event.type) {
		case SelectionRequest:
			Answer(event.xselectionrequest);
			break;

		case SelectionClear:
		{
			// Another client holds it now.
			int index = SelectionIndex(event.xselectionclear.selection);
			// The server can name a selection that is not one of ours; -1 must not reach fHeld.
			if (index < 0)
				break;
			std::lock_guard<std::mutex> guard(fLock);
			fHeld[index].owned = false;
			fHeld[index].text.clear();
			break;
		}

		case SelectionNotify:
		{
			const XSelectionEvent& answer = event.xselection;
			// Drops an answer that comes when no paste is under way, or that is for the other
			// selection.
			if (fPasting == nullptr || answer.requestor != fWindow
				|| answer.selection != fSelections[fPasting->selection]) {
				break;
			}
			if (answer.property == None) {
				// An owner that knows no UTF-8 may still have Latin-1.
				if (fPastingTarget == fUtf8) {
					fPastingTarget = XA_STRING;
					// The deadline is not renewed here, so both attempts share the same two
					// seconds.
					XConvertSelection(fConnection, answer.selection, fPastingTarget,
						fPasteProperty, fWindow, CurrentTime);
					XFlush(fConnection);
				} else {
					FinishPaste(false);
				}
				break;
			}
			Atom type;
			std::string text;
			if (!ReadProperty(&type, &text)) {
				FinishPaste(false);
			} else if (type == fIncremental) {
				// Too large for one property: the owner sends it in pieces,
				// each once the one before has been taken.
				fPastingInPieces = true;
				fPasteDeadline = system_time() + kPasteWait;
			} else {
				fPasting->text = std::move(text);
				FinishPaste(true);
			}
			break;
		}

		case PropertyNotify:
		{
			const XPropertyEvent& property = event.xproperty;
			// The property announcing a transfer in pieces raises this event too, but before its
			// SelectionNotify, while fPastingInPieces is still false, so it is not taken for a
			// piece. Our own deletions arrive with another state and are skipped.
			if (fPasting == nullptr || !fPastingInPieces || property.window != fWindow
				|| property.atom != fPasteProperty || property.state != PropertyNewValue) {
				break;
			}
			Atom type;
			std::string piece;
			// The limit applies to the sum: 60 MiB collected and a piece of 5 MiB ends the paste
			// as not found.
			if (!ReadProperty(&type, &piece)
				|| fPasting->text.size() + piece.size() > size_t(kLargestPaste)) {
				// An empty piece is how the owner marks the end of the transfer.
				FinishPaste(false);
			} else if (piece.empty()) {
				FinishPaste(true);
			} else {
				fPasting->text += piece;
				fPasteDeadline = system_time() + kPasteWait;
			}
			break;
		}
	}
}

// Takes the paste property off our window: deleting it is what asks an
// incremental owner for the next piece.
bool X11Clipboard::ReadProperty(Atom* type, std::string* text)
{
	int format;
	unsigned long items;
	unsigned long after;
	unsigned char* data = nullptr;
	// The length counts units of four bytes, hence the division. True deletes the property, but
	// only when the read reached its end; a longer one is deleted below.
	if (XGetWindowProperty(fConnection, fWindow, fPasteProperty, 0, kLargestPaste / 4, True,
			AnyPropertyType, type, &format, &items, &after, &data) != Success) {
		return false;
	}
	bool whole = after == 0;
	if (whole && data != nullptr && format == 8)
		text->assign(reinterpret_cast<const char*>(data), items);
	if (data != nullptr)
		XFree(data);
	if (!whole)
		XDeleteProperty(fConnection, fWindow, fPasteProperty);
	XFlush(fConnection);
	// The announcement of a transfer in pieces is not 8-bit data: it passes with the text left
	// empty, and the caller goes by the type.
	return whole && (format == 8 || *type == fIncremental);
}

// Owners should claim with a real server time, not CurrentTime: an empty
// append to a property of our own window brings one back.
Time X11Clipboard::ServerTime()
{
	XChangeProperty(fConnection, fWindow, fTimestampProperty, XA_STRING, 8, PropModeAppend, NULL,
		0);
	XEvent event;
	// XIfEvent takes out only the matching event and leaves the others queued in order for Run.
	XIfEvent(fConnection, &event, [](Display*, XEvent* candidate, XPointer self) -> Bool {
		const X11Clipboard* clipboard = reinterpret_cast<const X11Clipboard*>(self);
		return candidate->type == PropertyNotify
			&& candidate->xproperty.window == clipboard->fWindow
			&& candidate->xproperty.atom == clipboard->fTimestampProperty;
	}, reinterpret_cast<XPointer>(this));
	return event.xproperty.time;
}

// Each request gets a reply, with property None as the refusal, so the requestor is not left
// waiting. The data is stored on the requestor's window before the reply goes out, since the reply
// tells it to read.
void X11Clipboard::Answer(const XSelectionRequestEvent& request)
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
	reply.property = None;

	// Larger answers would need the incremental protocol.
	const size_t largest = size_t(XExtendedMaxRequestSize(fConnection) > 0
		? XExtendedMaxRequestSize(fConnection) : XMaxRequestSize(fConnection)) * 4 - 1024;
	const bool text = request.target == fUtf8 || request.target == XA_STRING
		|| request.target == fText || request.target == fPlainUtf8 || request.target == fPlain;
	int index = SelectionIndex(request.selection);
	// Held until the text has been handed to Xlib, since owned below refers to the stored string
	// itself.
	std::lock_guard<std::mutex> guard(fLock);
	if (index >= 0 && request.owner == fWindow && fHeld[index].owned) {
		const std::string& owned = fHeld[index].text;
		if (request.target == fTargets) {
			// Xlib takes 32-bit property items as an array of long, which is the size of an Atom
			// here, so the array goes in unconverted.
			Atom offered[] = {fTargets, fUtf8, fPlainUtf8, XA_STRING, fText, fPlain};
			XChangeProperty(fConnection, request.requestor, property, XA_ATOM, 32,
				PropModeReplace, reinterpret_cast<unsigned char*>(offered),
				int(sizeof(offered) / sizeof(Atom)));
			reply.property = property;
		} else if (text && owned.size() <= largest) {
			Atom type = request.target == XA_STRING || request.target == fText ? XA_STRING
				: request.target;
			XChangeProperty(fConnection, request.requestor, property, type, 8, PropModeReplace,
				reinterpret_cast<const unsigned char*>(owned.data()), int(owned.size()));
			reply.property = property;
		}
	}
	XSendEvent(fConnection, request.requestor, False, NoEventMask,
		reinterpret_cast<XEvent*>(&reply));
	XFlush(fConnection);
}

}  // namespace display
}  // namespace qb
