// SPDX-License-Identifier: MIT
// The X11 display's clipboard: the CLIPBOARD and PRIMARY selections. It keeps
// a connection of its own, opened at its first use, and a thread that answers
// other clients' requests and asks them for what they hold, so it serves
// while the windows' threads are busy and whether or not the main thread
// pumps. Every Xlib call on that connection is made on that thread.
#ifndef QB_DISPLAY_X11_CLIPBOARD_H
#define QB_DISPLAY_X11_CLIPBOARD_H

#include <OS.h>

#include "app/DisplayClipboard.h"

#include <X11/Xlib.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace qb {
namespace display {

class X11Clipboard : public DisplayClipboard {
public:
	X11Clipboard() {}
	X11Clipboard(const X11Clipboard&) = delete;
	X11Clipboard& operator=(const X11Clipboard&) = delete;

	void SetText(ClipboardSelection selection, const std::string& text) override;
	bool GetText(ClipboardSelection selection, std::string* text) override;

private:
	// A caller waiting for another client's text.
	struct Paste {
		explicit Paste(ClipboardSelection which) : selection(which) {}
		ClipboardSelection selection;
		bool done = false;
		bool found = false;
		std::string text;
	};

	// What this program holds of a selection, under fLock.
	struct Held {
		bool offered = false;  // set, not yet claimed on the server
		std::string offer;
		bool owned = false;  // claimed, and nobody has taken it over since
		std::string text;
	};

	// Connects once; false when the server cannot be reached, and the
	// selections stay the process's own.
	bool Open();
	void Wake();

	// The thread's own.
	void Run();
	void ClaimOffers();
	void StartPaste();
	void FinishPaste(bool found);
	void HandleEvent(const XEvent& event);
	void Answer(const XSelectionRequestEvent& request);
	bool ReadProperty(Atom* type, std::string* text);
	Time ServerTime();
	int SelectionIndex(Atom selection) const;

	std::once_flag fOpened;
	Display* fConnection = nullptr;
	::Window fWindow = 0;
	Atom fSelections[kSelectionCount] = {};
	Atom fTargets = 0;
	Atom fUtf8 = 0;
	Atom fText = 0;
	Atom fPlainUtf8 = 0;
	Atom fPlain = 0;
	Atom fIncremental = 0;
	Atom fTimestampProperty = 0;
	Atom fPasteProperty = 0;
	int fWake[2] = {-1, -1};

	std::mutex fLock;
	std::condition_variable fPasted;
	Held fHeld[kSelectionCount];
	std::deque<std::shared_ptr<Paste>> fPastes;

	// The paste under way, on the thread.
	std::shared_ptr<Paste> fPasting;
	Atom fPastingTarget = 0;
	bool fPastingInPieces = false;
	bigtime_t fPasteDeadline = 0;
};

}  // namespace display
}  // namespace qb

#endif
