// SPDX-License-Identifier: MIT
#include "app/PrimarySelection.h"

#include "app/X11Selection.h"

#include <mutex>

namespace qb {

namespace {

// Keeps the last selected text in one mutex-guarded slot for the process and passes each new text
// on to the X selection owner, if there is one. Reads are answered from the slot alone.
struct Selection {
	std::mutex lock;
	// Tells an empty selected text from no selection at all.
	bool set = false;
	std::string text;
};

// Never destroyed: window threads may select while the process exits.
Selection& TheSelection()
{
	static Selection* selection = new Selection;
	return *selection;
}

}  // namespace

void SetPrimarySelection(const std::string& text)
{
	{
		// The block ends the lock before the X side is called, so readers need not wait while a
		// first call opens the connection.
		Selection& selection = TheSelection();
		std::lock_guard<std::mutex> guard(selection.lock);
		selection.text = text;
		selection.set = true;
	}
	if (X11Selection* shared = X11Selection::Get())
		shared->Offer(X11Selection::kPrimary, text);
}

bool GetPrimarySelection(std::string* text)
{
	Selection& selection = TheSelection();
	std::lock_guard<std::mutex> guard(selection.lock);
	if (selection.set)
		*text = selection.text;
	return selection.set;
}

}  // namespace qb
