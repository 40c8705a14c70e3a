// SPDX-License-Identifier: MIT
// The X11 display on the setups users have, each on an Xvfb of its own: a
// window wider than 4096 pixels, 16- and 30-bit screens, an 8-bit one where
// nothing can be drawn, a server that refuses the shared memory, a program
// killed while it resizes, displays that cannot be opened, a screen other
// than the first, what window managers read, and where the window is.
// The probe window (x11/ProbeWindow.cpp) shows tiles whose colours are known.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"
#include "XServerTest.h"
#include "x11/ProbePattern.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/shm.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qb::e2e;

const char* kTitle = "Quellbrook X11 probe";

// The probe program with its standard error joined to the output read here.
bool StartProbe(ChildProcess& program, int width, int height,
	const ChildProcess::Environment& environment)
{
	return program.Start("/bin/sh",
		{"-c", "exec \"$0\" \"$@\" 2>&1", QB_PROBE_WINDOW, std::to_string(width),
			std::to_string(height)},
		environment, true);
}

bool WaitForOutput(const ChildProcess& program, const std::string& text)
{
	return WaitFor([&] { return CountOf(program.Output(), text) >= 1; });
}

// Where a captured window differs from the tiles by more than tolerance in a
// channel; empty when nowhere.
std::string Mismatch(const qb::XImageData& image, int tolerance)
{
	for (int y = 0; y < image.height; y++) {
		for (int x = 0; x < image.width; x++) {
			uint32_t shown = image.At(x, y);
			uint32_t expected = ProbeColor(x, y);
			for (int shift : {16, 8, 0}) {
				int difference = (int)((shown >> shift) & 0xff) - (int)((expected >> shift) & 0xff);
				if (difference > tolerance || difference < -tolerance) {
					std::ostringstream where;
					where << "at (" << x << ", " << y << ") shown " << std::hex << (shown & 0xffffff)
						<< ", drawn " << expected;
					return where.str();
				}
			}
		}
	}
	return "";
}

// The probe window on a server of its own; each step is a key the program
// answers once its pixels are on the display.
class ProbeTest : public XServerTest {
protected:
	// The probe on the display given (the server's first screen by default).
	void StartProgram(int width, int height, const std::string& display = "",
		const std::vector<std::pair<std::string, std::string>>& more = {})
	{
		const std::string name = display.empty() ? fServer.DisplayName() : display;
		ChildProcess::Environment environment = fServer.ClientEnvironment(name);
		environment.set.insert(environment.set.end(), more.begin(), more.end());
		ASSERT_TRUE(StartProbe(fProgram, width, height, environment));
		fDriver.reset(new qb::XDriver(name.c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
		fWindow = fDriver->WaitForWindow(kTitle, kPatienceMs);
		ASSERT_NE(fWindow, 0u) << "no window titled \"" << kTitle << "\"; " << fProgram.Output();
		Step("m");
	}

	void Step(const char* key)
	{
		ASSERT_TRUE(fDriver->Key(fWindow, key)) << key;
		const int answers = ++fSteps;
		ASSERT_TRUE(WaitFor([&] { return CountOf(fProgram.Output(), "done ") >= answers; }))
			<< "no answer to " << key << "; " << fProgram.Output();
	}

	// Covers part of the window with another client's window and uncovers
	// it; the exposure is repainted by the step after it.
	void CoverAndUncover(int x, int y, int width, int height)
	{
		int left, top, shownWidth, shownHeight;
		ASSERT_TRUE(fDriver->Geometry(fWindow, &left, &top, &shownWidth, &shownHeight));
		Window cover = fDriver->Cover(left + x, top + y, width, height);
		fDriver->Uncover(cover);
		Step("m");
	}

	void ExpectShowsTheTiles(int tolerance, const std::string& after)
	{
		qb::XImageData shown;
		ASSERT_TRUE(fDriver->Capture(fWindow, &shown));
		ASSERT_GT(shown.width, 0) << after;
		EXPECT_EQ(Mismatch(shown, tolerance), "") << after;
	}

	void TearDown() override
	{
		if (fWindow != 0) {
			fDriver->RequestClose(fWindow);
			EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 0) << fProgram.Output();
			EXPECT_EQ(CountOf(fProgram.Output(), "X error"), 0) << fProgram.Output();
		}
	}

	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	Window fWindow = 0;
	int fSteps = 0;
};

class WideScreenTest : public ProbeTest {
	XvfbSetup ServerSetup() const override { return XvfbSetup{{"5120x1440x24"}, false}; }
};

TEST_F(WideScreenTest, AWindowWiderThan4096PixelsShowsAllOfItselfCoveredAndUncovered)
{
	StartProgram(1000, 600);
	// As a window manager maximises it.
	fDriver->Resize(fWindow, 5100, 1000);
	ASSERT_TRUE(WaitForOutput(fProgram, "resized 5099 999")) << fProgram.Output();
	Step("m");
	ExpectShowsTheTiles(0, "once maximised");
	CoverAndUncover(3900, 100, 1200, 600);
	ExpectShowsTheTiles(0, "after a cover over columns 3900 to 5099");
	Step("r");
	ExpectShowsTheTiles(0, "after a repaint");
}

// Each channel narrowed to 5 or 6 bits and read back as 8 is off by up to 8;
// at 10 bits it comes back whole.
class DepthTest : public ProbeTest, public ::testing::WithParamInterface<int> {
	XvfbSetup ServerSetup() const override
	{
		return XvfbSetup{{"1024x768x" + std::to_string(GetParam())}, false};
	}
};

TEST_P(DepthTest, TrueColorScreensOfEveryDepthShowTheWindowsColours)
{
	const int depth = GetParam();
	StartProgram(300, 200);
	const int tolerance = depth == 16 ? 8 : 0;
	ExpectShowsTheTiles(tolerance, "once shown");
	CoverAndUncover(50, 40, 120, 100);
	ExpectShowsTheTiles(tolerance, "after a cover");
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthTest, ::testing::Values(16, 30),
	[](const ::testing::TestParamInfo<int>& info) {
		return std::to_string(info.param) + "_bits";
	});

class EightBitScreenTest : public ProbeTest {
	XvfbSetup ServerSetup() const override { return XvfbSetup{{"1024x768x8"}, false}; }
};

TEST_F(EightBitScreenTest, SaysNothingCanBeDrawnAndExitsWithOne)
{
	ASSERT_TRUE(StartProbe(fProgram, 300, 200, fServer.ClientEnvironment()));
	EXPECT_EQ(fProgram.WaitForExit(kPatienceMs), 1);
	EXPECT_EQ(fProgram.Output(), "cannot draw on display '" + fServer.DisplayName()
		+ "': its screen 0 is 8-bit PseudoColor and offers no TrueColor visual of 16, 24 or "
		  "30 bits to draw with\n");
}

TEST_F(ProbeTest, AServerThatCannotAttachTheSharedMemoryGetsThePixelsThroughTheConnection)
{
	// An address-sanitized program would refuse a library loaded before its runtime.
	const char* sanitizer = getenv("ASAN_OPTIONS");
	std::string asan = std::string(sanitizer != NULL ? sanitizer : "") + ":verify_asan_link_order=0";
	StartProgram(400, 300, "", {{"LD_PRELOAD", QB_REFUSE_SHM_ATTACH}, {"ASAN_OPTIONS", asan}});
	EXPECT_EQ(CountOf(fProgram.Output(), "shared memory attach refused"), 1) << fProgram.Output();
	ExpectShowsTheTiles(0, "once shown");
	fDriver->Resize(fWindow, 500, 350);
	ASSERT_TRUE(WaitForOutput(fProgram, "resized 499 349"));
	Step("m");
	ExpectShowsTheTiles(0, "after a resize");
}

struct Segment {
	long size;
	// Marked to go once nothing has it attached.
	bool removed;
};

// The program's shared-memory segments as the kernel lists them.
std::vector<Segment> SegmentsOf(pid_t creator)
{
	std::vector<Segment> segments;
	FILE* file = fopen("/proc/sysvipc/shm", "r");
	if (file == NULL)
		return segments;
	char line[512];
	// key shmid perms size cpid ...
	if (fgets(line, sizeof(line), file) != NULL) {
		while (fgets(line, sizeof(line), file) != NULL) {
			long key, id, size, cpid;
			unsigned perms;
			if (sscanf(line, "%ld %ld %o %ld %ld", &key, &id, &perms, &size, &cpid) == 5
				&& cpid == creator) {
				segments.push_back(Segment{size, (perms & SHM_DEST) != 0});
			}
		}
	}
	fclose(file);
	return segments;
}

TEST_F(ProbeTest, NoSharedMemoryOutlivesAProgramKilledWhileItResizes)
{
	if (access("/proc/sysvipc/shm", R_OK) != 0)
		GTEST_SKIP() << "the kernel does not list its shared memory";
	StartProgram(300, 200);
	const pid_t program = fProgram.Pid();
	ASSERT_TRUE(WaitFor([&] { return !SegmentsOf(program).empty(); }))
		<< "the window uses no shared memory";

	// The server stops with the new size sent: the program makes a segment
	// for it, marks it to go once let go and waits for the server to attach
	// it, and is killed there. The kernel keeps a segment made but not yet
	// marked (a gap of two calls no program can close): the kill waits for
	// the mark.
	fDriver->Resize(fWindow, 600, 500);
	fDriver->Flush();
	ASSERT_EQ(kill(fServer.Pid(), SIGSTOP), 0);
	bool waiting = WaitFor([&] {
		for (const Segment& segment : SegmentsOf(program)) {
			if (segment.size >= 600L * 500 * 4 && segment.removed)
				return true;
		}
		return false;
	});
	kill(program, SIGKILL);
	fProgram.WaitForExit(kPatienceMs);
	kill(fServer.Pid(), SIGCONT);
	fWindow = 0;
	ASSERT_TRUE(waiting) << "no segment for the new size";
	EXPECT_TRUE(WaitFor([&] { return SegmentsOf(program).empty(); }))
		<< SegmentsOf(program).size() << " segments left behind";
}

class X11OpenTest : public XServerTest {};

TEST_F(X11OpenTest, ADisplayThatCannotBeOpenedIsNamedWithTheReasonOnce)
{
	const XvfbServer& server = fServer;
	const struct {
		std::string display;  // empty: DISPLAY unset
		std::string said;
	} cases[] = {
		{":59999", "cannot open display ':59999': no X server answers there"},
		{"localhost:59000", "cannot open display 'localhost:59000': no X server answers there"},
		{server.DisplayName() + ".5", "cannot open display '" + server.DisplayName()
			+ ".5': the server has no screen 5 (it has 1)"},
		{"nonsense", "cannot open display 'nonsense': that is not a display name "
			"([host]:number[.screen])"},
		{"", "no display available: set DISPLAY, or QB_DISPLAY=headless for a headless run"},
	};
	for (const auto& test : cases) {
		ChildProcess::Environment environment = server.ClientEnvironment();
		environment.set.clear();
		if (test.display.empty())
			environment.unset.push_back("DISPLAY");
		else
			environment.set.push_back({"DISPLAY", test.display});
		ChildProcess program;
		ASSERT_TRUE(StartProbe(program, 300, 200, environment));
		EXPECT_EQ(program.WaitForExit(kPatienceMs), 1) << test.display;
		EXPECT_EQ(program.Output(), test.said + "\n") << test.display;
	}
}

class ThreeScreensTest : public ProbeTest {
	XvfbSetup ServerSetup() const override
	{
		return XvfbSetup{{"800x600x24", "640x480x24", "800x600x16"}, false};
	}
};

TEST_F(ThreeScreensTest, TheWindowOpensOnTheScreenTheDisplayNames)
{
	StartProgram(300, 200, fServer.DisplayName() + ".2");
	ExpectShowsTheTiles(8, "on the 16-bit screen 2");
	qb::XDriver first((fServer.DisplayName() + ".0").c_str());
	ASSERT_TRUE(first.IsOpen());
	EXPECT_FALSE(first.WindowExists(kTitle));
}

// A property of the window, as a window manager reads it.
std::string TextProperty(Display* display, Window window, const char* name)
{
	XTextProperty text;
	std::string value;
	if (XGetTextProperty(display, window, &text, XInternAtom(display, name, False))
		&& text.value != NULL) {
		value.assign(reinterpret_cast<char*>(text.value), text.nitems);
		XFree(text.value);
	}
	return value;
}

TEST_F(ProbeTest, WindowManagersCanNameAndGroupTheWindow)
{
	StartProgram(300, 200);
	Display* display = XOpenDisplay(fServer.DisplayName().c_str());
	ASSERT_NE(display, nullptr);

	XClassHint classes;
	ASSERT_TRUE(XGetClassHint(display, fWindow, &classes));
	EXPECT_STREQ(classes.res_name, "qb_x11_probe_window");
	EXPECT_STREQ(classes.res_class, "Quellbrook-X11-Probe");
	XFree(classes.res_name);
	XFree(classes.res_class);

	XWMHints* hints = XGetWMHints(display, fWindow);
	ASSERT_NE(hints, nullptr);
	EXPECT_TRUE((hints->flags & InputHint) != 0 && hints->input);
	XFree(hints);

	Atom type;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	ASSERT_EQ(XGetWindowProperty(display, fWindow, XInternAtom(display, "_NET_WM_PID", False), 0,
		1, False, XA_CARDINAL, &type, &format, &count, &after, &data), Success);
	ASSERT_EQ(count, 1u);
	EXPECT_EQ(*reinterpret_cast<long*>(data), (long)fProgram.Pid());
	XFree(data);

	char host[256] = "";
	gethostname(host, sizeof(host) - 1);
	EXPECT_EQ(TextProperty(display, fWindow, "WM_CLIENT_MACHINE"), host);

	// No larger than what the window can show.
	XSizeHints size;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(display, fWindow, &size, &supplied));
	EXPECT_TRUE((size.flags & PMaxSize) != 0);
	EXPECT_EQ(size.max_width, 8192);
	EXPECT_EQ(size.max_height, 8192);
	XCloseDisplay(display);
}

TEST_F(ProbeTest, TheWindowKnowsWhereItIsOnTheRootAndInsideAFrame)
{
	StartProgram(300, 200);
	fDriver->Move(fWindow, 120, 80);
	ASSERT_TRUE(WaitForOutput(fProgram, "moved 120 80")) << fProgram.Output();

	// As a reparenting window manager does: a frame around the window, and
	// its own word on where the window is on the screen.
	Display* display = XOpenDisplay(fServer.DisplayName().c_str());
	ASSERT_NE(display, nullptr);
	Window frame = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 200, 400, 300, 0,
		0, 0);
	XMapWindow(display, frame);
	// Back on the root when the frame goes.
	XAddToSaveSet(display, fWindow);
	XReparentWindow(display, fWindow, frame, 5, 20);
	XEvent told;
	memset(&told, 0, sizeof(told));
	told.xconfigure.type = ConfigureNotify;
	told.xconfigure.event = fWindow;
	told.xconfigure.window = fWindow;
	told.xconfigure.x = 305;
	told.xconfigure.y = 220;
	told.xconfigure.width = 300;
	told.xconfigure.height = 200;
	XSendEvent(display, fWindow, False, StructureNotifyMask, &told);
	XSync(display, False);
	ASSERT_TRUE(WaitForOutput(fProgram, "moved 305 220")) << fProgram.Output();

	// Resized inside the frame: the event's place is the frame's, not the screen's.
	XResizeWindow(display, fWindow, 320, 200);
	XSync(display, False);
	ASSERT_TRUE(WaitForOutput(fProgram, "resized 319 199")) << fProgram.Output();
	Step("m");
	EXPECT_EQ(CountOf(fProgram.Output(), "moved 5 20"), 0) << fProgram.Output();
	EXPECT_EQ(CountOf(fProgram.Output(), "moved"), 2) << fProgram.Output();
	XCloseDisplay(display);
}

}  // namespace
