// SPDX-License-Identifier: MIT
// The clipboard: a message of data under a lock. Lock it, Clear it, add the
// data to Data() (text as "text/plain" of B_MIME_TYPE), Commit, Unlock. Once
// a window is shown, the system clipboard is its display's: committed text is
// offered to other programs (on X11 as the CLIPBOARD selection), and Lock
// brings in text that another program copied since, as "text/plain". Before
// that, and on the headless display, it is the process's own.
#ifndef _CLIPBOARD_H
#define _CLIPBOARD_H

#include "Message.h"
#include "SupportDefs.h"

class QB_EXPORT BClipboard {
public:
	// Only the system clipboard, "system", is shared with other programs, and
	// "primary": text committed to it becomes the primary selection, what the
	// middle button pastes (on X, the PRIMARY selection). Others live in the
	// process.
	BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	const char* Name() const;

	// Recursive per thread, as a locker is.
	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// Each needs the lock. Clear empties Data(); Commit makes it the
	// clipboard's content; Revert brings back the last content committed.
	status_t Clear();
	status_t Commit();
	status_t Revert();
	// NULL unless the calling thread holds the lock.
	BMessage* Data() const;

	// How many times the content was committed in this process.
	uint32 LocalCount() const;

private:
	BClipboard(const BClipboard&);
	BClipboard& operator=(const BClipboard&);

	struct State;
	State* fState;
};

extern QB_EXPORT BClipboard* be_clipboard;

#endif
