// SPDX-License-Identifier: MIT
#include "PendingLines.h"

#include <string.h>

namespace tail {

namespace {

// Slots keep buffers up to this size for the next line; larger ones go back.
const size_t kKeptSlotBytes = 1024;

}  // namespace

// A capacity of 0 becomes 1, because slots are found modulo their number.
LineRing::LineRing(size_t capacity, size_t byteBudget)
	:
	fSlots(capacity > 0 ? capacity : 1),
	fByteBudget(byteBudget)
{
}

size_t LineRing::Release(Line& line)
{
	const size_t capacity = line.text.capacity();
	if (capacity <= kKeptSlotBytes)
		return 0;
	// Swapping with an empty string gives the buffer back, where clear() would keep its capacity.
	// A smaller buffer stays, old text included, until Push overwrites it.
	std::string().swap(line.text);
	return capacity;
}

void LineRing::DropOldest()
{
	Line& oldest = fSlots[fStart];
	// Has to come before Release, which may empty the text and so lose the size to subtract.
	fBytes -= oldest.text.size();
	if (oldest.kind != LineKind::kNotice)
		fDropped++;
	Release(oldest);
	fStart = (fStart + 1) % fSlots.size();
	fCount--;
}

void LineRing::Push(bigtime_t when, const char* text, size_t length, LineKind kind)
{
	if (fCount == fSlots.size())
		DropOldest();
	// Ends at an empty ring, so a line longer than the whole budget still enters, alone.
	while (fCount > 0 && fBytes + length > fByteBudget)
		DropOldest();
	// The first free slot, wrapping round: with 4 slots, fStart 3 and fCount 2, it is slot 1.
	Line& slot = fSlots[(fStart + fCount) % fSlots.size()];
	fCount++;
	// A short line must not sit in a long line's buffer, whose capacity fBytes does not count; a
	// long line may reuse it.
	if (length <= kKeptSlotBytes)
		Release(slot);
	slot.when = when;
	// Plainer than assign, which allows for text inside the slot itself.
	slot.text.resize(length);
	memcpy(&slot.text[0], text, length);
	slot.kind = kind;
	fBytes += length;
}

size_t LineRing::Clear()
{
	size_t released = 0;
	for (size_t i = 0; i < fCount; i++)
		released += Release(At(i));
	fStart = 0;
	fCount = 0;
	fBytes = 0;
	fDropped = 0;
	return released;
}

void LineRing::Swap(LineRing& other)
{
	// No text is copied, so PendingLines::Take holds its lock only briefly. The drop count travels
	// with the lines.
	fSlots.swap(other.fSlots);
	std::swap(fByteBudget, other.fByteBudget);
	std::swap(fStart, other.fStart);
	std::swap(fCount, other.fCount);
	std::swap(fBytes, other.fBytes);
	std::swap(fDropped, other.fDropped);
}

PendingLines::PendingLines(size_t capacity)
	:
	fRing(capacity)
{
}

PendingLines::Writer::Writer(PendingLines& pending)
	:
	fPending(pending),
	fGuard(pending.fLock)
{
}

PendingLines::Writer::~Writer()
{
	fPending.fRead.fetch_add(fRead + fFiltered, std::memory_order_relaxed);
	fPending.fFiltered.fetch_add(fFiltered, std::memory_order_relaxed);
	// Unlocked before waking, because the wake function may call back into methods that take this
	// same lock, such as HasNews.
	fGuard.unlock();
	fPending.WakeIfArmed();
}

void PendingLines::Writer::Add(bigtime_t when, const char* text, size_t length, LineKind kind)
{
	PendingLines& pending = fPending;
	if (kind != LineKind::kNotice) {
		fRead++;
		// The line not ended before has ended now: this is it.
		if (pending.fHasPartial && pending.fPartialShown) {
			pending.fCompletion.when = when;
			pending.fCompletion.text.assign(text, length);
			pending.fCompletion.kind = kind;
			// One place is enough: fPartialShown is set only by Take, which collects any earlier
			// completion first.
			pending.fHasCompletion = true;
			pending.fHasPartial = false;
			pending.fPartialShown = false;
			return;
		}
		// The window never got this partial line, so the ended line enters the ring like any
		// other.
		pending.fHasPartial = false;
	}
	pending.fRing.Push(when, text, length, kind);
}

void PendingLines::Writer::SetPartial(bigtime_t when, const char* text, size_t length)
{
	PendingLines& pending = fPending;
	pending.fPartial.when = when;
	pending.fPartial.text.assign(text, length);
	pending.fPartial.kind = LineKind::kWhole;
	// fPartialShown is left alone, so a line that grows after being shown still ends as a
	// completion of its row.
	pending.fHasPartial = true;
	pending.fPartialChanged = true;
}

void PendingLines::SetState(SourceState state)
{
	fState.store(state);
	WakeIfArmed();
}

void PendingLines::SetEnded()
{
	fEnded.store(true);
	WakeIfArmed();
}

void PendingLines::Take(Batch& batch)
{
	std::lock_guard<std::mutex> guard(fLock);
	fRing.Swap(batch.lines);
	batch.hasCompletion = fHasCompletion;
	if (fHasCompletion) {
		std::swap(batch.completion, fCompletion);
		fHasCompletion = false;
	}
	batch.hasPartial = fHasPartial && fPartialChanged;
	if (batch.hasPartial) {
		batch.partial = fPartial;
		// From now on a row stands for this text, and the next input line added completes it.
		fPartialShown = true;
		fPartialChanged = false;
	}
}

PendingLines::Held PendingLines::Waiting()
{
	std::lock_guard<std::mutex> guard(fLock);
	Held held;
	held.waiting = fRing.Count() + (fHasCompletion ? 1 : 0);
	held.dropped = fRing.Dropped();
	return held;
}

bool PendingLines::HasNews()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fRing.Count() > 0 || fRing.Dropped() > 0 || fHasCompletion
		|| (fHasPartial && fPartialChanged);
}

bool PendingLines::ArmWake()
{
	// Armed before looking: if the reader added a line between a look and a later arming, the line
	// would be neither seen nor woken for.
	fWakeArmed.store(true);
	return HasNews();
}

void PendingLines::WakeIfArmed()
{
	// The exchange lets a single caller through for each arming, however many lines or states
	// follow.
	if (fWake && fWakeArmed.exchange(false))
		fWake();
}

}  // namespace tail
