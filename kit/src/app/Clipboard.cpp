// SPDX-License-Identifier: MIT
#include <Clipboard.h>

#include "app/PrimarySelection.h"
#include "app/X11Selection.h"

#include <string.h>

#include <mutex>
#include <string>
#include <thread>

struct BClipboard::State {
	std::string name;
	std::recursive_mutex lock;
	std::thread::id owner;
	int32 depth = 0;
	BMessage data;
	BMessage committed;
	uint32 count = 0;
};

BClipboard::BClipboard(const char* name, bool)
	:
	fState(new State)
{
	fState->name = name != NULL ? name : "";
}

BClipboard::~BClipboard()
{
	delete fState;
}

const char* BClipboard::Name() const
{
	return fState->name.c_str();
}

bool BClipboard::Lock()
{
	fState->lock.lock();
	fState->owner = std::this_thread::get_id();
	fState->depth++;
	return true;
}

void BClipboard::Unlock()
{
	if (!IsLocked())
		return;
	if (--fState->depth == 0)
		fState->owner = std::thread::id();
	fState->lock.unlock();
}

bool BClipboard::IsLocked() const
{
	// Only the holder can see its own id here; for others it reads another id.
	if (!fState->lock.try_lock())
		return false;
	const bool held = fState->owner == std::this_thread::get_id();
	fState->lock.unlock();
	return held;
}

status_t BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fState->data.MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fState->committed = fState->data;
	fState->count++;
	const bool primary = fState->name == "primary";
	if (fState->name != "system" && !primary)
		return B_OK;
	const void* text = NULL;
	ssize_t length = 0;
	if (fState->data.FindData("text/plain", B_MIME_TYPE, &text, &length) != B_OK)
		return B_OK;
	const std::string committed(static_cast<const char*>(text), size_t(length));
	if (primary) {
		qb::SetPrimarySelection(committed);
		return B_OK;
	}
	if (qb::X11Selection* selection = qb::X11Selection::Get())
		selection->Offer(qb::X11Selection::kClipboard, committed);
	return B_OK;
}

status_t BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fState->data = fState->committed;
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	return IsLocked() ? &fState->data : NULL;
}

uint32 BClipboard::LocalCount() const
{
	return fState->count;
}

static BClipboard sSystemClipboard("system");
BClipboard* be_clipboard = &sSystemClipboard;
