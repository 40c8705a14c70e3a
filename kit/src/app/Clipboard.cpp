// SPDX-License-Identifier: MIT
#include <Clipboard.h>

#include "app/DisplayClipboard.h"

#include <string.h>

#include <mutex>
#include <string>
#include <thread>

struct QB_HIDDEN BClipboard::State {
	std::string name;
	std::recursive_mutex lock;
	std::thread::id owner;
	int32 depth = 0;
	BMessage data;
	BMessage committed;
	uint32 count = 0;

	// The clipboards shared with other programs through the display: the
	// system one as its clipboard, the one named "primary" as its primary
	// selection.
	bool Shared(qb::ClipboardSelection* selection) const
	{
		if (name == "system")
			*selection = qb::kClipboardSelection;
		else if (name == "primary")
			*selection = qb::kPrimarySelection;
		else
			return false;
		return true;
	}
	// The display's selection now holds text that is not what was committed
	// here (another program copied it): it becomes the content, in the
	// platform's form.
	void TakeDisplayContent(qb::ClipboardSelection selection);
};

namespace {

const char kTextType[] = "text/plain";

bool FindText(const BMessage& data, std::string* text)
{
	const void* bytes = NULL;
	ssize_t length = 0;
	if (data.FindData(kTextType, B_MIME_TYPE, &bytes, &length) != B_OK)
		return false;
	text->assign(static_cast<const char*>(bytes), size_t(length));
	return true;
}

}  // namespace

void BClipboard::State::TakeDisplayContent(qb::ClipboardSelection selection)
{
	qb::DisplayClipboard* display = qb::CurrentDisplayClipboard();
	std::string shown;
	if (display == nullptr || !display->GetText(selection, &shown))
		return;
	std::string ours;
	if (FindText(committed, &ours) && ours == shown)
		return;
	committed.MakeEmpty();
	committed.AddData(kTextType, B_MIME_TYPE, shown.data(), ssize_t(shown.size()));
	data = committed;
}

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
	qb::ClipboardSelection selection;
	if (fState->depth++ == 0 && fState->Shared(&selection))
		fState->TakeDisplayContent(selection);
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
	qb::DisplayClipboard* display = qb::CurrentDisplayClipboard();
	std::string text;
	qb::ClipboardSelection selection;
	if (fState->Shared(&selection) && display != nullptr && FindText(fState->data, &text))
		display->SetText(selection, text);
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
