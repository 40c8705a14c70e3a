// SPDX-License-Identifier: MIT
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace apptest;

// Drives BMessenger against real loopers and checks each outcome by its status code: construction,
// sending, locking the target and replying. Recording loopers and handlers note what arrives in a
// Journal, which the test thread polls because delivery happens on the looper's own thread.
// Loopers are made with new and end by quitting, not by delete. A handler is taken out of its
// looper before either of them goes away.
TEST(Messenger, ConstructionChecksTheTargetItIsGiven)
{
	Journal journal;
	RecordingLooper* first = new RecordingLooper(&journal);
	RecordingLooper* second = new RecordingLooper(&journal);
	RecordingHandler inFirst(&journal);
	RecordingHandler loose(&journal);
	first->AddHandler(&inFirst);

	// A NULL looper means the handler's own one is looked up, and a NULL handler means the
	// looper's preferred handler. When both are given they must agree, so inFirst with second is a
	// mismatch although each is valid alone.
	struct Case {
		const char* what;
		const BHandler* handler;
		const BLooper* looper;
		status_t expected;
	} const cases[] = {
		{"handler through its looper", &inFirst, NULL, B_OK},
		{"handler in the looper given", &inFirst, first, B_OK},
		{"a looper itself", first, NULL, B_OK},
		{"a looper's preferred handler", NULL, second, B_OK},
		{"handler in no looper", &loose, NULL, B_BAD_HANDLER},
		{"handler in another looper", &inFirst, second, B_MISMATCHED_VALUES},
		{"nothing", NULL, NULL, B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Starts as a value that no case expects, so a constructor that left the status unwritten
		// would fail even the B_OK cases.
		status_t status = 1;
		BMessenger messenger(c.handler, c.looper, &status);
		EXPECT_EQ(status, c.expected);
		EXPECT_EQ(messenger.IsValid(), c.expected == B_OK);
	}

	// For a preferred-handler target, Target() returns NULL yet still reports the looper, so a
	// NULL result alone does not mean an invalid messenger.
	BLooper* looper = NULL;
	EXPECT_EQ(BMessenger(&inFirst).Target(&looper), &inFirst);
	EXPECT_EQ(looper, first);
	EXPECT_EQ(BMessenger(NULL, second).Target(&looper), nullptr);
	EXPECT_EQ(looper, second);
	EXPECT_TRUE(BMessenger(&inFirst) == BMessenger(&inFirst, first));
	EXPECT_TRUE(BMessenger(first) != BMessenger(&inFirst));
	EXPECT_EQ(BMessenger().SendMessage('none'), B_BAD_PORT_ID);

	first->RemoveHandler(&inFirst);
	first->Quit();
	second->Quit();
}

TEST(Messenger, ReachesAHandlerThroughItsLooper)
{
	Journal journal;
	// Kept apart from the looper's journal, so that a count here proves the handler itself got the
	// message.
	Journal handlerJournal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	RecordingHandler handler(&handlerJournal);
	looper->AddHandler(&handler);
	looper->Run();

	BMessenger messenger(&handler);
	BMessage message('helo');
	message.AddString("text", "hi");
	ASSERT_EQ(messenger.SendMessage(&message), B_OK);
	// The messenger sent a copy: the original is the caller's to change.
	message.ReplaceString("text", "changed");
	ASSERT_TRUE(WaitFor([&]() { return handlerJournal.Count() == 1; }));
	BMessage received = handlerJournal.Messages()[0];
	const char* text = NULL;
	ASSERT_EQ(received.FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "hi");
	EXPECT_EQ(handlerJournal.Threads()[0], looper->Thread());
	EXPECT_EQ(messenger.SendMessage((BMessage*)NULL), B_BAD_VALUE);

	// Locking the target locks the handler's looper, which RemoveHandler() needs and the looper's
	// own Unlock() releases. The looper lives on, so the next send fails for the handler and not
	// for the port.
	ASSERT_TRUE(messenger.LockTarget());
	looper->RemoveHandler(&handler);
	looper->Unlock();
	EXPECT_EQ(messenger.SendMessage('left'), B_BAD_HANDLER);
	EXPECT_FALSE(messenger.LockTarget());
	QuitLooper(looper);
}

TEST(Messenger, AMessengerToADeletedLooperFailsSafely)
{
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	RecordingHandler* handler = new RecordingHandler(&journal);
	looper->AddHandler(handler);
	looper->Run();
	BMessenger toLooper(looper);
	BMessenger toHandler(handler);

	// Quit() must be called with the looper locked. From another thread it returns once the
	// looper's thread has ended, so the messengers can be checked without waiting.
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(handler);
	delete handler;
	looper->Quit();

	EXPECT_FALSE(toLooper.IsValid());
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_EQ(toLooper.SendMessage('late'), B_BAD_PORT_ID);
	EXPECT_EQ(toHandler.SendMessage('late'), B_BAD_PORT_ID);
	// Any non-null pointer would do, as it is never dereferenced: it shows that Target() writes
	// NULL for a dead looper and does not leave the argument alone.
	BLooper* target = (BLooper*)&journal;
	EXPECT_EQ(toLooper.Target(&target), nullptr);
	EXPECT_EQ(target, nullptr);
	EXPECT_FALSE(toLooper.LockTarget());
	EXPECT_EQ(toLooper.LockTargetWithTimeout(1000), B_BAD_VALUE);
}

TEST(Messenger, SendersRacingAQuitEitherDeliverOrAreRefused)
{
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	looper->Run();
	BMessenger messenger(looper);

	std::atomic<bool> stop(false);
	std::atomic<int> delivered(0);
	std::atomic<int> refused(0);
	std::atomic<int> wrong(0);
	std::vector<std::thread> senders;
	for (int i = 0; i < 4; i++) {
		senders.emplace_back([&]() {
			while (!stop) {
				status_t status = messenger.SendMessage('race');
				if (status == B_OK)
					delivered++;
				else if (status == B_BAD_PORT_ID)
					refused++;
				else
					wrong++;
			}
		});
	}
	// The first wait proves that the senders were at work before the quit, the second that they
	// kept sending after it.
	ASSERT_TRUE(WaitFor([&]() { return delivered > 1000; }));
	QuitLooper(looper);
	ASSERT_TRUE(WaitFor([&]() { return refused > 100; }));
	stop = true;
	for (std::thread& sender : senders)
		sender.join();
	EXPECT_EQ(wrong, 0);
	// A message accepted but still queued at the quit may never be handled, so the journal can
	// hold fewer than were delivered but never more.
	EXPECT_LE(journal.Count(), (size_t)delivered);
}

TEST(Messenger, RepliesGoToTheHandlerNamedWhenSending)
{
	class Echo : public BLooper {
	public:
		Echo() : BLooper("echo") {}
		void MessageReceived(BMessage* message) override
		{
			BMessage reply('rply');
			reply.AddInt32("echo", (int32)message->what);
			replyStatus = message->SendReply(&reply);
		}
		// Written on the echo's thread and read by the test's, hence atomic. 1 means that no reply
		// has been tried yet.
		std::atomic<status_t> replyStatus{1};
	};
	Echo* echo = new Echo;
	echo->Run();
	Journal journal;
	RecordingLooper* sender = new RecordingLooper(&journal);
	sender->Run();

	ASSERT_EQ(BMessenger(echo).SendMessage('ping', sender), B_OK);
	ASSERT_TRUE(WaitFor([&]() { return journal.Count('rply') == 1; }));
	int32 echoed = 0;
	ASSERT_EQ(journal.Messages()[0].FindInt32("echo", &echoed), B_OK);
	EXPECT_EQ(echoed, (int32)'ping');
	// The reply can arrive before the echo's thread has stored the status.
	EXPECT_TRUE(WaitFor([&]() { return echo->replyStatus == B_OK; }));

	// Without a return address there is nowhere to reply to.
	ASSERT_EQ(BMessenger(echo).SendMessage('ping'), B_OK);
	// The status still holds B_OK from the first reply, so an old value cannot end this wait.
	ASSERT_TRUE(WaitFor([&]() { return echo->replyStatus == B_BAD_REPLY; }));

	QuitLooper(echo);
	QuitLooper(sender);
}
