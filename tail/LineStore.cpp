// SPDX-License-Identifier: MIT
#include "LineStore.h"

#include <string.h>
#include <sys/mman.h>

#include <algorithm>

namespace tail {

namespace {

// Rounds up to whole pages: 65537 becomes 69632, while 65536 stays as it is.
size_t RoundToPages(size_t bytes)
{
	const size_t page = 4096;
	return (bytes + page - 1) / page * page;
}

}  // namespace

LineStore::LineStore(size_t capacity, size_t byteBudget)
	:
	fCapacity(capacity > 0 ? capacity : 1),
	fEntries(new StoredLine[fCapacity]),
	fByteBudget(byteBudget)
{
}

LineStore::~LineStore()
{
	for (Chunk& chunk : fChunks)
		FreeChunk(chunk);
	FreeChunk(fSpare);
}

LineStore::Chunk LineStore::NewChunk(size_t capacity)
{
	capacity = RoundToPages(capacity);
	void* data = mmap(NULL, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (data == MAP_FAILED)
		return Chunk{nullptr, 0};
	return Chunk{static_cast<char*>(data), capacity};
}

void LineStore::FreeChunk(Chunk& chunk)
{
	if (chunk.data != nullptr)
		munmap(chunk.data, chunk.capacity);
	chunk = Chunk{nullptr, 0};
}

void LineStore::Recycle(Chunk& chunk)
{
	// Only a chunk of the usual size is kept, and only while no spare is held. Either way the
	// caller's chunk ends up empty, so no mapping has two owners.
	if (fSpare.data == nullptr && chunk.capacity == kChunkBytes) {
		fSpare = chunk;
		chunk = Chunk{nullptr, 0};
	} else {
		FreeChunk(chunk);
	}
}

void LineStore::ChunksChanged()
{
	if (fChunks.empty()) {
		fFrontStart = fFrontEnd = 0;
		return;
	}
	fFrontStart = reinterpret_cast<uintptr_t>(fChunks.front().data);
	fFrontEnd = fFrontStart + fChunks.front().capacity;
}

void LineStore::ReleaseChunksBefore(const char* text)
{
	// NULL lies in no chunk, so passing it leaves just the last one, which fWrite still points
	// into.
	while (fChunks.size() > 1 && !InFrontChunk(text)) {
		// Taken off before Recycle, which clears the capacity. A spare therefore does not count in
		// fBytes.
		fBytes -= fChunks.front().capacity;
		Recycle(fChunks.front());
		fChunks.pop_front();
		ChunksChanged();
	}
}

void LineStore::DropOldest()
{
	const StoredLine& oldest = fEntries[fStart];
	// The untaken lines are the newest ones, so the oldest is among them only when every line is
	// untaken.
	if (fUntaken == fCount) {
		fUntaken--;
		if (oldest.shown) {
			fUntakenShown--;
			if (oldest.kind != LineKind::kNotice)
				fDroppedUntaken++;
		}
	}
	fStart = Wrapped(fStart + 1);
	fCount--;
	if (fCount == 0) {
		// The last chunk serves again from its start.
		ReleaseChunksBefore(NULL);
		if (!fChunks.empty())
			fWrite = fChunks.back().data;
		return;
	}
	// Lines leave in the order they came: the chunks before the oldest
	// line's hold nothing any more.
	if (!InFrontChunk(fEntries[fStart].text))
		ReleaseChunksBefore(fEntries[fStart].text);
}

void LineStore::MakeRoom(size_t length)
{
	const size_t wanted = RoundToPages(length > kChunkBytes ? length : kChunkBytes);
	// With a budget of 262144 and four 65536-byte chunks in use, lines go until the front chunk is
	// released and fBytes is 196608. The loop also ends once no line is left, so a line larger
	// than the budget still gets its chunk.
	while (fCount > 0 && fBytes + wanted > fByteBudget)
		DropOldest();
	// With no line left, the last chunk may serve again.
	if (HasRoom(length))
		return;
	Chunk chunk = {nullptr, 0};
	if (wanted == kChunkBytes && fSpare.data != nullptr) {
		chunk = fSpare;
		fSpare = Chunk{nullptr, 0};
	} else {
		chunk = NewChunk(wanted);
	}
	// fWrite and fWriteEnd stay as they were, so Push finds no room again and turns to
	// StoreWithoutRoom.
	if (chunk.data == nullptr)
		return;
	// An empty last chunk is given up for the new one.
	if (!fChunks.empty() && fCount == 0) {
		fBytes -= fChunks.back().capacity;
		Recycle(fChunks.back());
		fChunks.pop_back();
	}
	fChunks.push_back(chunk);
	fBytes += chunk.capacity;
	fWrite = chunk.data;
	fWriteEnd = chunk.data + chunk.capacity;
	ChunksChanged();
}

void LineStore::StoreWithoutRoom(StoredLine& entry)
{
	// Without the memory the line keeps no text.
	entry.length = 0;
	// The last byte of the last chunk still lies inside it, so DropOldest keeps that chunk while
	// this line is the oldest.
	entry.text = fChunks.empty() ? "" : fWriteEnd - 1;
}

void LineStore::MarkTaken()
{
	fUntaken = 0;
	fUntakenShown = 0;
	fDroppedUntaken = 0;
}

// A binary search, which relies on sequences rising from oldest to newest. With 3, 5 and 9 stored,
// 6 gives index 2 and 10 gives 3.
size_t LineStore::LowerBound(uint64 sequence) const
{
	size_t low = 0;
	size_t high = fCount;
	while (low < high) {
		const size_t middle = low + (high - low) / 2;
		if (At(middle).sequence < sequence)
			low = middle + 1;
		else
			high = middle;
	}
	return low;
}

void LineStore::UntakeAfter(uint64 sequence)
{
	// With 3, 5 and 9 stored and sequence 5, only 9 becomes untaken.
	fUntaken = fCount - LowerBound(sequence + 1);
	fUntakenShown = 0;
	for (size_t i = fCount - fUntaken; i < fCount; i++)
		fUntakenShown += At(i).shown ? 1 : 0;
	fDroppedUntaken = 0;
}

}  // namespace tail
