// SPDX-License-Identifier: MIT
// What the command line sets going: a reader and its kept lines for every
// source, the filter typed in the window that all of them judge by, and the
// window over them.
#ifndef QB_TAIL_SESSION_H
#define QB_TAIL_SESSION_H

#include "Clock.h"
#include "LineReader.h"
#include "LiveFilter.h"
#include "Options.h"
#include "SourceLines.h"
#include "TailWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace tail {

class Session {
public:
	Session(const Options& options, const Clock& clock);
	// Stops the readers.
	~Session();

	// Opens every source and checks the font; false with a message for the user.
	bool Open(std::string* error);
	// Makes and shows the window; call with the application made and before
	// the readers start. The window belongs to itself.
	TailWindow* ShowWindow(bigtime_t started);
	void StartReading();
	// Returns once every reader has ended.
	void StopReading();

	std::vector<SourceLines*> Sources() const;
	LiveFilter& Live() { return fLive; }

private:
	Session(const Session&) = delete;
	Session& operator=(const Session&) = delete;

	const Options fOptions;
	const Clock& fClock;
	Arrival fArrival;
	LiveFilter fLive;
	std::vector<std::unique_ptr<SourceLines>> fLines;
	std::vector<std::unique_ptr<LineReader>> fReaders;
};

}  // namespace tail

#endif
