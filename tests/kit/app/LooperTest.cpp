// SPDX-License-Identifier: MIT
#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace apptest;

namespace {

// Runs a looper for each test. Its destructor sets the flag, which tells TearDown whether the test
// has already quit it; the pointer is dangling by then and must not be locked again.
class LooperTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		looper = new RecordingLooper(&journal, &destroyed);
		looper->Run();
	}

	void TearDown() override
	{
		if (!destroyed)
			QuitLooper(looper);
	}

	Journal journal;
	bool destroyed = false;
	RecordingLooper* looper = NULL;
};

// Counts how many of its hooks run at once.
class ExclusiveHandler : public BHandler {
public:
	void MessageReceived(BMessage* message) override
	{
		// Counts this call in before looking, so a second one running at the same time would see 2
		// and raise the maximum.
		int inside = ++fInside;
		if (inside > fMostInside)
			fMostInside = inside;
		// Give a second dispatch the chance to overlap, were it possible.
		snooze(50);
		--fInside;
		fHandled++;
	}

	std::atomic<int> fInside{0};
	std::atomic<int> fMostInside{0};
	std::atomic<int> fHandled{0};
};

}

TEST_F(LooperTest, KeepsEachSendersOrderAcrossThreads)
{
	const int kSenders = 4;
	const int kPerSender = 2000;
	std::vector<std::thread> senders;
	for (int sender = 0; sender < kSenders; sender++) {
		senders.emplace_back([this, sender]() {
			BMessage message('seq ');
			message.AddInt32("sender", sender);
			message.AddInt32("index", 0);
			for (int i = 0; i < kPerSender; i++) {
				// One message is reused for all of a sender's posts. This works because
				// PostMessage takes a copy, so changing the index leaves those already queued as
				// they were.
				message.ReplaceInt32("index", i);
				ASSERT_EQ(looper->PostMessage(&message), B_OK);
			}
		});
	}
	// With the senders joined, all 8000 messages have been posted before the wait for the looper
	// starts.
	for (std::thread& sender : senders)
		sender.join();
	ASSERT_TRUE(WaitForLooper(looper));

	// The next index due from each sender. Senders may interleave freely, but within one of them a
	// gap, a repeat or a swap fails: after index 4 from sender 2, its next has to be 5. The totals
	// below catch messages lost at the end.
	std::vector<int> next(kSenders, 0);
	for (const BMessage& message : journal.Messages()) {
		if (message.what != 'seq ')
			continue;
		int32 sender = -1;
		int32 index = -1;
		ASSERT_EQ(message.FindInt32("sender", &sender), B_OK);
		ASSERT_EQ(message.FindInt32("index", &index), B_OK);
		ASSERT_EQ(index, next[sender]) << "sender " << sender << " out of order";
		next[sender]++;
	}
	for (int sender = 0; sender < kSenders; sender++)
		EXPECT_EQ(next[sender], kPerSender);
}

TEST_F(LooperTest, DispatchesOneMessageAtATimeOnItsOwnThread)
{
	ExclusiveHandler handler;
	// The looper is already running, so its list of handlers may be changed only under its lock.
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(&handler);
	looper->Unlock();

	std::vector<std::thread> senders;
	for (int i = 0; i < 4; i++) {
		senders.emplace_back([&]() {
			for (int n = 0; n < 100; n++)
				looper->PostMessage('work', &handler);
		});
	}
	for (std::thread& sender : senders)
		sender.join();
	// Four senders post 100 messages each. The handler counts a message after it has left the
	// guarded stretch, so at 400 the maximum is final.
	ASSERT_TRUE(WaitFor([&]() { return handler.fHandled == 400; }));
	EXPECT_EQ(handler.fMostInside, 1);

	ASSERT_TRUE(WaitForLooper(looper));
	for (thread_id thread : journal.Threads())
		EXPECT_EQ(thread, looper->Thread());

	// The handler lives on the stack and has to be detached before it goes out of scope.
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	looper->Unlock();
}

TEST_F(LooperTest, HoldingTheLockKeepsTheLooperFromDispatching)
{
	// Notes, for each message, whether the test's thread held the lock then
	// and which thread the lock belonged to while it was dispatched.
	class LockWitness : public BHandler {
	public:
		void MessageReceived(BMessage* message) override
		{
			// Adds one if this dispatch ran while the test said it held the lock. This catches an
			// early dispatch even if it came after the test looked at the handled count.
			duringHold += heldByTest;
			lockedByLooper += Looper()->LockingThread() == Looper()->Thread();
			handled++;
		}
		std::atomic<bool> heldByTest{false};
		std::atomic<int> duringHold{0};
		std::atomic<int> lockedByLooper{0};
		std::atomic<int> handled{0};
	} witness;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(&witness);
	witness.heldByTest = true;
	for (int i = 0; i < 10; i++)
		looper->PostMessage('held', &witness);
	EXPECT_EQ(witness.handled, 0);
	// Cleared before the lock is released: the other way round, a rightful dispatch just after
	// Unlock() could still read true and be counted as an intrusion.
	witness.heldByTest = false;
	looper->Unlock();
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(witness.handled, 10);
	// Dispatched only once the lock was free, and under the looper's own hold.
	EXPECT_EQ(witness.duringHold, 0);
	EXPECT_EQ(witness.lockedByLooper, 10);

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&witness);
	looper->Unlock();
}

TEST_F(LooperTest, LockIsRecursiveAndExcludesOtherThreads)
{
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));

	// Both results start at the opposite of what is expected, so the thread has to have set them.
	status_t elsewhere = B_OK;
	bool lockedElsewhere = true;
	std::thread([&]() {
		// IsLocked() asks whether the calling thread holds the lock, so it is false here although
		// the test's thread holds it twice. The timeout is 10 milliseconds.
		lockedElsewhere = looper->IsLocked();
		elsewhere = looper->LockWithTimeout(10000);
	}).join();
	EXPECT_FALSE(lockedElsewhere);
	EXPECT_EQ(elsewhere, B_TIMED_OUT);

	// Two locks need two unlocks: the first lowers the count from 2 to 1 and leaves the looper
	// locked.
	looper->Unlock();
	EXPECT_TRUE(looper->IsLocked());
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());

	std::thread([&]() {
		elsewhere = looper->LockWithTimeout(kPatience);
		// The lock belongs to the thread that took it, so it is given back here, before the thread
		// ends.
		if (elsewhere == B_OK)
			looper->Unlock();
	}).join();
	EXPECT_EQ(elsewhere, B_OK);
}

TEST_F(LooperTest, QuitRequestedDecidesWhetherAQuitRequestEndsTheLooper)
{
	class Reluctant : public RecordingLooper {
	public:
		using RecordingLooper::RecordingLooper;
		bool QuitRequested() override { return allow; }
		// Atomic because the test's thread sets it while the looper's thread reads it.
		std::atomic<bool> allow{false};
	};
	bool reluctantDestroyed = false;
	thread_id destroyedOn = -1;
	Reluctant* reluctant = new Reluctant(&journal, &reluctantDestroyed, &destroyedOn);
	thread_id thread = reluctant->Run();
	// Made while the looper is alive. Once the second request is sent the looper may be deleted at
	// any moment, so from then on the messenger is asked, not the pointer.
	BMessenger messenger(reluctant);

	ASSERT_EQ(reluctant->PostMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_TRUE(WaitForLooper(reluctant));
	EXPECT_FALSE(reluctantDestroyed);

	reluctant->allow = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_TRUE(WaitFor([&]() { return !messenger.IsValid(); }));
	ASSERT_TRUE(WaitFor([&]() { return reluctantDestroyed; }));
	// The looper's own thread deleted it.
	EXPECT_EQ(destroyedOn, thread);
}

TEST_F(LooperTest, QuitFromAnotherThreadReturnsWithTheLooperGone)
{
	BMessenger messenger(looper);
	// Leaves a backlog, so that Quit() is likely to meet messages still waiting.
	for (int i = 0; i < 100; i++)
		looper->PostMessage('left');
	ASSERT_TRUE(looper->Lock());
	// Needs the lock held. From another thread it returns after the destructor has run, which is
	// why the flag is checked without waiting.
	looper->Quit();
	EXPECT_TRUE(destroyed);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('late'), B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.LockTarget());
}

TEST_F(LooperTest, AMessageForAHandlerDeletedBeforeDispatchIsDropped)
{
	Journal handlerJournal;
	RecordingHandler* handler = new RecordingHandler(&handlerJournal);
	// The lock is held until the handler is deleted, so the looper cannot dispatch 'gone' in
	// between.
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler);
	ASSERT_EQ(looper->PostMessage('gone', handler), B_OK);
	// Has to be made while the handler is attached, since a messenger finds the looper through its
	// handler.
	BMessenger messenger(handler);
	looper->RemoveHandler(handler);
	delete handler;
	looper->Unlock();

	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(handlerJournal.Count(), 0u);
	EXPECT_EQ(journal.Count('gone'), 0u) << "delivered to the looper instead";
	// The looper still runs, so the error names the handler and not the port.
	EXPECT_EQ(messenger.SendMessage('gone'), B_BAD_HANDLER);
}

TEST_F(LooperTest, RefusesBadPostsClearly)
{
	Journal otherJournal;
	// Never run, so this thread keeps the lock it got by creating it; adding, removing and Quit()
	// below need no Lock().
	RecordingLooper* other = new RecordingLooper(&otherJournal);
	RecordingHandler foreign(&otherJournal);
	other->AddHandler(&foreign);

	RecordingHandler loose(&journal);
	EXPECT_EQ(looper->PostMessage((BMessage*)NULL), B_BAD_VALUE);
	// One handler belongs to another looper and the next to none; both are refused the same way.
	EXPECT_EQ(looper->PostMessage('x', &foreign), B_MISMATCHED_VALUES);
	EXPECT_EQ(looper->PostMessage('x', &loose), B_MISMATCHED_VALUES);
	EXPECT_EQ(looper->Run(), B_ALREADY_RUNNING);

	other->RemoveHandler(&foreign);
	other->Quit();
}

TEST_F(LooperTest, UnhandledMessagesGoDownTheHandlerChain)
{
	// A bare BHandler handles nothing itself and passes the message to its next handler, which
	// AddHandler made the looper.
	BHandler plain("plain");
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(&plain);
	EXPECT_EQ(plain.Looper(), looper);
	EXPECT_EQ(plain.NextHandler(), looper);
	looper->Unlock();

	ASSERT_EQ(looper->PostMessage('pass', &plain), B_OK);
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count('pass'), 1u);

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&plain);
	looper->Unlock();
	EXPECT_EQ(plain.Looper(), nullptr);
}

TEST_F(LooperTest, MessagesWithoutAHandlerGoToThePreferredOne)
{
	Journal preferredJournal;
	RecordingHandler preferred(&preferredJournal);
	// Names a looper but no handler. Who receives is decided at delivery, so this same messenger
	// reaches the preferred handler once one is set.
	BMessenger toPreferred(NULL, looper);
	ASSERT_TRUE(toPreferred.IsValid());

	// None set: the looper itself.
	ASSERT_EQ(toPreferred.SendMessage('pref'), B_OK);
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(journal.Count('pref'), 1u);

	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(&preferred);
	looper->SetPreferredHandler(&preferred);
	looper->Unlock();
	ASSERT_EQ(toPreferred.SendMessage('pref'), B_OK);
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_EQ(preferredJournal.Count('pref'), 1u);
	// Still the one from the first send: the second did not reach the looper as well.
	EXPECT_EQ(journal.Count('pref'), 1u);

	// Removing the preferred handler falls back to the looper.
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&preferred);
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	looper->Unlock();
}

TEST_F(LooperTest, TheCurrentMessageIsTheOneBeingDispatched)
{
	class Inspecting : public BHandler {
	public:
		void MessageReceived(BMessage* message) override
		{
			sawCurrent = Looper()->CurrentMessage() == message;
			sawLocked = Looper()->IsLocked();
			// Takes the message away from the looper, which would otherwise delete it after this
			// call returns.
			kept = Looper()->DetachCurrentMessage();
		}
		bool sawCurrent = false;
		bool sawLocked = false;
		BMessage* kept = NULL;
	} inspecting;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(&inspecting);
	EXPECT_EQ(looper->CurrentMessage(), nullptr);
	looper->Unlock();

	BMessage message('insp');
	message.AddInt32("value", 7);
	looper->PostMessage(&message, &inspecting);
	ASSERT_TRUE(WaitForLooper(looper));
	EXPECT_TRUE(inspecting.sawCurrent);
	EXPECT_TRUE(inspecting.sawLocked);
	// Detached, the message is the handler's to keep and delete.
	ASSERT_NE(inspecting.kept, nullptr);
	EXPECT_TRUE(inspecting.kept->HasInt32("value"));
	delete inspecting.kept;

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&inspecting);
	looper->Unlock();
}

TEST_F(LooperTest, LooperForThreadFindsTheLooper)
{
	EXPECT_EQ(BLooper::LooperForThread(looper->Thread()), looper);
	EXPECT_EQ(BLooper::LooperForThread(find_thread(NULL)), nullptr);
}

TEST_F(LooperTest, ItsThreadIsNamedAfterIt)
{
	std::ifstream comm("/proc/self/task/" + std::to_string(looper->Thread()) + "/comm");
	std::string name;
	std::getline(comm, name);
	// Linux keeps 15 characters of a thread's name, so the 16 of "recording looper" lose the last.
	EXPECT_EQ(name, "recording loope");
}

TEST(Looper, ANeverRunLooperQuitsAtOnce)
{
	Journal journal;
	bool destroyed = false;
	RecordingLooper* looper = new RecordingLooper(&journal, &destroyed);
	EXPECT_TRUE(looper->IsLocked()) << "a new looper belongs to its creator";
	BMessenger messenger(looper);
	EXPECT_EQ(looper->PostMessage('wait'), B_OK);
	// No Lock() first, since the creator still holds it. There is no thread to wait for: the
	// looper is deleted here and the queued 'wait' goes undelivered.
	looper->Quit();
	EXPECT_TRUE(destroyed);
	EXPECT_EQ(journal.Count(), 0u);
	EXPECT_EQ(messenger.SendMessage('late'), B_BAD_PORT_ID);
}
