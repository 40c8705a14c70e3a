// SPDX-License-Identifier: MIT
// The newest lines of a source as they were read, in a ring of entries whose
// text lies in large chunks written one after the other: keeping a line costs
// one copy into memory that is written in order, and lines leave a chunk in
// the order they came, so a chunk goes back to the system whole once its last
// line has left. At most capacity lines are kept, and chunks of at most the
// byte budget; past either the oldest lines go. A cursor marks the lines
// taken: those not taken yet that go are counted as dropped.
#ifndef QB_TAIL_LINE_STORE_H
#define QB_TAIL_LINE_STORE_H

#include <SupportDefs.h>

#include <string.h>

#include <deque>
#include <memory>

namespace tail {

enum class LineKind : uint8 {
	kWhole,
	// Cut at the longest length kept.
	kCut,
	// Said by the viewer itself: the file was replaced, the input ended...
	kNotice,
};

struct StoredLine {
	// Arrival order across the sources.
	uint64 sequence;
	// Microseconds since 1970.
	bigtime_t when;
	const char* text;
	uint32 length;
	LineKind kind;
	// As the live filter judged it when it came.
	bool shown;
	// The end of the line the row shown for now stands for: it replaces that row.
	bool completes;
};

class LineStore {
public:
	LineStore(size_t capacity, size_t byteBudget);
	~LineStore();

	// On the reader's path for every line: inline, what is rare apart.
	void Push(const StoredLine& line)
	{
		if (fCount == fCapacity)
			DropOldest();
		if (!HasRoom(line.length))
			MakeRoom(line.length);
		StoredLine& entry = fEntries[Wrapped(fStart + fCount)];
		entry = line;
		if (HasRoom(line.length) && fWrite != nullptr) {
			memcpy(fWrite, line.text, line.length);
			entry.text = fWrite;
			fWrite += line.length;
			// A long line's chunk is its own, and goes with it.
			if (line.length > kChunkBytes)
				fWrite = fWriteEnd;
			// A line without text points inside its chunk too, which tells the
			// chunk it belongs to.
			if (line.length == 0 && fWrite == fWriteEnd)
				entry.text = fWrite - 1;
		} else {
			StoreWithoutRoom(entry);
		}
		fCount++;
		fUntaken++;
		if (line.shown)
			fUntakenShown++;
	}
	size_t Count() const { return fCount; }
	// Oldest first.
	const StoredLine& At(size_t index) const { return fEntries[Wrapped(fStart + index)]; }
	// What the chunks take.
	size_t Bytes() const { return fBytes; }

	// The newest lines not taken yet, and the shown ones that went before they
	// were, since the last MarkTaken.
	size_t Untaken() const { return fUntaken; }
	// Of those, the ones shown.
	size_t UntakenShown() const { return fUntakenShown; }
	uint64 DroppedUntaken() const { return fDroppedUntaken; }
	void MarkTaken();
	// The lines after sequence are not taken again.
	void UntakeAfter(uint64 sequence);

	// The index of the oldest line whose sequence is at least sequence
	// (Count() when none is).
	size_t LowerBound(uint64 sequence) const;

private:
	LineStore(const LineStore&) = delete;
	LineStore& operator=(const LineStore&) = delete;

	struct Chunk {
		char* data;
		size_t capacity;
	};
	// index is below twice the capacity.
	size_t Wrapped(size_t index) const { return index < fCapacity ? index : index - fCapacity; }
	// Chunks are mapped whole: what a chunk held goes back to the system the
	// moment it is let go, whatever the heap would have kept.
	static constexpr size_t kChunkBytes = 64 * 1024;

	void DropOldest();
	void StoreWithoutRoom(StoredLine& entry);
	// A chunk with room for length bytes at the back.
	void MakeRoom(size_t length);
	// Gives up the chunks before the one text lies in, the last one kept.
	void ReleaseChunksBefore(const char* text);
	// After the chunks changed: where lines are written, and what the oldest
	// chunk spans.
	void ChunksChanged();
	bool HasRoom(size_t length) const { return size_t(fWriteEnd - fWrite) >= length; }
	bool InFrontChunk(const char* text) const
	{
		const uintptr_t at = reinterpret_cast<uintptr_t>(text);
		return at >= fFrontStart && at < fFrontEnd;
	}
	static Chunk NewChunk(size_t capacity);
	static void FreeChunk(Chunk& chunk);
	void Recycle(Chunk& chunk);

	const size_t fCapacity;
	// Left as allocated: a large store takes memory only as lines come.
	std::unique_ptr<StoredLine[]> fEntries;
	size_t fStart = 0;
	size_t fCount = 0;
	size_t fUntaken = 0;
	size_t fUntakenShown = 0;
	uint64 fDroppedUntaken = 0;

	std::deque<Chunk> fChunks;
	// The free part of the last chunk.
	char* fWrite = nullptr;
	char* fWriteEnd = nullptr;
	uintptr_t fFrontStart = 0;
	uintptr_t fFrontEnd = 0;
	// One chunk of the usual size kept back, so a steady stream of lines
	// makes no system calls.
	Chunk fSpare = {nullptr, 0};
	size_t fBytes = 0;
	const size_t fByteBudget;
};

}  // namespace tail

#endif
