// SPDX-License-Identifier: MIT
// The reader thread: reads the source in large blocks, cuts them into lines,
// keeps those that match the filter and hands them to the pending lines. A
// named file is followed as `tail -F` does: appended lines come as they are
// written, and a file cut short or replaced under its name is read again from
// its start.
#ifndef QB_TAIL_LINE_READER_H
#define QB_TAIL_LINE_READER_H

#include "Clock.h"
#include "LineSplitter.h"
#include "PendingLines.h"

#include <regex.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

namespace tail {

class LineReader {
public:
	// path empty or "-": standard input. Lines are timed by clock.
	LineReader(const std::string& path, bool follow, PendingLines& pending, const Clock& clock);
	~LineReader();

	// Opens the source; false with a message when it cannot be read.
	bool Open(std::string* error);
	// Only lines matching the extended regular expression enter; false with a
	// message when it does not compile.
	bool SetFilter(const std::string& expression, std::string* error);

	void Start();
	// Returns once the thread has ended, within a block's reading.
	void Stop();

private:
	LineReader(const LineReader&) = delete;
	LineReader& operator=(const LineReader&) = delete;

	void Run();
	// At the end of a followed file: true when reading may go on (it grew,
	// was cut short or replaced).
	bool CheckFile();
	bool Reopen();
	void Deliver(const char* data, size_t size);
	void FinishLine();
	// Sleeps until woken or timeoutMs has passed; with waitForInput also
	// until the source can be read.
	void Wait(int timeoutMs, bool waitForInput);

	const std::string fPath;
	const bool fFollow;
	PendingLines& fPending;
	const Clock& fClock;
	int fFd = -1;
	bool fRegular = false;
	dev_t fDevice = 0;
	ino_t fInode = 0;
	off_t fOffset = 0;
	regex_t fFilter;
	bool fHasFilter = false;
	LineSplitter fSplitter;
	char* fBuffer = nullptr;
	int fWake[2] = {-1, -1};
	std::atomic<bool> fStop{false};
	std::thread fThread;
};

}  // namespace tail

#endif
