// SPDX-License-Identifier: MIT
// The SDL2 display's clipboard: SDL's clipboard, and its primary selection
// where SDL has one. SDL's calls belong on the thread that pumps its events;
// other threads hand their requests over to that thread and wait for its
// answer.
#ifndef QB_DISPLAY_SDL_CLIPBOARD_H
#define QB_DISPLAY_SDL_CLIPBOARD_H

#include <SupportDefs.h>

#include "app/DisplayClipboard.h"
#include "app/MainThreadPump.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qb {
namespace display {

class SdlClipboard : public DisplayClipboard {
public:
	explicit SdlClipboard(MainThreadPump& pump) : fPump(pump) {}

	void SetText(ClipboardSelection selection, const std::string& text) override;
	bool GetText(ClipboardSelection selection, std::string* text) override;

	// The pump, on the thread it runs on: from now on other threads' requests
	// go to that thread, and this carries out those handed over.
	void Service();

private:
	// Until a pump runs, callers ask SDL on their own thread.
	bool OnSdlThread() const;
	static void Put(ClipboardSelection selection, const std::string& text);
	static bool Take(ClipboardSelection selection, std::string* text);

	MainThreadPump& fPump;
	std::atomic<std::thread::id> fPumpThread{std::thread::id()};

	// Handed between callers and the pump.
	std::mutex fLock;
	std::condition_variable fAnswered;
	struct Handover {
		bool offered = false;
		std::string offer;
		int64 asked = 0;     // reads requested
		int64 answered = 0;  // the reads the answer below is for
		bool found = false;
		std::string answer;
	};
	Handover fHandover[kSelectionCount];
};

}  // namespace display
}  // namespace qb

#endif
