// SPDX-License-Identifier: MIT
// The reader thread: reads the source in large blocks, cuts them into lines,
// keeps those --grep lets through and hands them to the source's lines,
// judged by the live filter; both filters run outside their lock. A named file is followed as `tail -F` does:
// appended lines come as they are written; a file cut short in place is read
// again from its start; a file moved away or removed is read to its end, and
// the next file to take its name from its start; a name that is missing for
// a while, or is briefly a folder, is waited for. What happens to the file is
// said in the list and on standard error. A line not ended yet shows after a
// quiet time, and is replaced once it ends.
#ifndef QB_TAIL_LINE_READER_H
#define QB_TAIL_LINE_READER_H

#include "Clock.h"
#include "FileWatch.h"
#include "LineFilter.h"
#include "LineSplitter.h"
#include "LiveFilter.h"
#include "SourceLines.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tail {

// How long a line that has not ended waits before it shows as it is.
const int kPartialQuietMs = 100;

class LineReader {
public:
	enum class Engine { kInotify, kPolling };

	// path empty or "-": standard input. follow: keep reading a named file
	// (or a pipe) after its end, and say when standard input ends. Lines are
	// timed by clock.
	LineReader(const std::string& path, bool follow, SourceLines& lines, const Clock& clock,
		Engine engine = Engine::kInotify);
	~LineReader();

	// A regular file starts from its last lines: call before Open.
	void StartFromLast(size_t lines) { fStartLines = lines; }
	// Opens the source; false with a message when it cannot be read. A
	// followed file that does not exist yet is waited for, in a folder that does.
	bool Open(std::string* error);
	// Only lines matching the extended regular expression enter; false with a
	// message when it does not compile.
	bool SetFilter(const std::string& expression, std::string* error);
	void SetFilter(std::unique_ptr<LineFilter> filter) { fFilter = std::move(filter); }
	// The filter typed in the window, judged for every line as it comes:
	// call before Start.
	void SetLiveFilter(const LiveFilter* live) { fLive = live; }

	void Start();
	// Returns once the thread has ended, within a block's reading.
	void Stop();

private:
	LineReader(const LineReader&) = delete;
	LineReader& operator=(const LineReader&) = delete;

	enum class ReadResult { kGot, kNothing, kEnded };

	struct Accepted {
		// In the block just read, or (NULL) at offset in fSpill.
		const char* text;
		size_t offset;
		size_t length;
		LineKind kind;
		bool shown;
	};

	bool Stopping() const { return fStop.load(std::memory_order_relaxed); }
	void Run();
	ReadResult ReadBlock();
	// After a wait, for a followed name: what became of the file and the name.
	void Recheck();
	bool RewrittenBeforeOffset();
	void Restart(const char* notice);
	void Inaccessible(const std::string& reason);
	int OpenNamed(struct stat* info);
	void Adopt(int fd, const struct stat& info);
	void WidenPipe();
	off_t StartOfLastLines(off_t size);
	// Until the source, the watch, a stop or a partial line's quiet time
	// wakes it; true when the followed name or file may have changed.
	bool Wait();

	void Deliver(const char* data, size_t size);
	// No filter at all: the block's lines go in as they are cut, under the
	// lock; false when the live filter turned out to be on.
	bool DeliverUnfiltered(const char* data, size_t size);
	void Consider(const char* block, size_t blockSize, const char* text, size_t length, bool cut);
	// Judges the lines accepted by the live filter and hands them over.
	void HandOver();
	LiveFilter::Setting LiveSetting() const;
	bool LiveChangedSince(uint64 generation) const;
	void FinishLine();
	void PublishPartial();
	void Notice(const std::string& text);

	const std::string fPath;
	const bool fNamed;
	const bool fFollow;
	SourceLines& fLines;
	const Clock& fClock;
	const Engine fEngine;
	std::unique_ptr<FileWatch> fWatch;
	std::unique_ptr<LineFilter> fFilter;
	const LiveFilter* fLive = nullptr;
	LineJudge fJudge;
	size_t fStartLines = 0;

	int fFd = -1;
	bool fRegular = false;
	bool fFifo = false;
	// Standard input as it is: read only once poll says so.
	bool fBlocking = false;
	bool fReadable = false;
	bool fHungUp = false;
	dev_t fDevice = 0;
	ino_t fInode = 0;
	off_t fOffset = 0;
	// The last bytes read, to tell a file rewritten past where it was read.
	std::string fLastBytes;
	// The name is missing, or is a folder: said once for each reason until it
	// is back.
	bool fNameLost = false;
	std::string fLostReason;

	LineSplitter fSplitter;
	std::vector<Accepted> fAccepted;
	std::string fSpill;
	// Whether the block being delivered holds an escape sequence anywhere.
	bool fBlockHasEscapes = true;
	uint64 fFiltered = 0;
	bool fUndecidedSaid = false;
	bool fUndecidedToSay = false;
	// The partial line as last shown: the lines ended before it, and its size.
	uint64 fLinesEnded = 0;
	uint64 fPublishedAt = ~uint64(0);
	size_t fPublishedSize = 0;
	bigtime_t fPartialDue = 0;

	char* fBuffer = nullptr;
	int fWake[2] = {-1, -1};
	std::atomic<bool> fStop{false};
	std::thread fThread;
};

}  // namespace tail

#endif
