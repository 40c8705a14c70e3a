// The SDL2 display on a real X server: a program on the kit opens a window
// under Xvfb, draws known colours, takes a click, a key and a close request.
// The window is found by its title and read back with XGetImage.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "XDriver.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

const char* kTitle = "Quellbrook display smoke test";
const int kWaitMs = 15000;

bool InPath(const char* program)
{
	const char* path = getenv("PATH");
	if (path == NULL)
		return false;
	std::string paths(path);
	size_t start = 0;
	while (start <= paths.size()) {
		size_t end = paths.find(':', start);
		if (end == std::string::npos)
			end = paths.size();
		std::string candidate = paths.substr(start, end - start) + "/" + program;
		if (access(candidate.c_str(), X_OK) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

// Waits for a child to end; its exit status, or -1 when it is still running.
int WaitForExit(pid_t child, int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (std::chrono::steady_clock::now() < deadline) {
		int status;
		pid_t done = waitpid(child, &status, WNOHANG);
		if (done == child)
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return -1;
}

void Stop(pid_t child)
{
	if (child <= 0)
		return;
	kill(child, SIGTERM);
	if (WaitForExit(child, 5000) < 0) {
		kill(child, SIGKILL);
		waitpid(child, NULL, 0);
	}
}

class DisplaySmokeTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!InPath("Xvfb"))
			GTEST_SKIP() << "Xvfb is not installed";
		StartServer();
	}

	void TearDown() override
	{
		Stop(fProgram);
		Stop(fServer);
	}

	// Xvfb picks a free display number itself and writes it to the pipe.
	void StartServer()
	{
		int channel[2];
		ASSERT_EQ(pipe(channel), 0);
		fServer = fork();
		ASSERT_GE(fServer, 0);
		if (fServer == 0) {
			close(channel[0]);
			std::string fd = std::to_string(channel[1]);
			execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
				"-nolisten", "tcp", (char*)NULL);
			_exit(127);
		}
		close(channel[1]);
		std::string number;
		char byte;
		while (read(channel[0], &byte, 1) == 1 && byte != '\n')
			number += byte;
		close(channel[0]);
		ASSERT_FALSE(number.empty()) << "Xvfb did not start";
		fDisplayName = ":" + number;
	}

	void StartProgram()
	{
		fProgram = fork();
		ASSERT_GE(fProgram, 0);
		if (fProgram == 0) {
			setenv("DISPLAY", fDisplayName.c_str(), 1);
			unsetenv("QB_DISPLAY");
			unsetenv("WAYLAND_DISPLAY");
			unsetenv("SDL_VIDEODRIVER");
			execl(QB_SMOKE_WINDOW, QB_SMOKE_WINDOW, (char*)NULL);
			_exit(127);
		}
	}

	// Polls the window until the pixel has the colour (0xRRGGBB) or time is up.
	static bool WaitForPixel(qb::XDriver& driver, Window window, int x, int y, uint32_t rgb)
	{
		auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
		while (std::chrono::steady_clock::now() < deadline) {
			qb::XImageData image;
			if (driver.Capture(window, &image) && x < image.width && y < image.height
				&& (image.At(x, y) & 0xffffff) == rgb) {
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return false;
	}

	pid_t fServer = -1;
	pid_t fProgram = -1;
	std::string fDisplayName;
};

TEST_F(DisplaySmokeTest, WindowShowsItsPixelsTakesInputAndCloses)
{
	StartProgram();
	qb::XDriver driver(fDisplayName.c_str());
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
	int status = WaitForExit(fProgram, kWaitMs);
	fProgram = -1;
	EXPECT_EQ(status, 0);
}

}  // namespace
