// SPDX-License-Identifier: MIT
#include "display/SdlClipboard.h"

#include <SDL.h>

#include <chrono>

namespace qb {
namespace display {

namespace {

// Longer than SDL's own wait for another program's answer.
const auto kAnswerWait = std::chrono::seconds(3);

}  // namespace

// A default thread id means Service has not run yet, so the caller counts as being on the right
// thread.
bool SdlClipboard::OnSdlThread() const
{
	std::thread::id pumping = fPumpThread;
	return pumping == std::thread::id() || pumping == std::this_thread::get_id();
}

void SdlClipboard::SetText(ClipboardSelection selection, const std::string& text)
{
	if (OnSdlThread()) {
		Put(selection, text);
		return;
	}
	{
		// An offer not yet picked up is overwritten, so only the latest text reaches SDL.
		std::lock_guard<std::mutex> guard(fLock);
		fHandover[selection].offer = text;
		fHandover[selection].offered = true;
	}
	fPump.Wake();
}

bool SdlClipboard::GetText(ClipboardSelection selection, std::string* text)
{
	if (OnSdlThread())
		return Take(selection, text);
	std::unique_lock<std::mutex> guard(fLock);
	Handover& handover = fHandover[selection];
	// The serial is this read's ticket: if asked was 4, it waits until answered reaches 5 or more.
	const int64 serial = ++handover.asked;
	guard.unlock();
	fPump.Wake();
	guard.lock();
	// The condition is tested before sleeping, so an answer that came while the lock was free is
	// not missed. On a timeout or an empty selection *text stays untouched.
	if (!fAnswered.wait_for(guard, kAnswerWait, [&] { return handover.answered >= serial; })
		|| !handover.found) {
		return false;
	}
	*text = handover.answer;
	return true;
}

void SdlClipboard::Service()
{
	fPumpThread = std::this_thread::get_id();
	// Waiting offers go to SDL before reads are answered, so a read sees text handed over ahead of
	// this pass.
	for (int i = 0; i < kSelectionCount; i++) {
		ClipboardSelection selection = ClipboardSelection(i);
		Handover& handover = fHandover[i];
		std::string offer;
		{
			std::lock_guard<std::mutex> guard(fLock);
			if (!handover.offered)
				continue;
			// Taken out under the lock but given to SDL after it, so callers don't wait on SDL.
			offer.swap(handover.offer);
			handover.offered = false;
		}
		Put(selection, offer);
	}
	bool answered = false;
	for (int i = 0; i < kSelectionCount; i++) {
		ClipboardSelection selection = ClipboardSelection(i);
		Handover& handover = fHandover[i];
		int64 asked;
		{
			std::lock_guard<std::mutex> guard(fLock);
			// Only reads counted here are answered below; one that arrives during Take has a
			// higher serial and waits for the next pass.
			asked = handover.asked;
			if (asked == handover.answered)
				continue;
		}
		std::string text;
		bool found = Take(selection, &text);
		std::lock_guard<std::mutex> guard(fLock);
		handover.found = found;
		handover.answer.swap(text);
		handover.answered = asked;
		answered = true;
	}
	if (answered)
		fAnswered.notify_all();
}

void SdlClipboard::Put(ClipboardSelection selection, const std::string& text)
{
	// Before SDL 2.26 text for the other selection is dropped, and Take reports none.
	if (selection == kClipboardSelection)
		SDL_SetClipboardText(text.c_str());
#if SDL_VERSION_ATLEAST(2, 26, 0)
	else
		SDL_SetPrimarySelectionText(text.c_str());
#endif
}

bool SdlClipboard::Take(ClipboardSelection selection, std::string* text)
{
	char* held = NULL;
	if (selection == kClipboardSelection) {
		if (SDL_HasClipboardText())
			held = SDL_GetClipboardText();
	}
#if SDL_VERSION_ATLEAST(2, 26, 0)
	else if (SDL_HasPrimarySelectionText()) {
		held = SDL_GetPrimarySelectionText();
	}
#endif
	if (held == NULL)
		return false;
	text->assign(held);
	// SDL allocated the string, so it is freed with SDL's own call once copied.
	SDL_free(held);
	return true;
}

}  // namespace display
}  // namespace qb
