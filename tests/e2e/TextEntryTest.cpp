// SPDX-License-Identifier: MIT
// Text typed into a text field on a real X server, as a person types it: with
// a German layout, its umlauts and a dead key's accent; pasted from another
// client's CLIPBOARD and PRIMARY; and the field drawn as a fresh repaint
// draws it. The keys go through the server's keyboard (xdotool, XTest) and
// the program's input method, the one Xlib has of its own where no input
// method server runs.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "ScratchFolder.h"
#include "XDriver.h"
#include "XServerTest.h"

#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

const char* kTitle = "Quellbrook text entry";

class TextEntryTest : public XServerTest {
protected:
	void SetUp() override
	{
		XServerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		for (const char* tool : {"setxkbmap", "xdotool", "xclip"}) {
			if (FindInPath(tool).empty())
				GTEST_SKIP() << tool << " is not installed";
		}
		ASSERT_TRUE(fFolder.Made());
		ASSERT_TRUE(fProgram.Start(QB_TEXT_ENTRY_WINDOW, {}, fServer.ClientEnvironment(), true));
		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
		fWindow = fDriver->WaitForWindow(kTitle, kPatienceMs);
		ASSERT_NE(fWindow, 0u) << "no window titled \"" << kTitle << "\"";
	}

	void TearDown() override
	{
		fCopier.Stop();
		if (fWindow != 0) {
			fDriver->RequestClose(fWindow);
			EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 0);
		}
	}

	// Runs a tool on the server to its end; true when it succeeded.
	bool Run(const char* tool, const std::vector<std::string>& arguments)
	{
		ChildProcess process;
		return process.Start(FindInPath(tool), arguments, fServer.ClientEnvironment(), false)
			&& process.WaitForExit(kPatienceMs) == 0;
	}

	// Waits until the field tells it holds text.
	bool WaitForText(const std::string& text)
	{
		return WaitFor([&] { return CountOf(fProgram.Output(), "text: " + text + "\n") > 0; });
	}

	// xclip takes the selection with text, as a program that copied it, and
	// serves it until the next copy or the test's end; this waits until the
	// selection holds it.
	void CopyInXclip(const char* selection, const std::string& text)
	{
		const std::string path = fFolder.NextPath("copied");
		ASSERT_NO_FATAL_FAILURE(qbtest::WriteFile(path, text));
		fCopier.Stop();
		ASSERT_TRUE(fCopier.Start(FindInPath("xclip"), {"-quiet", "-selection", selection, "-i", path},
			fServer.ClientEnvironment(), false));
		ASSERT_TRUE(WaitFor([&] {
			ChildProcess paster;
			return paster.Start(FindInPath("xclip"), {"-o", "-selection", selection},
					   fServer.ClientEnvironment(), true)
				&& paster.WaitForExit(kPatienceMs) == 0 && paster.Output() == text;
		})) << selection << " does not hold " << text;
	}

	ChildProcess fProgram;
	ChildProcess fCopier;
	std::unique_ptr<qb::XDriver> fDriver;
	Window fWindow = 0;
	qbtest::ScratchFolder fFolder{"quellbrook-text-entry"};
};

// Empty when the field (left 10, top 10 to right 289, bottom 40) shows the
// same in both; otherwise where it first differs.
std::string FieldDifference(const qb::XImageData& shown, const qb::XImageData& repainted)
{
	if (shown.width < 290 || shown.height < 41 || repainted.width < 290 || repainted.height < 41)
		return "a capture is too small";
	for (int y = 10; y <= 40; y++) {
		for (int x = 10; x <= 289; x++) {
			if (shown.At(x, y) != repainted.At(x, y)) {
				std::ostringstream out;
				out << "first at (" << x << ", " << y << "): shown " << std::hex << shown.At(x, y)
					<< ", repainted " << repainted.At(x, y);
				return out.str();
			}
		}
	}
	return "";
}

TEST_F(TextEntryTest, TypedUmlautsADeadKeyAndPastesFromOtherClientsLandInTheField)
{
	ASSERT_TRUE(Run("setxkbmap", {"-layout", "de"}));
	fDriver->Focus(fWindow);
	ASSERT_TRUE(Run("xdotool", {"type", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f"}));
	ASSERT_TRUE(WaitForText("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f")) << fProgram.Output();

	// The dead key types nothing itself; the letter after it takes its accent.
	ASSERT_TRUE(Run("xdotool", {"key", "dead_acute", "e"}));
	ASSERT_TRUE(WaitForText("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9")) << fProgram.Output();
	EXPECT_EQ(CountOf(fProgram.Output(), "\xc2\xb4"), 0) << "the accent was typed alone";

	CopyInXclip("clipboard", " aus der Ablage");
	ASSERT_TRUE(fDriver->Key(fWindow, "Control_L+v"));
	const std::string pasted = "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9 aus der Ablage";
	ASSERT_TRUE(WaitForText(pasted)) << fProgram.Output();

	// The middle button pastes PRIMARY where it clicks: past the text's end.
	CopyInXclip("primary", " und markiert");
	fDriver->Click(fWindow, 280, 25, 2);
	ASSERT_TRUE(WaitForText(pasted + " und markiert")) << fProgram.Output();

	// Off the field, so that no caret blinks; then the field as typed, drawn
	// key by key, against a repaint of it.
	ASSERT_TRUE(fDriver->Key(fWindow, "Tab"));
	fDriver->Click(fWindow, 200, 80);
	ASSERT_TRUE(WaitFor([&] { return CountOf(fProgram.Output(), "clicked\n") > 0; }));
	qb::XImageData typed;
	ASSERT_TRUE(fDriver->Capture(fWindow, &typed));
	ASSERT_TRUE(fDriver->Key(fWindow, "space"));
	ASSERT_TRUE(WaitFor([&] { return CountOf(fProgram.Output(), "repainted\n") > 0; }));
	qb::XImageData repainted;
	ASSERT_TRUE(fDriver->Capture(fWindow, &repainted));
	EXPECT_EQ(FieldDifference(typed, repainted), "");
}

}  // namespace
