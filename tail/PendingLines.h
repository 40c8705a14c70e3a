// SPDX-License-Identifier: MIT
// The lines read and not yet entered into the list, between the reader thread
// and the window. At most the list's capacity of them is kept, and at most
// kWaitingBytes of their text: when more arrive, the oldest go and are only
// counted, so memory never grows with the input, however long the window
// holds them.
#ifndef QB_TAIL_PENDING_LINES_H
#define QB_TAIL_PENDING_LINES_H

#include <SupportDefs.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tail {

// What the lines waiting to enter may take, text only.
const size_t kWaitingBytes = 64 << 20;

enum class LineKind : uint8 {
	kWhole,
	// Cut at the longest length kept.
	kCut,
	// Said by the viewer itself: the file was replaced, the input ended...
	kNotice,
};

struct Line {
	bigtime_t when = 0;
	std::string text;
	LineKind kind = LineKind::kWhole;
};

// A ring of the newest lines. Slots keep short lines' buffers when reused;
// long lines' go back once they are taken or pushed out.
class LineRing {
public:
	LineRing(size_t capacity, size_t byteBudget = kWaitingBytes);

	void Push(bigtime_t when, const char* text, size_t length, LineKind kind);
	// Oldest first.
	Line& At(size_t index) { return fSlots[(fStart + index) % fSlots.size()]; }
	size_t Count() const { return fCount; }
	// Input lines pushed out by newer ones since the last Clear.
	uint64 Dropped() const { return fDropped; }
	// The text the ring holds.
	size_t Bytes() const { return fBytes; }
	// Empties the ring; the bytes of the buffers given back.
	size_t Clear();
	void Swap(LineRing& other);

private:
	void DropOldest();
	static size_t Release(Line& line);

	std::vector<Line> fSlots;
	size_t fByteBudget;
	size_t fStart = 0;
	size_t fCount = 0;
	size_t fBytes = 0;
	uint64 fDropped = 0;
};

// What the window takes at once: the lines, and the last line that has not
// ended yet, shown for now and replaced in its row once it has.
struct Batch {
	explicit Batch(size_t capacity) : lines(capacity) {}

	LineRing lines;
	// The line a row shown for now turned into: it replaces that row.
	bool hasCompletion = false;
	Line completion;
	// The line not ended yet, new or grown: the newest row.
	bool hasPartial = false;
	Line partial;
};

class PendingLines {
public:
	explicit PendingLines(size_t capacity);

	// The reader's side: a block's lines at once, under one lock.
	class Writer {
	public:
		explicit Writer(PendingLines& pending);
		~Writer();
		void Add(bigtime_t when, const char* text, size_t length, LineKind kind);
		void Filtered(uint64 count = 1) { fFiltered += count; }
		// The start of a line that has not ended, after a quiet time.
		void SetPartial(bigtime_t when, const char* text, size_t length);

	private:
		PendingLines& fPending;
		std::unique_lock<std::mutex> fGuard;
		uint64 fRead = 0;
		uint64 fFiltered = 0;
	};

	// What the title says of the source besides its lines.
	enum class SourceState { kReading, kWaitingForFile, kEnded };
	void SetState(SourceState state);
	SourceState State() const { return fState.load(); }

	// The input is over: no more lines will come.
	void SetEnded();
	bool Ended() const { return fEnded.load(); }

	// Hands every waiting line to the caller: batch.lines swaps with the ring
	// (it must be empty and of the same capacity).
	void Take(Batch& batch);

	struct Held {
		uint64 waiting = 0;
		// Pushed out while waiting.
		uint64 dropped = 0;
	};
	Held Waiting();
	// Whether a Take would hand over anything.
	bool HasNews();

	uint64 Read() const { return fRead.load(std::memory_order_relaxed); }
	uint64 FilteredOut() const { return fFiltered.load(std::memory_order_relaxed); }

	// The window's side of waking: wake is called, on the reader's thread,
	// at the first line, partial line, state or end after ArmWake; ArmWake
	// returns true when lines are there already (then wake may come or not).
	// Set wake before the reader starts.
	void SetWake(std::function<void()> wake) { fWake = std::move(wake); }
	bool ArmWake();

private:
	void WakeIfArmed();

	std::mutex fLock;
	LineRing fRing;
	bool fHasPartial = false;
	bool fPartialShown = false;
	bool fPartialChanged = false;
	Line fPartial;
	bool fHasCompletion = false;
	Line fCompletion;

	std::atomic<uint64> fRead{0};
	std::atomic<uint64> fFiltered{0};
	std::atomic<bool> fEnded{false};
	std::atomic<SourceState> fState{SourceState::kReading};
	std::atomic<bool> fWakeArmed{false};
	std::function<void()> fWake;
};

}  // namespace tail

#endif
