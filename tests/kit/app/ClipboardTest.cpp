// SPDX-License-Identifier: MIT
// The clipboard in the process (no X server is asked here), and the raw data
// fields of a message that carry its content.
#include <Clipboard.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <thread>

namespace {

TEST(MessageData, StoresBytesOfAnyTypeAndHandsThemBack)
{
	BMessage message;
	// The length is given because the text holds a NUL: built from the literal alone, the string
	// would stop after 10 bytes instead of 18.
	const std::string bytes("text with \0 inside", 18);
	ASSERT_EQ(message.AddData("text/plain", B_MIME_TYPE, bytes.data(), ssize_t(bytes.size())),
		B_OK);
	const int32 number = 42;
	ASSERT_EQ(message.AddData("number", B_INT32_TYPE, &number, sizeof(number)), B_OK);
	ASSERT_EQ(message.AddData("name", B_STRING_TYPE, "abc", 4), B_OK);

	const void* data = NULL;
	ssize_t size = 0;
	ASSERT_EQ(message.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), bytes);
	// B_ANY_TYPE matches whatever type the field was stored with. FindInt32 below then reads the
	// same field, so raw bytes added as B_INT32_TYPE serve the typed getters too.
	ASSERT_EQ(message.FindData("number", B_ANY_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, ssize_t(sizeof(int32)));
	EXPECT_EQ(*static_cast<const int32*>(data), 42);
	int32 found = 0;
	EXPECT_EQ(message.FindInt32("number", &found), B_OK);
	EXPECT_EQ(found, 42);
	// A string's bytes include its NUL, as given.
	ASSERT_EQ(message.FindData("name", B_STRING_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 4);
	EXPECT_STREQ(static_cast<const char*>(data), "abc");

	// Copies carry the bytes.
	BMessage copy(message);
	ASSERT_EQ(copy.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), bytes);

	struct Refusal {
		status_t status;
		status_t expected;
	};
	// The calls run in order while the array is built; the loop compares their results afterwards.
	// "text/plain" holds one value, so index 1 is out of range, and a second value of another type
	// under that name is refused. Two bytes are too few for an int32.
	const Refusal refusals[] = {
		{message.FindData("text/plain", B_RAW_TYPE, &data, &size), B_BAD_TYPE},
		{message.FindData("missing", B_ANY_TYPE, &data, &size), B_NAME_NOT_FOUND},
		{message.FindData("text/plain", B_MIME_TYPE, 1, &data, &size), B_BAD_INDEX},
		{message.AddData("number", B_INT32_TYPE, &number, 2), B_BAD_VALUE},
		{message.AddData("text/plain", B_RAW_TYPE, "x", 1), B_BAD_TYPE},
		{message.AddData("message", B_MESSAGE_TYPE, &message, 8), B_BAD_TYPE},
		{message.AddData("null", B_RAW_TYPE, NULL, 0), B_BAD_VALUE},
	};
	for (const Refusal& refusal : refusals)
		EXPECT_EQ(refusal.status, refusal.expected);
}

std::string ClipboardText(BClipboard& clipboard)
{
	const void* data = NULL;
	ssize_t size = 0;
	if (clipboard.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) != B_OK)
		return "<none>";
	return std::string(static_cast<const char*>(data), size_t(size));
}

// Replaces the content in one hold of the lock. Without Clear(), AddData would append a second
// value, and ClipboardText would go on reading the first.
void Put(BClipboard& clipboard, const std::string& text)
{
	ASSERT_TRUE(clipboard.Lock());
	clipboard.Clear();
	clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()));
	EXPECT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
}

TEST(Clipboard, DataNeedsTheLockAndCommitKeepsWhatRevertBringsBack)
{
	setenv("QB_DISPLAY", "headless", 1);
	for (BClipboard* clipboard : {be_clipboard, new BClipboard("other")}) {
		SCOPED_TRACE(clipboard->Name());
		EXPECT_EQ(clipboard->Data(), nullptr);
		EXPECT_EQ(clipboard->Clear(), B_NOT_ALLOWED);
		EXPECT_EQ(clipboard->Commit(), B_NOT_ALLOWED);

		Put(*clipboard, "first");
		// One commit so far. For the system clipboard, this needs no earlier commit in the same
		// process.
		EXPECT_EQ(clipboard->LocalCount(), 1u);
		ASSERT_TRUE(clipboard->Lock());
		EXPECT_TRUE(clipboard->IsLocked());
		EXPECT_EQ(ClipboardText(*clipboard), "first");
		// This empties the working data without a commit, so Revert can bring "first" back.
		clipboard->Clear();
		EXPECT_EQ(ClipboardText(*clipboard), "<none>");
		EXPECT_EQ(clipboard->Revert(), B_OK);
		EXPECT_EQ(ClipboardText(*clipboard), "first");

		// Recursive for its holder; another thread sees it locked by someone else.
		ASSERT_TRUE(clipboard->Lock());
		clipboard->Unlock();
		// Starts as true, so the false expected below has to come from the other thread. The outer
		// lock is still held while it looks.
		bool otherSawData = true;
		std::thread other([&] { otherSawData = clipboard->Data() != nullptr; });
		other.join();
		EXPECT_FALSE(otherSawData);
		clipboard->Unlock();
		EXPECT_FALSE(clipboard->IsLocked());

		if (clipboard != be_clipboard)
			delete clipboard;
	}
	EXPECT_STREQ(be_clipboard->Name(), "system");
}

}  // namespace
