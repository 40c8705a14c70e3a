// SPDX-License-Identifier: MIT
// The display backends' clipboards against another X client, xclip, on a
// private Xvfb: what xclip copies is read here (a large text in pieces), and
// what is set here xclip pastes, in CLIPBOARD and PRIMARY. The X11 backend
// answers on a thread of its own, so nothing pumps for it here; SDL2's
// answers through its pump, which this thread runs while xclip waits.
// gtest first: X11's headers, which come with the display's, define None.
#include <gtest/gtest.h>

#include <Clipboard.h>
#include <Message.h>

#include "E2eProcess.h"
#include "ScratchFolder.h"
#include "SharedServer.h"
#include "Wait.h"

#include "app/DisplayClipboard.h"
#include "app/MainThreadPump.h"
#include "display/Display.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qb;
using qb::e2e::ChildProcess;
using qbtest::WaitFor;

struct BackendCase {
	const char* name;
	display::Backend* (*backend)();
	// Whether another client's paste is answered with nobody pumping.
	bool answersWithoutPump;
	// Whether it reads an answer that comes in pieces.
	bool readsLargeAnswers;
};

const BackendCase kBackends[] = {
	{"x11", display::X11Backend, true, true},
	{"sdl", display::SdlBackend, false, false},
};

void PrintTo(const BackendCase& backend, std::ostream* out)
{
	*out << backend.name;
}

const char* SelectionName(ClipboardSelection selection)
{
	return selection == kClipboardSelection ? "clipboard" : "primary";
}

class DisplayClipboardTest : public ::testing::TestWithParam<BackendCase> {
protected:
	void SetUp() override
	{
		if (e2e::FindInPath("Xvfb").empty() || e2e::FindInPath("xclip").empty())
			GTEST_SKIP() << "Xvfb or xclip is not installed";
		std::string error;
		fServer = e2e::UseSharedServer(&error);
		ASSERT_NE(fServer, nullptr) << error;
		display::Backend* backend = GetParam().backend();
		ASSERT_TRUE(backend->Start(&error)) << error;
		fClipboard = backend->Clipboard();
		fPump = dynamic_cast<MainThreadPump*>(backend);
		ASSERT_NE(fPump, nullptr);
		ASSERT_TRUE(fFolder.Made());
	}

	void TearDown() override
	{
		fCopier.Stop();
	}

	// Waits for condition, running the backend's pump meanwhile where its
	// answers need it.
	bool WaitPumping(const std::function<bool()>& condition)
	{
		return WaitFor([&] {
			if (!GetParam().answersWithoutPump)
				fPump->PumpEvents(10000);
			return condition();
		});
	}

	// What xclip pastes from the selection now.
	std::string PasteInXclip(ClipboardSelection selection)
	{
		ChildProcess paster;
		if (!paster.Start(e2e::FindInPath("xclip"), {"-o", "-selection", SelectionName(selection)},
				fServer->ClientEnvironment(), true)) {
			return "<no xclip>";
		}
		int status = -1;
		WaitPumping([&] { return (status = paster.WaitForExit(0)) >= 0; });
		return status == 0 ? paster.Output() : "<xclip failed>";
	}

	// xclip takes the selection with text, as a program that copied it, and
	// serves it until the test ends.
	void CopyInXclip(ClipboardSelection selection, const std::string& text)
	{
		const std::string path = fFolder.NextPath("copied");
		ASSERT_NO_FATAL_FAILURE(qbtest::WriteFile(path, text));
		fCopier.Stop();
		ASSERT_TRUE(fCopier.Start(e2e::FindInPath("xclip"),
			{"-quiet", "-selection", SelectionName(selection), "-i", path},
			fServer->ClientEnvironment(), false));
	}

	bool Holds(ClipboardSelection selection, const std::string& expected)
	{
		std::string text;
		return fClipboard->GetText(selection, &text) && text == expected;
	}

	e2e::XvfbServer* fServer = nullptr;
	ChildProcess fCopier;
	DisplayClipboard* fClipboard = nullptr;
	MainThreadPump* fPump = nullptr;
	qbtest::ScratchFolder fFolder{"quellbrook-clipboard"};
};

TEST_P(DisplayClipboardTest, TextSetHereIsPastedByAnotherProgramAndTextItCopiesIsReadHere)
{
	const ClipboardSelection selections[] = {kClipboardSelection, kPrimarySelection};
	auto ours = [](ClipboardSelection selection) {
		return std::string("set here in ") + SelectionName(selection) + " \u00e9\u2713";
	};
	for (ClipboardSelection selection : selections) {
		fClipboard->SetText(selection, ours(selection));
		EXPECT_TRUE(Holds(selection, ours(selection)));
	}
	// Each selection has its own.
	for (ClipboardSelection selection : selections) {
		SCOPED_TRACE(SelectionName(selection));
		std::string pasted;
		EXPECT_TRUE(WaitFor([&] {
			return (pasted = PasteInXclip(selection)) == ours(selection);
		})) << pasted;
	}
	for (ClipboardSelection selection : selections) {
		SCOPED_TRACE(SelectionName(selection));
		const std::string theirs = std::string("copied by xclip to ") + SelectionName(selection)
			+ " \u4e2d\u6587";
		CopyInXclip(selection, theirs);
		EXPECT_TRUE(WaitFor([&] { return Holds(selection, theirs); }));
	}
}

TEST_P(DisplayClipboardTest, AThreadOtherThanThePumpsReadsAnotherProgramsText)
{
	const std::string theirs = "read from a window's thread";
	CopyInXclip(kClipboardSelection, theirs);
	// The pump has run on this thread: requests from others come to it.
	fPump->PumpEvents(0);
	ASSERT_TRUE(WaitFor([&] {
		bool read = false;
		std::atomic<bool> done(false);
		std::thread reader([&] {
			read = Holds(kClipboardSelection, theirs);
			done = true;
		});
		while (!done)
			fPump->PumpEvents(10000);
		reader.join();
		return read;
	}));
}

TEST_P(DisplayClipboardTest, ALargeTextCopiedByAnotherProgramIsReadWhole)
{
	if (!GetParam().readsLargeAnswers)
		GTEST_SKIP() << GetParam().name << " reads no answer in pieces";
	// Far past what one request carries: the answer comes in pieces.
	std::string large;
	for (int line = 0; large.size() < 6 * 1024 * 1024; line++)
		large += "line " + std::to_string(line) + " of a large paste \u2713\n";
	CopyInXclip(kClipboardSelection, large);
	std::string text;
	EXPECT_TRUE(WaitFor([&] {
		return fClipboard->GetText(kClipboardSelection, &text) && text.size() == large.size();
	})) << text.size();
	EXPECT_TRUE(text == large);
}

TEST_P(DisplayClipboardTest, TheSystemClipboardCommitsToTheDisplayAndLockBringsInOtherProgramsText)
{
	SetDisplayClipboard(fClipboard);
	auto put = [](const std::string& text) {
		ASSERT_TRUE(be_clipboard->Lock());
		be_clipboard->Clear();
		be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()));
		be_clipboard->Data()->AddInt32("ours", 1);
		EXPECT_EQ(be_clipboard->Commit(), B_OK);
		be_clipboard->Unlock();
	};
	auto read = [](std::string* text, bool* ours) {
		if (!be_clipboard->Lock())
			return;
		const void* data = NULL;
		ssize_t size = 0;
		if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
			text->assign(static_cast<const char*>(data), size_t(size));
		*ours = be_clipboard->Data()->HasInt32("ours");
		be_clipboard->Unlock();
	};

	put("committed here");
	std::string pasted;
	EXPECT_TRUE(WaitFor([&] {
		return (pasted = PasteInXclip(kClipboardSelection)) == "committed here";
	})) << pasted;
	// While it is ours, the content stays as committed, every field of it.
	std::string text;
	bool ours = false;
	read(&text, &ours);
	EXPECT_EQ(text, "committed here");
	EXPECT_TRUE(ours);

	CopyInXclip(kClipboardSelection, "copied by xclip");
	EXPECT_TRUE(WaitFor([&] {
		read(&text, &ours);
		return text == "copied by xclip";
	})) << text;
	EXPECT_FALSE(ours);
	EXPECT_EQ(be_clipboard->LocalCount(), 1u);
	SetDisplayClipboard(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, DisplayClipboardTest, ::testing::ValuesIn(kBackends),
	[](const ::testing::TestParamInfo<BackendCase>& info) { return std::string(info.param.name); });

}  // namespace
