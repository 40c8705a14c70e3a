// SPDX-License-Identifier: MIT
#include "PendingLines.h"

namespace tail {

LineRing::LineRing(size_t capacity)
	:
	fSlots(capacity > 0 ? capacity : 1)
{
}

void LineRing::Push(bigtime_t when, const char* text, size_t length)
{
	Line* slot;
	if (fCount == fSlots.size()) {
		slot = &fSlots[fStart];
		fStart = (fStart + 1) % fSlots.size();
		fDropped++;
	} else {
		slot = &fSlots[(fStart + fCount) % fSlots.size()];
		fCount++;
	}
	slot->when = when;
	slot->text.assign(text, length);
}

void LineRing::Clear()
{
	fStart = 0;
	fCount = 0;
	fDropped = 0;
}

void LineRing::Swap(LineRing& other)
{
	fSlots.swap(other.fSlots);
	std::swap(fStart, other.fStart);
	std::swap(fCount, other.fCount);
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
}

void PendingLines::Writer::Add(bigtime_t when, const char* text, size_t length)
{
	fPending.fRing.Push(when, text, length);
	fRead++;
}

void PendingLines::SetEnded()
{
	fEnded.store(true, std::memory_order_release);
}

void PendingLines::Take(LineRing& lines)
{
	std::lock_guard<std::mutex> guard(fLock);
	fRing.Swap(lines);
}

uint64 PendingLines::Waiting()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fRing.Count() + fRing.Dropped();
}

}  // namespace tail
