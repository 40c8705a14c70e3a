// SPDX-License-Identifier: MIT
// The demonstration under faults a user's machine produces: standard output
// closed, a flood of keys, an X server frozen for a while, no fonts at all.
// Each runs the built program on its own Xvfb, as DemoTest does.
#include "DemoProgramTest.h"

#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

// What a program that keeps up needs at most to serve what it was sent; the
// faults these tests catch took 10 s and more.
const int kPromptMs = 5000;
const uint32_t kStripeGreen = 0x00ff00;

class FaultTest : public DemoProgramTest {
protected:
	// Starts the demonstration as DemoProgramTest does and waits for its
	// first drawing: the button, however narrow its label makes it.
	void Launch(const std::string& redirections, const std::string& argument = "",
		const std::vector<std::pair<std::string, std::string>>& settings = {})
	{
		DemoProgramTest::Launch(redirections, argument, settings);
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(WaitUntil([&] { return Pixel(AddButtonX(), AddButtonY()) != kTopViewColor; },
			kWaitMs)) << "the window shows no button";
	}

	// A point on "Add an entry" near its top-left corner, inside it however
	// narrow its label makes it.
	int AddButtonX() const { return fLayout.addButton.left + 6; }
	int AddButtonY() const { return fLayout.addButton.top + 6; }

	uint32_t Pixel(int x, int y)
	{
		qb::XImageData image;
		if (!fDriver->Capture(fWindow, &image) || x >= image.width || y >= image.height)
			return 0;
		return image.At(x, y) & 0xffffff;
	}

	// The rows of the list, in window coordinates, where a row's green top
	// line shows.
	std::vector<int> GreenLines()
	{
		std::vector<int> lines;
		qb::XImageData image;
		if (!fDriver->Capture(fWindow, &image) || fLayout.list.bottom >= image.height)
			return lines;
		for (int y = fLayout.list.top; y <= fLayout.list.bottom; y++) {
			for (int x = fLayout.list.left; x <= fLayout.list.right; x++) {
				if ((image.At(x, y) & 0xffffff) == kStripeGreen) {
					lines.push_back(y);
					break;
				}
			}
		}
		return lines;
	}

	void ClickAddButton() { fDriver->Click(fWindow, AddButtonX(), AddButtonY()); }

	void ClickTimer()
	{
		fDriver->Click(fWindow, fLayout.timerBox.CenterX(), fLayout.timerBox.CenterY());
	}

	// Presses and releases the key count times as fast as the X server takes
	// them, the window having the keyboard focus.
	void SendKeys(const char* keysymName, int count)
	{
		Display* display = XOpenDisplay(fServer.DisplayName().c_str());
		ASSERT_NE(display, nullptr);
		KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysymName));
		ASSERT_NE(code, 0) << keysymName;
		XSetInputFocus(display, fWindow, RevertToPointerRoot, CurrentTime);
		for (int i = 0; i < count; i++) {
			XTestFakeKeyEvent(display, code, True, CurrentTime);
			XTestFakeKeyEvent(display, code, False, CurrentTime);
		}
		XSync(display, False);
		XCloseDisplay(display);
	}

	void CloseAndExpectExitZero()
	{
		fDriver->RequestClose(fWindow);
		EXPECT_EQ(fProgram.WaitForExit(kPromptMs), 0) << "the close request was not served";
	}
};

// Started with descriptor 1 closed, the program must not take it for its X
// connection and then write its message dump into the connection.
TEST_F(FaultTest, WithStandardOutputClosedTheProgramStillServesClicksAndTheClose)
{
	Launch(">&-");
	ClickAddButton();
	EXPECT_TRUE(WaitUntil([&] { return !GreenLines().empty(); }, kWaitMs))
		<< "the entry added never showed";
	CloseAndExpectExitZero();
}

// Space on the focused "Add an entry" (it has the focus from the start) adds
// an entry per press, at once however fast the presses come, and a close
// request after a flood of them is served at once too.
TEST_F(FaultTest, AFloodOfSpacesOnAButtonIsServedAsItComes)
{
	const int presses = 200;
	Launch("");
	SendKeys("space", presses);
	EXPECT_TRUE(DumpReaches("adde", presses, kPromptMs));
	EXPECT_EQ(CountOf(Dump(), "adde"), presses) << "one invocation per press";

	SendKeys("space", presses);
	CloseAndExpectExitZero();
}

// While the X server is frozen the window cannot draw, so its thread falls
// behind the timer; once the server runs again the ticks it missed must not
// arrive all at once.
TEST_F(FaultTest, TimerTicksDoNotPileUpWhileTheXServerIsFrozen)
{
	const int frozenMs = 4000;
	// A second of ticks at 20 a second: what may come between the thaw and
	// the click that switches the timer off on a slow machine. The fault
	// delivers every tick of the frozen time, 80 here.
	const int mostTicksAfterThaw = 20;

	Launch("");
	ClickTimer();
	ASSERT_TRUE(DumpReaches("auto", 3, kWaitMs));

	ASSERT_EQ(kill(fServer.Pid(), SIGSTOP), 0);
	Pause(frozenMs);
	const size_t beforeThaw = Dump().size();
	ASSERT_EQ(kill(fServer.Pid(), SIGCONT), 0);
	ClickTimer();
	ASSERT_TRUE(DumpReaches("timr", 2, kWaitMs));

	std::vector<DumpedMessage> dump = Dump();
	const int stop = LastIndexOf(dump, "timr");
	const int ticksAfterThaw = CountOf(dump, "auto", beforeThaw)
		- CountOf(dump, "auto", size_t(stop));
	EXPECT_LT(ticksAfterThaw, mostTicksAfterThaw);
	CloseAndExpectExitZero();
}

// With a fontconfig configuration that lists no fonts the labels cannot be
// drawn; the program says so once on standard error and keeps the list's
// rows as tall as the usual font makes them.
TEST_F(FaultTest, WithNoFontsAtAllTheProgramSaysSoOnceAndKeepsItsRowHeight)
{
	const std::string directory = ::testing::TempDir();
	const std::string pid = std::to_string(getpid());
	const std::string configuration = directory + "qb-no-fonts-" + pid + ".conf";
	const std::string errors = directory + "qb-no-fonts-" + pid + ".err";
	{
		std::ofstream file(configuration);
		file << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
	}
	Launch("2>\"$1\"", errors, {{"FONTCONFIG_FILE", configuration}});

	for (int entries = 1; entries <= 2; entries++) {
		ClickAddButton();
		ASSERT_TRUE(DumpReaches("adde", entries, kWaitMs));
	}
	std::vector<int> lines;
	EXPECT_TRUE(WaitUntil([&] { return (lines = GreenLines()).size() >= 2; }, kWaitMs));
	if (lines.size() >= 2) {
		EXPECT_EQ(lines[1] - lines[0], fRowHeight);
	}
	CloseAndExpectExitZero();

	std::ifstream file(errors);
	std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	int mentions = 0;
	for (size_t at = said.find("no font"); at != std::string::npos;
		at = said.find("no font", at + 1)) {
		mentions++;
	}
	EXPECT_EQ(mentions, 1) << "standard error:\n" << said;
	unlink(configuration.c_str());
	unlink(errors.c_str());
}

}  // namespace
