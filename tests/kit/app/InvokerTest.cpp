// SPDX-License-Identifier: MIT
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "AppTestSupport.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// As the list view is: a handler first, then an invoker.
class InvokingHandler : public BHandler, public BInvoker {
public:
	InvokingHandler() : BHandler("invoking") {}
};

class InvokerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		looper = new RecordingLooper(&journal);
		// No Lock() is needed here: a new looper is locked by the thread that made it until Run()
		// lets go.
		looper->AddHandler(&receiver);
		looper->Run();
	}

	void TearDown() override
	{
		if (looper->Lock()) {
			// The receiver is a member of the fixture and outlives the looper, so it is detached
			// before Quit() deletes the looper. Both calls need the lock taken above.
			looper->RemoveHandler(&receiver);
			looper->Quit();
		}
	}

	Journal journal;
	// Holds what reaches the receiver, while the other journal holds what reaches the looper
	// itself. Declared before the receiver, which is given its address.
	Journal received;
	RecordingHandler receiver{&received};
	RecordingLooper* looper = NULL;
};

}

TEST_F(InvokerTest, InvokeSendsACopyWithWhenAndSource)
{
	InvokingHandler invoker;
	// On the heap because SetMessage hands it to the invoker, which deletes it; the test only
	// keeps a pointer to look at it later.
	BMessage* model = new BMessage('invk');
	model->AddInt32("payload", 5);
	ASSERT_EQ(invoker.SetMessage(model), B_OK);
	ASSERT_EQ(invoker.SetTarget(&receiver), B_OK);
	EXPECT_EQ(invoker.Command(), (uint32)'invk');
	EXPECT_EQ(invoker.Target(), &receiver);

	// The two clock readings enclose the call, so the "when" that Invoke adds has to lie between
	// them.
	bigtime_t before = system_time();
	ASSERT_EQ(invoker.Invoke(), B_OK);
	bigtime_t after = system_time();
	ASSERT_TRUE(WaitFor([&]() { return received.Count() == 1; }));

	BMessage sent = received.Messages()[0];
	EXPECT_EQ(sent.what, (uint32)'invk');
	int32 payload = 0;
	EXPECT_EQ(sent.FindInt32("payload", &payload), B_OK);
	EXPECT_EQ(payload, 5);
	int64 when = 0;
	ASSERT_EQ(sent.FindInt64("when", &when), B_OK);
	EXPECT_GE(when, before);
	EXPECT_LE(when, after);
	// The address of the whole object, though BInvoker is its second base.
	void* source = NULL;
	ASSERT_EQ(sent.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, (void*)&invoker);
	EXPECT_NE(source, (void*)static_cast<BInvoker*>(&invoker));
	// The model itself is untouched.
	EXPECT_FALSE(model->HasInt64("when"));
}

TEST_F(InvokerTest, InvokeWithAMessageSendsThatOneAndKeepsFieldsAlreadyThere)
{
	// The invoker has a model of its own, so receiving 'expl' shows that the argument took
	// precedence over 'dflt'.
	BInvoker invoker(new BMessage('dflt'), &receiver);
	BMessage explicitMessage('expl');
	explicitMessage.AddInt64("when", 17);
	ASSERT_EQ(invoker.Invoke(&explicitMessage), B_OK);
	ASSERT_TRUE(WaitFor([&]() { return received.Count() == 1; }));

	BMessage sent = received.Messages()[0];
	EXPECT_EQ(sent.what, (uint32)'expl');
	int32 count = 0;
	// The count matters as well as the value: had Invoke appended its own time, FindInt64 would
	// still return 17, the first of two entries.
	ASSERT_EQ(sent.GetInfo("when", NULL, &count), B_OK);
	EXPECT_EQ(count, 1);
	int64 when = 0;
	sent.FindInt64("when", &when);
	EXPECT_EQ(when, 17);
	EXPECT_TRUE(sent.HasPointer("source"));
}

TEST_F(InvokerTest, InvokeWithoutAnyMessageIsABadValue)
{
	BInvoker invoker;
	invoker.SetTarget(&receiver);
	EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE);
	EXPECT_EQ(invoker.Command(), 0u);

	// Replacing the model deletes the old one; NULL clears it.
	invoker.SetMessage(new BMessage('one '));
	invoker.SetMessage(new BMessage('two '));
	EXPECT_EQ(invoker.Command(), (uint32)'two ');
	invoker.SetMessage(NULL);
	EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE);
}

TEST_F(InvokerTest, TargetsAreCheckedAsMessengersCheckThem)
{
	BInvoker invoker(new BMessage('trgt'), NULL);
	// Attached to no looper, so there is no port to send to. The failed SetTarget leaves an
	// invalid messenger, and Invoke reports that.
	RecordingHandler loose(&journal);
	EXPECT_EQ(invoker.SetTarget(&loose), B_BAD_HANDLER);
	EXPECT_FALSE(invoker.Messenger().IsValid());
	EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);

	// A looper without a handler is a valid target: Target() returns NULL for the handler and
	// gives the looper through its argument.
	EXPECT_EQ(invoker.SetTarget(NULL, looper), B_OK);
	BLooper* targetLooper = NULL;
	EXPECT_EQ(invoker.Target(&targetLooper), nullptr);
	EXPECT_EQ(targetLooper, looper);
	EXPECT_TRUE(invoker.IsTargetLocal());

	ASSERT_EQ(invoker.SetTarget(BMessenger(&receiver)), B_OK);
	EXPECT_EQ(invoker.Target(), &receiver);
	ASSERT_EQ(invoker.Invoke(), B_OK);
	ASSERT_TRUE(WaitFor([&]() { return received.Count() == 1; }));
}
