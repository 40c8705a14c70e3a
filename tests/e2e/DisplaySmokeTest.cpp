// SPDX-License-Identifier: MIT
// The displays on a real X server, the X11 one and SDL2's: a program on the
// kit opens a window under Xvfb, draws known colours, takes a click, a key and
// a close request.
// The window is found by its title and read back with XGetImage.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"

#include <string>

namespace {

const char* kTitle = "Quellbrook display smoke test";
const int kWaitMs = 15000;

// The QB_DISPLAY setting that picks the display; empty for the default.
class DisplaySmokeTest : public ::testing::TestWithParam<const char*> {
protected:
	void SetUp() override
	{
		if (qb::e2e::FindInPath("Xvfb").empty())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
	}

	void StartProgram()
	{
		qb::e2e::ChildProcess::Environment environment = fServer.ClientEnvironment();
		if (GetParam()[0] != '\0')
			environment.set.push_back({"QB_DISPLAY", GetParam()});
		ASSERT_TRUE(fProgram.Start(QB_SMOKE_WINDOW, {}, environment, false));
	}

	// Polls the window until the pixel has the colour (0xRRGGBB) or time is up.
	static bool WaitForPixel(qb::XDriver& driver, Window window, int x, int y, uint32_t rgb)
	{
		return qb::e2e::WaitUntil([&] {
			qb::XImageData image;
			return driver.Capture(window, &image) && x < image.width && y < image.height
				&& (image.At(x, y) & 0xffffff) == rgb;
		}, kWaitMs);
	}

	qb::e2e::XvfbServer fServer;
	qb::e2e::ChildProcess fProgram;
};

TEST_P(DisplaySmokeTest, WindowShowsItsPixelsTakesInputAndCloses)
{
	StartProgram();
	qb::XDriver driver(fServer.DisplayName().c_str());
	ASSERT_TRUE(driver.IsOpen());
	Window window = driver.WaitForWindow(kTitle, kWaitMs);
	ASSERT_NE(window, 0u) << "no window titled \"" << kTitle << "\"";

	int x, y, width, height;
	ASSERT_TRUE(driver.Geometry(window, &x, &y, &width, &height));
	EXPECT_EQ(width, 200);
	EXPECT_EQ(height, 100);

	EXPECT_TRUE(WaitForPixel(driver, window, 5, 5, 0xff0000));
	EXPECT_TRUE(WaitForPixel(driver, window, 99, 99, 0xff0000));
	EXPECT_TRUE(WaitForPixel(driver, window, 100, 0, 0x0000ff));
	EXPECT_TRUE(WaitForPixel(driver, window, 199, 99, 0x0000ff));

	driver.Click(window, 20, 20);
	EXPECT_TRUE(WaitForPixel(driver, window, 30, 30, 0x00ff00));
	EXPECT_TRUE(WaitForPixel(driver, window, 50, 50, 0xff0000));

	driver.MoveTo(window, 150, 70);
	ASSERT_TRUE(driver.Key(window, "k"));
	EXPECT_TRUE(WaitForPixel(driver, window, 120, 20, 0xffff00));

	driver.RequestClose(window);
	EXPECT_EQ(fProgram.WaitForExit(kWaitMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplaySmokeTest, ::testing::Values("", "sdl"),
	[](const ::testing::TestParamInfo<const char*>& info) {
		return std::string(info.param[0] != '\0' ? info.param : "x11");
	});

}  // namespace
