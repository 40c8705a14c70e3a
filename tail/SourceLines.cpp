// SPDX-License-Identifier: MIT
#include "SourceLines.h"

#include <string.h>
#include <sys/mman.h>

#include <limits>

namespace tail {

namespace {

// What a batch keeps from one to the next; more is given back at once.
const size_t kFirstBatchBytes = 64 * 1024;
const size_t kKeptBatchBytes = 16 << 20;
const size_t kKeptBatchLines = 1 << 20;
// What a refill copies under one hold of the lock.
const size_t kSnapshotSlice = 16384;

}  // namespace

LineBatch::~LineBatch()
{
	if (fText != nullptr)
		munmap(fText, fTextCapacity);
}

void LineBatch::Add(const StoredLine& line, uint16 source)
{
	// An empty line needs no buffer, so a batch of nothing but empty lines maps no memory.
	if (line.length == 0) {
		fLines.push_back(TakenLine{line.sequence, line.when, 0, 0, line.kind, line.completes,
			source});
		return;
	}
	if (fTextCapacity - fTextSize < line.length) {
		size_t capacity = fTextCapacity > 0 ? fTextCapacity : kFirstBatchBytes;
		// Doubles until the line fits: with 60000 of 65536 bytes used, 5536 are free, so a line of
		// 10000 bytes takes the capacity to 131072.
		while (capacity - fTextSize < line.length)
			capacity *= 2;
		void* grown = fText == nullptr
			? mmap(NULL, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
			: mremap(fText, fTextCapacity, capacity, MREMAP_MAYMOVE);
		// Without the memory the line comes without its text.
		if (grown == MAP_FAILED) {
			fLines.push_back(TakenLine{line.sequence, line.when, 0, 0, line.kind, line.completes,
				source});
			return;
		}
		fText = static_cast<char*>(grown);
		fTextCapacity = capacity;
	}
	// The line records an offset, not a pointer, because growing the buffer may move the text.
	fLines.push_back(TakenLine{line.sequence, line.when, fTextSize, line.length, line.kind,
		line.completes, source});
	memcpy(fText + fTextSize, line.text, line.length);
	fTextSize += line.length;
}

size_t LineBatch::Clear()
{
	fTextSize = 0;
	// The capacity decides, not what was used. Doubling from 64 KiB reaches exactly 16 MiB, which
	// is kept; the next step, 32 MiB, is given back.
	if (fTextCapacity > kKeptBatchBytes || fLines.capacity() > kKeptBatchLines)
		return Release();
	fLines.clear();
	return 0;
}

size_t LineBatch::Release()
{
	const size_t released = fLines.capacity() * sizeof(TakenLine) + fTextCapacity;
	// Swapping with an empty vector frees the storage, which clear() would keep.
	std::vector<TakenLine>().swap(fLines);
	fTextSize = 0;
	if (fText != nullptr)
		munmap(fText, fTextCapacity);
	fText = nullptr;
	fTextCapacity = 0;
	return released;
}

SourceLines::SourceLines(size_t capacity, Arrival& arrival, size_t byteBudget)
	:
	fArrival(arrival),
	fStore(capacity, byteBudget)
{
}

SourceLines::Writer::Writer(SourceLines& lines)
	:
	fLines(lines),
	fGuard(lines.fLock)
{
}

SourceLines::Writer::~Writer()
{
	// Filtered lines never pass through Add, so they are added to the lines read here.
	fLines.fRead.fetch_add(fRead + fFiltered, std::memory_order_relaxed);
	fLines.fFiltered.fetch_add(fFiltered, std::memory_order_relaxed);
	// Unlocked before the wake, so that neither the callback nor the woken window meets a lock
	// this thread still holds.
	fGuard.unlock();
	if (fNews)
		fLines.WakeIfArmed();
}

void SourceLines::Writer::EndPartial(StoredLine& line)
{
	SourceLines& lines = fLines;
	// Only a partial line the window has taken has a row to replace; otherwise the ended line goes
	// out as an ordinary one. A completion still waiting is not overwritten: Take alone sets
	// fPartialShown, and it hands over the waiting completion in the same call.
	if (lines.fPartialShown) {
		line.completes = true;
		lines.fCompletion.when = line.when;
		lines.fCompletion.text.assign(line.text, line.length);
		lines.fCompletion.kind = line.kind;
		lines.fHasCompletion = true;
		lines.fCompletionSequence = line.sequence;
		lines.fPartialShown = false;
	}
	lines.fHasPartial = false;
}

void SourceLines::Writer::SetPartial(bigtime_t when, const char* text, size_t length)
{
	SourceLines& lines = fLines;
	lines.fPartial.when = when;
	lines.fPartial.text.assign(text, length);
	lines.fPartial.kind = LineKind::kWhole;
	lines.fHasPartial = true;
	lines.fPartialChanged = true;
	fNews = true;
}

void SourceLines::SetState(SourceState state)
{
	fState.store(state);
	WakeIfArmed();
}

void SourceLines::SetEnded()
{
	fEnded.store(true);
	// The window is told even while its frames run: the last lines need not
	// wait for the next one.
	fWakeArmed.store(false);
	if (fWake)
		fWake();
}

void SourceLines::Take(LineBatch& batch, uint16 source, size_t most, bool withPartial,
	Taken* taken)
{
	std::lock_guard<std::mutex> guard(fLock);
	const size_t count = fStore.Count();
	// The lines not taken are the newest ones, at the end of the store.
	size_t first = count - fStore.Untaken();
	size_t shown = fStore.UntakenShown();
	// The completion goes to its row, not into a row of its own.
	const size_t completionAt = fHasCompletion ? fStore.LowerBound(fCompletionSequence) : count;
	// The completed line is left out of the count, so that most limits new rows only. Comparing
	// sequences matters when the line has been pushed out and another stands at that index.
	if (completionAt >= first && completionAt < count
		&& fStore.At(completionAt).sequence == fCompletionSequence
		&& fStore.At(completionAt).shown) {
		shown--;
	}
	taken->skipped = fStore.DroppedUntaken();
	if (shown > most) {
		taken->skipped += shown - most;
		// Hidden lines are passed without being counted. With 1000 shown and most at 300, first
		// moves past the 700 oldest shown lines and whatever hidden ones lie between them.
		for (size_t over = shown - most; over > 0; first++) {
			const StoredLine& line = fStore.At(first);
			if (line.shown && !(line.completes && line.sequence == fCompletionSequence))
				over--;
		}
	}
	for (size_t i = first; i < count; i++) {
		const StoredLine& line = fStore.At(i);
		if (line.shown && !(line.completes && line.sequence == fCompletionSequence))
			batch.Add(line, source);
	}
	fStore.MarkTaken();

	taken->hasCompletion = fHasCompletion;
	if (fHasCompletion) {
		std::swap(taken->completion, fCompletion);
		fHasCompletion = false;
	}
	// Without withPartial the change stays marked, so a later Take can still hand the partial line
	// over.
	taken->hasPartial = withPartial && fHasPartial && fPartialChanged;
	if (taken->hasPartial) {
		taken->partial = fPartial;
		fPartialShown = true;
		fPartialChanged = false;
	}
}

SourceLines::Held SourceLines::Waiting()
{
	std::lock_guard<std::mutex> guard(fLock);
	Held held;
	held.waiting = fStore.UntakenShown() + (fHasCompletion ? 1 : 0);
	held.dropped = fStore.DroppedUntaken();
	return held;
}

bool SourceLines::HasNews(bool withPartial)
{
	std::lock_guard<std::mutex> guard(fLock);
	return fStore.UntakenShown() > 0 || fStore.DroppedUntaken() > 0 || fHasCompletion
		|| (withPartial && fHasPartial && fPartialChanged);
}

uint64 SourceLines::Snapshot(LineBatch& batch, uint16 source)
{
	uint64 newest = 0;
	// The lines below this sequence are still to be copied.
	uint64 below = 0;
	// Each turn takes the lock anew, so the reader can add lines between slices. 40000 lines go in
	// slices of 16384, 16384 and 7232.
	for (bool first = true;; first = false) {
		std::lock_guard<std::mutex> guard(fLock);
		if (first) {
			if (fStore.Count() == 0)
				return 0;
			// Fixed in the first turn: lines that arrive during the copy lie above it and are left
			// for UntakeAfter to offer again.
			newest = fStore.At(fStore.Count() - 1).sequence;
			below = newest + 1;
		}
		// Lines that left meanwhile are simply not there.
		const size_t end = fStore.LowerBound(below);
		const size_t begin = end > kSnapshotSlice ? end - kSnapshotSlice : 0;
		for (size_t i = end; i > begin; i--)
			batch.Add(fStore.At(i - 1), source);
		if (begin == 0)
			return newest;
		below = fStore.At(begin).sequence;
	}
}

void SourceLines::UntakeAfter(uint64 sequence)
{
	std::lock_guard<std::mutex> guard(fLock);
	fStore.UntakeAfter(sequence);
	fHasCompletion = false;
	// Sequence 0 belongs to no line, as blocks count from 1, so Take no longer holds back a
	// completed line and it comes as a row of its own.
	fCompletionSequence = 0;
	fPartialShown = false;
	fPartialChanged = fHasPartial;
}

bool SourceLines::ArmWake(bool withPartial)
{
	// Armed before looking: a line added before the look is seen by it, and one added after finds
	// the wake armed. The other order could miss a line between the two.
	fWakeArmed.store(true);
	return HasNews(withPartial);
}

void SourceLines::WakeIfArmed()
{
	// The exchange lets one caller through for each arming, so a burst of blocks wakes the window
	// once.
	if (fWake && fWakeArmed.exchange(false))
		fWake();
}

}  // namespace tail
