// The demonstration under faults a user's machine produces: standard output
// closed, a flood of keys, an X server frozen for a while, no fonts at all.
// Each runs the built program on its own Xvfb, as DemoTest does.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "DemoDump.h"
#include "DemoReference.h"
#include "E2eProcess.h"
#include "XDriver.h"

#include <X11/extensions/XTest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qb::e2e;

const char* kTitle = "The Quellbrook Sample App";
// Generous: the machines are shared and the suite also runs under sanitizers.
const int kWaitMs = 20000;
// What a program that keeps up needs at most to serve what it was sent; the
// faults these tests catch took 10 s and more.
const int kPromptMs = 5000;
const uint32_t kTopViewColor = 0xff8080;
const uint32_t kStripeGreen = 0x00ff00;

void Pause(int ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class FaultTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (FindInPath("Xvfb").empty())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		CreateApplication();
		fHaveApplication = true;
		DemoReference reference;
		fLayout = reference.Layout();
		fRowHeight = reference.RowHeight();
	}

	void TearDown() override
	{
		// Whatever a test did to the server, it runs again before it is stopped.
		if (fServer.Pid() > 0)
			kill(fServer.Pid(), SIGCONT);
		fDriver.reset();
		fProgram.Stop();
		if (fHaveApplication)
			DeleteApplication();
	}

	// Starts the demonstration through the shell, which applies redirections
	// to the descriptors the program starts with ("$1" is argument); waits
	// for its window and its first drawing.
	void Launch(const std::string& redirections, const std::string& argument = "",
		const std::vector<std::pair<std::string, std::string>>& settings = {})
	{
		ChildProcess::Environment environment;
		environment.set = settings;
		environment.set.push_back({"DISPLAY", fServer.DisplayName()});
		environment.unset = {"QB_DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
		ASSERT_TRUE(fProgram.Start("/bin/sh",
			{"-c", "exec \"$0\" " + redirections, QB_DEMO_PROGRAM, argument}, environment, true));

		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
		fWindow = fDriver->WaitForWindow(kTitle, kWaitMs);
		ASSERT_NE(fWindow, 0u) << "no window titled \"" << kTitle << "\"";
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

	std::vector<DumpedMessage> Dump() { return ParseDump(fProgram.Output()); }

	::testing::AssertionResult DumpReaches(const std::string& code, int count, int timeoutMs)
	{
		if (WaitUntil([&] { return CountOf(Dump(), code) >= count; }, timeoutMs))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "the dump holds " << CountOf(Dump(), code)
			<< " '" << code << "', not " << count;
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

	XvfbServer fServer;
	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	bool fHaveApplication = false;
	Window fWindow = 0;
	DemoLayout fLayout;
	int fRowHeight = 0;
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
