// SPDX-License-Identifier: MIT
// Refills the list when the filter changes, on a thread of its own so the
// window never waits on it: it copies the lines every source keeps, judges
// them by the new filter, newest first, until the list's capacity of them
// show, and makes their rows, with a ledger of their own, for the window to
// put in a new list. A newer filter asked for meanwhile starts it over. It
// also deletes the lists the window replaced, with their rows, so that no
// number of rows the window gives up takes the window's time.
#ifndef QB_TAIL_REFILLER_H
#define QB_TAIL_REFILLER_H

#include "LiveFilter.h"
#include "SourceLines.h"
#include "TailItem.h"

#include <Messenger.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BView;

namespace tail {

// Posted to the window once a refill is done.
const uint32 kRefillDone = 'tref';

struct Refill {
	uint64 generation = 0;
	// For each source, the newest line the refill took into account.
	std::vector<uint64> shownUpTo;
	std::unique_ptr<ItemLedger> ledger;
	// Oldest first, entered in this order.
	std::vector<TailItem*> items;

	Refill() {}
	Refill(Refill&& other) { *this = std::move(other); }
	Refill& operator=(Refill&& other);
	// Deletes the rows no list took.
	~Refill() { Release(); }

private:
	void Release();
};

class Refiller {
public:
	Refiller(const std::vector<SourceLines*>& sources, size_t capacity, BMessenger window);
	// Stops the thread; what it had not deleted yet it deletes first.
	~Refiller();

	// A refill for setting, in place of any asked for before and not done.
	void Ask(const LiveFilter::Setting& setting);
	// The refill done last, if it is there; false when none is.
	bool TakeDone(Refill* refill);
	// Deletes the view, with its children, on the refiller's thread. It must
	// be out of its window.
	void Dispose(BView* view);

private:
	Refiller(const Refiller&) = delete;
	Refiller& operator=(const Refiller&) = delete;

	void Run();
	// False when a newer filter was asked for meanwhile.
	bool Make(const LiveFilter::Setting& setting, Refill* refill);
	bool Superseded(uint64 generation);

	const std::vector<SourceLines*> fSources;
	const size_t fCapacity;
	BMessenger fWindow;
	LineJudge fJudge;
	std::vector<LineBatch> fSnapshots;

	// The generation asked for last, read without the lock while judging.
	std::atomic<uint64> fLatest{0};
	std::mutex fLock;
	std::condition_variable fWake;
	bool fStop = false;
	bool fAsked = false;
	LiveFilter::Setting fSetting;
	bool fHasDone = false;
	Refill fDone;
	std::vector<BView*> fToDelete;
	std::thread fThread;
};

}  // namespace tail

#endif
