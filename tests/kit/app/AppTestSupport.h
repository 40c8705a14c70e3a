// SPDX-License-Identifier: MIT
// Handlers and loopers that record what reaches them, for the Application Kit tests.
#ifndef QB_APP_TEST_SUPPORT_H
#define QB_APP_TEST_SUPPORT_H

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include "TestSupport.h"

#include <mutex>
#include <vector>

namespace apptest {

using namespace qbtest;

// What a handler saw, readable from the test's thread.
class Journal {
public:
	void Record(const BMessage* message)
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fMessages.push_back(*message);
		fThreads.push_back(find_thread(NULL));
	}

	size_t Count() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fMessages.size();
	}

	size_t Count(uint32 what) const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		size_t count = 0;
		for (const BMessage& message : fMessages)
			count += message.what == what;
		return count;
	}

	std::vector<BMessage> Messages() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fMessages;
	}

	std::vector<thread_id> Threads() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fThreads;
	}

private:
	mutable std::mutex fMutex;
	std::vector<BMessage> fMessages;
	std::vector<thread_id> fThreads;
};

class RecordingHandler : public BHandler {
public:
	RecordingHandler(Journal* journal, const char* name = "recorder")
		: BHandler(name), fJournal(journal) {}
	void MessageReceived(BMessage* message) override { fJournal->Record(message); }

private:
	Journal* fJournal;
};

// Records every message aimed at it; tells when it is destroyed.
class RecordingLooper : public BLooper {
public:
	RecordingLooper(Journal* journal, bool* destroyed = NULL, thread_id* destroyedOn = NULL)
		: BLooper("recording looper"),
		  fJournal(journal),
		  fDestroyed(destroyed),
		  fDestroyedOn(destroyedOn) {}

	~RecordingLooper() override
	{
		if (fDestroyedOn != NULL)
			*fDestroyedOn = find_thread(NULL);
		if (fDestroyed != NULL)
			*fDestroyed = true;
	}

	void MessageReceived(BMessage* message) override { fJournal->Record(message); }

private:
	Journal* fJournal;
	bool* fDestroyed;
	thread_id* fDestroyedOn;
};

// Quits a running looper from the test's thread, as its owner would.
inline void QuitLooper(BLooper* looper)
{
	if (looper->Lock())
		looper->Quit();
}

}

#endif
