// SPDX-License-Identifier: MIT
// The clipboard of the display in use: the text of its selections, shared
// with other programs. The display backend installs its own when it is chosen
// (as it installs the main-thread pump); BClipboard and the text views reach
// it here without knowing the display. Until one is installed the system
// clipboard is the process's own.
#ifndef QB_APP_DISPLAY_CLIPBOARD_H
#define QB_APP_DISPLAY_CLIPBOARD_H

#include <string>

namespace qb {

// CLIPBOARD takes what is copied; PRIMARY follows the selection, for a paste
// with the middle button.
enum ClipboardSelection {
	kClipboardSelection,
	kPrimarySelection,
	kSelectionCount
};

class DisplayClipboard {
public:
	virtual ~DisplayClipboard() {}
	// Any thread; returns at once. The selection holds text from now on,
	// offered to other programs until one of them takes the selection over.
	virtual void SetText(ClipboardSelection selection, const std::string& text) = 0;
	// Any thread. The selection's text, whoever holds it: this program's at
	// once, another program's once it has answered (a wait of a few seconds at
	// most); false when it holds no text or no answer came.
	virtual bool GetText(ClipboardSelection selection, std::string* text) = 0;
};

// Installed by the display backend; NULL uninstalls. An installed clipboard
// lives until the process ends.
void SetDisplayClipboard(DisplayClipboard* clipboard);
DisplayClipboard* CurrentDisplayClipboard();

}  // namespace qb

#endif
