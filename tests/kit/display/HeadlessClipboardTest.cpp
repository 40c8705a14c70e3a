// SPDX-License-Identifier: MIT
// The headless display's clipboard, the process's own, and the system
// clipboard over a display clipboard: committed text goes to the display,
// and text the display holds that was not committed here comes in at Lock.
#include <Clipboard.h>
#include <Message.h>

#include "app/DisplayClipboard.h"
#include "display/Display.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qb;

TEST(HeadlessClipboard, EachSelectionHoldsWhatWasSetAndNothingBefore)
{
	DisplayClipboard* clipboard = display::HeadlessBackend()->Clipboard();
	std::string text = "untouched";
	EXPECT_FALSE(clipboard->GetText(kClipboardSelection, &text));
	EXPECT_FALSE(clipboard->GetText(kPrimarySelection, &text));
	EXPECT_EQ(text, "untouched");

	clipboard->SetText(kPrimarySelection, "selected");
	EXPECT_FALSE(clipboard->GetText(kClipboardSelection, &text));
	ASSERT_TRUE(clipboard->GetText(kPrimarySelection, &text));
	EXPECT_EQ(text, "selected");
	// Empty text is text too.
	clipboard->SetText(kClipboardSelection, "");
	ASSERT_TRUE(clipboard->GetText(kClipboardSelection, &text));
	EXPECT_EQ(text, "");
}

std::string LockedText(bool* ours)
{
	EXPECT_TRUE(be_clipboard->Lock());
	const void* data = NULL;
	ssize_t size = 0;
	std::string text = "<none>";
	if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
		text.assign(static_cast<const char*>(data), size_t(size));
	*ours = be_clipboard->Data()->HasInt32("ours");
	be_clipboard->Unlock();
	return text;
}

TEST(HeadlessClipboard, TheSystemClipboardCommitsToItAndTakesWhatItHoldsInstead)
{
	DisplayClipboard* display = display::HeadlessBackend()->Clipboard();
	SetDisplayClipboard(display);
	bool ours = false;
	// Nothing held yet: the system clipboard has nothing either.
	EXPECT_EQ(LockedText(&ours), "<none>");

	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "mine", 4);
	be_clipboard->Data()->AddInt32("ours", 1);
	EXPECT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	std::string held;
	ASSERT_TRUE(display->GetText(kClipboardSelection, &held));
	EXPECT_EQ(held, "mine");
	// What was committed stays as it was, every field of it.
	EXPECT_EQ(LockedText(&ours), "mine");
	EXPECT_TRUE(ours);

	// As another program copying: the text alone, in the platform's form.
	display->SetText(kClipboardSelection, "theirs");
	EXPECT_EQ(LockedText(&ours), "theirs");
	EXPECT_FALSE(ours);
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	EXPECT_EQ(be_clipboard->Revert(), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(LockedText(&ours), "theirs");
	EXPECT_EQ(be_clipboard->LocalCount(), 1u);

	// Other clipboards stay the process's own.
	BClipboard other("other");
	ASSERT_TRUE(other.Lock());
	const void* data = NULL;
	ssize_t size = 0;
	EXPECT_EQ(other.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_NAME_NOT_FOUND);
	other.Unlock();
	SetDisplayClipboard(nullptr);
}

}  // namespace
