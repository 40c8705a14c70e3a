// SPDX-License-Identifier: MIT
// Offers text to other X clients as the CLIPBOARD and PRIMARY selections. It keeps its own
// connection to the X server and a thread of its own that answers requests,
// so it depends on no window or display backend; every Xlib call is made on
// that thread.
#ifndef QB_APP_X11_SELECTION_H
#define QB_APP_X11_SELECTION_H

#include <string>

namespace qb {

class X11Selection {
public:
	// The process's one selection owner, or NULL when there is no X server
	// to offer to (no DISPLAY, the headless display chosen, or no connection).
	static X11Selection* Get();

	enum Which { kClipboard, kPrimary };

	// Owns the selection with text from now on; returns at once.
	void Offer(Which which, const std::string& text);

	// Ends the thread and closes the connection.
	~X11Selection();

private:
	struct Impl;
	explicit X11Selection(Impl* impl);
	X11Selection(const X11Selection&) = delete;
	X11Selection& operator=(const X11Selection&) = delete;

	Impl* fImpl;
};

}  // namespace qb

#endif
