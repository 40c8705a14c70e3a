// SPDX-License-Identifier: MIT
// The lines of one source, between its reader thread and the window: the
// newest lines as they were read (the list's capacity of them, in at most
// kKeptBytes of text), kept so that a change of filter can show them again;
// which of them the window has taken; the last line, not ended yet, shown
// for now; what the title says of the source. Memory never grows with the
// input, however long the window holds the lines. The window takes the lock
// only to copy what it takes, never while a filter runs.
#ifndef QB_TAIL_SOURCE_LINES_H
#define QB_TAIL_SOURCE_LINES_H

#include "LineStore.h"

#include <SupportDefs.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tail {

// What a source's kept lines may take, text only.
const size_t kKeptBytes = 64 << 20;

struct Line {
	bigtime_t when = 0;
	std::string text;
	LineKind kind = LineKind::kWhole;
};

// Lines copied out of the sources, their text in one buffer.
struct TakenLine {
	uint64 sequence;
	bigtime_t when;
	size_t offset;
	uint32 length;
	LineKind kind;
	bool completes;
	uint16 source;
};

// The text is in memory mapped for it, grown in place: a batch of long
// lines takes none of the heap, where what it left would stay behind. While
// lines flow, the memory serves batch after batch, with no new pages to fault
// in; once they stop, it goes back.
class LineBatch {
public:
	LineBatch() {}
	~LineBatch();
	void Add(const StoredLine& line, uint16 source);
	const char* TextOf(const TakenLine& line) const { return fText != nullptr ? fText + line.offset : ""; }

	std::vector<TakenLine>& Lines() { return fLines; }
	const std::vector<TakenLine>& Lines() const { return fLines; }
	size_t Count() const { return fLines.size(); }
	// Empties the batch, keeping its memory for the next one unless it is
	// very large; returns the bytes given back.
	size_t Clear();
	// Empties the batch and gives all its memory back; returns the bytes.
	size_t Release();

private:
	LineBatch(const LineBatch&) = delete;
	LineBatch& operator=(const LineBatch&) = delete;

	char* fText = nullptr;
	size_t fTextSize = 0;
	size_t fTextCapacity = 0;
	std::vector<TakenLine> fLines;
};

// The order lines arrive in, across the sources: every block of lines handed
// over takes the next number, its lines numbers within it.
class Arrival {
public:
	static const int kLineBits = 24;
	uint64 NextBlock() { return fBlocks.fetch_add(1) << kLineBits; }

private:
	std::atomic<uint64> fBlocks{1};
};

class SourceLines {
public:
	SourceLines(size_t capacity, Arrival& arrival, size_t byteBudget = kKeptBytes);

	// The reader's side: a block's lines at once, under one lock.
	class Writer {
	public:
		explicit Writer(SourceLines& lines);
		~Writer();
		// shown: as the live filter judged it; notices always show. Inline:
		// the reader's path for every line.
		void Add(bigtime_t when, const char* text, size_t length, LineKind kind,
			bool shown = true)
		{
			if (fInBlock == 0 || fInBlock == uint64(1) << Arrival::kLineBits) {
				fBlock = fLines.fArrival.NextBlock();
				fInBlock = 0;
			}
			StoredLine line = {fBlock | fInBlock++, when, text, uint32(length), kind,
				shown || kind == LineKind::kNotice, false};
			if (kind != LineKind::kNotice) {
				fRead++;
				if (fLines.fHasPartial)
					EndPartial(line);
			}
			fNews = fNews || line.shown;
			fLines.fStore.Push(line);
		}
		void Filtered(uint64 count = 1) { fFiltered += count; }
		// The start of a line that has not ended, after a quiet time.
		void SetPartial(bigtime_t when, const char* text, size_t length);

	private:
		// The line not ended before has ended: line is it.
		void EndPartial(StoredLine& line);

		SourceLines& fLines;
		std::unique_lock<std::mutex> fGuard;
		uint64 fBlock = 0;
		uint64 fInBlock = 0;
		uint64 fRead = 0;
		uint64 fFiltered = 0;
		// Something the window shows came: it is woken if it waits.
		bool fNews = false;
	};

	// What the title says of the source besides its lines.
	enum class SourceState { kReading, kWaitingForFile, kEnded };
	void SetState(SourceState state);
	SourceState State() const { return fState.load(); }

	// The input is over: no more lines will come.
	void SetEnded();
	bool Ended() const { return fEnded.load(); }

	struct Taken {
		// Not taken: pushed out before the window came to them, or past most.
		uint64 skipped = 0;
		// The line a row shown for now turned into: it replaces that row.
		bool hasCompletion = false;
		Line completion;
		// The line not ended yet, new or grown: the newest row.
		bool hasPartial = false;
		Line partial;
	};
	// Copies the lines the live filter shows among those not taken yet, at
	// most the newest most of them, into batch, marked as from source; with
	// withPartial, a partial line new or grown since it was last taken too.
	void Take(LineBatch& batch, uint16 source, size_t most, bool withPartial, Taken* taken);

	struct Held {
		uint64 waiting = 0;
		// Pushed out while waiting.
		uint64 dropped = 0;
	};
	Held Waiting();
	// Whether a Take would hand over anything.
	bool HasNews(bool withPartial);

	// For a refill: copies every kept line into batch, newest first, and
	// returns the sequence of the newest one (0 with none). The lock is taken
	// for a slice of the lines at a time.
	uint64 Snapshot(LineBatch& batch, uint16 source);
	// After a refill that showed the lines up to sequence: those after it are
	// to be taken again, and a partial line shown again.
	void UntakeAfter(uint64 sequence);

	uint64 Read() const { return fRead.load(std::memory_order_relaxed); }
	uint64 FilteredOut() const { return fFiltered.load(std::memory_order_relaxed); }

	// The window's side of waking: wake is called, on the reader's thread,
	// at the first line, partial line or state after ArmWake, and at the end
	// whatever came before; ArmWake
	// returns true when lines are there already (then wake may come or not).
	// Set wake before the reader starts.
	void SetWake(std::function<void()> wake) { fWake = std::move(wake); }
	bool ArmWake(bool withPartial);

private:
	void WakeIfArmed();

	Arrival& fArrival;
	std::mutex fLock;
	LineStore fStore;
	bool fHasPartial = false;
	bool fPartialShown = false;
	bool fPartialChanged = false;
	Line fPartial;
	// Kept apart too, so it reaches its row even when the lines after it
	// push it out of the store before the window comes to it.
	bool fHasCompletion = false;
	uint64 fCompletionSequence = 0;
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
