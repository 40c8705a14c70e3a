// SPDX-License-Identifier: MIT
#include "app/DisplayClipboard.h"

#include <atomic>

namespace qb {

namespace {

// Keeps the process-wide display clipboard in an atomic pointer, so threads can read it without a
// lock.
std::atomic<DisplayClipboard*> sClipboard(nullptr);

}  // namespace

void SetDisplayClipboard(DisplayClipboard* clipboard)
{
	sClipboard = clipboard;
}

DisplayClipboard* CurrentDisplayClipboard()
{
	return sClipboard;
}

}  // namespace qb
