// SPDX-License-Identifier: MIT
// The lines read and not yet entered into the list, between the reader thread
// and the window. At most the list's capacity of them is kept: when more
// arrive, the oldest go and are only counted, so memory never grows with the
// input, however long the window holds them.
#ifndef QB_TAIL_PENDING_LINES_H
#define QB_TAIL_PENDING_LINES_H

#include <SupportDefs.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tail {

struct Line {
	bigtime_t when = 0;
	std::string text;
};

// A ring of the newest lines; slots keep their buffers when reused.
class LineRing {
public:
	explicit LineRing(size_t capacity);

	void Push(bigtime_t when, const char* text, size_t length);
	// Oldest first.
	Line& At(size_t index) { return fSlots[(fStart + index) % fSlots.size()]; }
	size_t Count() const { return fCount; }
	// Lines pushed out by newer ones since the last Clear.
	uint64 Dropped() const { return fDropped; }
	void Clear();
	void Swap(LineRing& other);

private:
	std::vector<Line> fSlots;
	size_t fStart = 0;
	size_t fCount = 0;
	uint64 fDropped = 0;
};

class PendingLines {
public:
	explicit PendingLines(size_t capacity);

	// The reader's side: a block's lines at once, under one lock.
	class Writer {
	public:
		explicit Writer(PendingLines& pending);
		~Writer();
		void Add(bigtime_t when, const char* text, size_t length);
		void Filtered() { fFiltered++; }

	private:
		PendingLines& fPending;
		std::lock_guard<std::mutex> fGuard;
		uint64 fRead = 0;
		uint64 fFiltered = 0;
	};

	// The input is over: no more lines will come.
	void SetEnded();
	bool Ended() const { return fEnded.load(std::memory_order_acquire); }

	// Hands every waiting line to the caller: lines swaps with the ring
	// (it must be empty and of the same capacity).
	void Take(LineRing& lines);
	// Lines waiting, the dropped ones included.
	uint64 Waiting();

	uint64 Read() const { return fRead.load(std::memory_order_relaxed); }
	uint64 FilteredOut() const { return fFiltered.load(std::memory_order_relaxed); }

private:
	std::mutex fLock;
	LineRing fRing;
	std::atomic<uint64> fRead{0};
	std::atomic<uint64> fFiltered{0};
	std::atomic<bool> fEnded{false};
};

}  // namespace tail

#endif
