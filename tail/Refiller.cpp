// SPDX-License-Identifier: MIT
#include "Refiller.h"

#include <View.h>

namespace tail {

namespace {

// How many lines are judged between looks at whether a newer filter came.
const size_t kLinesBetweenLooks = 256;
// No generation is ever this one.
const uint64 kStopping = ~uint64(0);

}  // namespace

Refill& Refill::operator=(Refill&& other)
{
	if (this != &other) {
		Release();
		generation = other.generation;
		shownUpTo = std::move(other.shownUpTo);
		ledger = std::move(other.ledger);
		items = std::move(other.items);
		// The rows are plain pointers, so other must forget them or both refills would delete
		// them.
		other.items.clear();
	}
	return *this;
}

void Refill::Release()
{
	// The rows were created with a pointer to this ledger, so it is marked as closing first, and
	// freed only after they are gone.
	if (ledger != nullptr)
		ledger->closing = true;
	for (TailItem* item : items)
		delete item;
	items.clear();
	ledger.reset();
}

// fThread is the last member declared, so the lock, the condition and the flags that Run uses
// exist before it starts.
Refiller::Refiller(const std::vector<SourceLines*>& sources, size_t capacity, BMessenger window)
	:
	fSources(sources),
	fCapacity(capacity),
	fWindow(window),
	fSnapshots(sources.size()),
	fThread(&Refiller::Run, this)
{
}

Refiller::~Refiller()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Set under the lock, so that Run cannot miss it between testing its condition and going
		// to sleep.
		fStop = true;
		// A refill under way stops at its next look.
		fLatest.store(kStopping);
	}
	fWake.notify_all();
	fThread.join();
}

void Refiller::Ask(const LiveFilter::Setting& setting)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Only the latest setting is kept: several calls during one refill lead to one more
		// refill, not several.
		fSetting = setting;
		fAsked = true;
		fLatest.store(setting.generation);
	}
	fWake.notify_all();
}

bool Refiller::TakeDone(Refill* refill)
{
	std::lock_guard<std::mutex> guard(fLock);
	// Can happen after a message: when two refills finish before the window looks, the first call
	// takes the newer one and the second finds nothing.
	if (!fHasDone)
		return false;
	*refill = std::move(fDone);
	fHasDone = false;
	return true;
}

void Refiller::Dispose(BView* view)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fToDelete.push_back(view);
	}
	fWake.notify_all();
}

bool Refiller::Superseded(uint64 generation)
{
	return fLatest.load() != generation;
}

void Refiller::Run()
{
	std::unique_lock<std::mutex> hold(fLock);
	for (;;) {
		fWake.wait(hold, [this] { return fStop || fAsked || !fToDelete.empty(); });
		std::vector<BView*> views;
		views.swap(fToDelete);
		// Deleting may take long, so it is done without the lock, and Ask and Dispose do not wait
		// for it. fStop and fAsked are read afresh afterwards.
		hold.unlock();
		for (BView* view : views)
			delete view;
		hold.lock();
		if (fStop)
			break;
		if (!fAsked)
			continue;
		const LiveFilter::Setting setting = fSetting;
		// Cleared before Make runs, so an Ask that comes during it is seen on the next round.
		fAsked = false;
		hold.unlock();
		Refill refill;
		const bool made = Make(setting, &refill);
		hold.lock();
		// Checked again under the lock that Ask holds when it stores a new generation, so none can
		// slip in before fDone is set.
		if (made && !Superseded(setting.generation)) {
			// One that the window has not taken yet is of no use any more.
			fDone = std::move(refill);
			fHasDone = true;
			// Not under the lock, which the window takes.
			hold.unlock();
			fWindow.SendMessage(kRefillDone);
			hold.lock();
		}
	}
	// The last views handed over go with the refiller.
	for (BView* view : fToDelete)
		delete view;
	fToDelete.clear();
}

bool Refiller::Make(const LiveFilter::Setting& setting, Refill* refill)
{
	const size_t count = fSources.size();
	refill->generation = setting.generation;
	refill->shownUpTo.assign(count, 0);
	for (size_t i = 0; i < count; i++) {
		fSnapshots[i].Release();
		refill->shownUpTo[i] = fSources[i]->Snapshot(fSnapshots[i], uint16(i));
		if (Superseded(setting.generation))
			return false;
	}

	// Newest first across the sources, until the list's capacity of them show.
	struct Pick {
		size_t source;
		size_t index;
	};
	std::vector<Pick> picked;
	std::vector<size_t> at(count, 0);
	// Merges the snapshots by sequence, with at[i] as the next line to look at in source i. With
	// sequences 9, 4 in one source and 7 in another, the lines are judged as 9, 7, 4.
	for (size_t judged = 0; picked.size() < fCapacity; judged++) {
		size_t newest = count;
		for (size_t i = 0; i < count; i++) {
			if (at[i] < fSnapshots[i].Count() && (newest == count
					|| fSnapshots[i].Lines()[at[i]].sequence
						> fSnapshots[newest].Lines()[at[newest]].sequence)) {
				newest = i;
			}
		}
		if (newest == count)
			break;
		// judged also counts lines that do not show, so a filter that matches nothing still
		// notices a newer one.
		if (judged % kLinesBetweenLooks == 0 && Superseded(setting.generation))
			return false;
		const LineBatch& batch = fSnapshots[newest];
		const TakenLine& line = batch.Lines()[at[newest]];
		// Notices show whatever the filter says, and take up places in the capacity too.
		if (line.kind == LineKind::kNotice
			|| fJudge.Shows(setting, batch.TextOf(line), line.length)) {
			picked.push_back(Pick{newest, at[newest]});
		}
		at[newest]++;
	}

	refill->ledger.reset(new ItemLedger);
	refill->items.reserve(picked.size());
	// picked runs from newest to oldest, so it is walked backwards to make the rows oldest first.
	// It holds only indexes into the snapshots, which therefore must stay until the last row is
	// made.
	for (size_t i = picked.size(); i > 0; i--) {
		const LineBatch& batch = fSnapshots[picked[i - 1].source];
		const TakenLine& line = batch.Lines()[picked[i - 1].index];
		TailItem* item = TailItem::Create(line.when, batch.TextOf(line), line.length, line.kind,
			refill->ledger.get(), false, line.sequence, line.source);
		// A row that could not be made is left out, so there may be fewer items than picks.
		if (item != nullptr)
			refill->items.push_back(item);
	}
	for (LineBatch& batch : fSnapshots)
		batch.Release();
	return true;
}

}  // namespace tail
