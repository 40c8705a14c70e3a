// SPDX-License-Identifier: MIT
// Batches of the list view on a real X server: what the window shows, read
// back with XGetImage, equals a full repaint of it after batches of 1, 5 and
// 100 rows, scrolled and not, after the window was covered while batches went
// on, and after resizes (up to a size past what the kit draws, and back).
// The server moves the rows on screen itself, so this is where a move made
// differently on the two sides, or an exposure lost, shows.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "XDriver.h"

#include <sstream>
#include <string>

namespace {

const char* kTitle = "Quellbrook batch readback";
const int kWaitMs = 20000;

// Empty when the two images are equal; otherwise where they first differ.
std::string Difference(const qb::XImageData& shown, const qb::XImageData& repainted)
{
	std::ostringstream out;
	if (shown.width != repainted.width || shown.height != repainted.height) {
		out << "sizes " << shown.width << "x" << shown.height << " and " << repainted.width << "x"
			<< repainted.height;
		return out.str();
	}
	for (int y = 0; y < shown.height; y++) {
		for (int x = 0; x < shown.width; x++) {
			if (shown.At(x, y) != repainted.At(x, y)) {
				out << "first at (" << x << ", " << y << "): shown " << std::hex << shown.At(x, y)
					<< ", repainted " << repainted.At(x, y);
				return out.str();
			}
		}
	}
	return "";
}

class BatchReadbackTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (qb::e2e::FindInPath("Xvfb").empty())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		ASSERT_TRUE(fProgram.Start(QB_BATCH_WINDOW, {}, fServer.ClientEnvironment(), true));
		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
		fWindow = fDriver->WaitForWindow(kTitle, kWaitMs);
		ASSERT_NE(fWindow, 0u) << "no window titled \"" << kTitle << "\"";
		Step("m");
	}

	void TearDown() override
	{
		if (fWindow != 0) {
			fDriver->RequestClose(fWindow);
			EXPECT_EQ(fProgram.WaitForExit(kWaitMs), 0);
		}
	}

	// Presses the key and waits until the program has its pixels on the server.
	void Step(const char* key)
	{
		ASSERT_TRUE(fDriver->Key(fWindow, key)) << key;
		const int answers = ++fSteps;
		ASSERT_TRUE(qb::e2e::WaitUntil(
			[&] { return qb::e2e::CountOf(fProgram.Output(), "done ") >= answers; }, kWaitMs))
			<< "no answer to " << key;
	}

	void ExpectShownEqualsFullRepaint(const std::string& after)
	{
		qb::XImageData shown;
		ASSERT_TRUE(fDriver->Capture(fWindow, &shown));
		Step("r");
		qb::XImageData repainted;
		ASSERT_TRUE(fDriver->Capture(fWindow, &repainted));
		EXPECT_EQ(Difference(shown, repainted), "") << "after " << after;
	}

	qb::e2e::XvfbServer fServer;
	qb::e2e::ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	Window fWindow = 0;
	int fSteps = 0;
};

TEST_F(BatchReadbackTest, BatchesShowWhatAFullRepaintShowsScrolledAndNot)
{
	const struct {
		const char* key;
		const char* name;
	} batches[] = {{"1", "1 row"}, {"5", "5 rows"}, {"0", "100 rows"}};
	for (bool scrolled : {false, true}) {
		if (scrolled)
			Step("s");
		for (const auto& batch : batches) {
			for (int i = 0; i < 3; i++)
				Step(batch.key);
			ExpectShownEqualsFullRepaint(std::string("batches of ") + batch.name
				+ (scrolled ? ", scrolled" : ""));
		}
	}
}

TEST_F(BatchReadbackTest, BatchesWhileCoveredShowRightOnceUncovered)
{
	int x, y, width, height;
	ASSERT_TRUE(fDriver->Geometry(fWindow, &x, &y, &width, &height));
	// Across the middle rows: the rows copied down come from under the cover
	// and land under it and below it.
	const struct {
		int left, top, width, height;
		const char* name;
	} covers[] = {
		{60, 90, 200, 80, "the middle rows"},
		{-20, -20, 140, 60, "the top left corner"},
		{0, 150, width, height, "the lower half"},
	};
	for (const auto& cover : covers) {
		Window covering = fDriver->Cover(x + cover.left, y + cover.top, cover.width, cover.height);
		Step("5");
		Step("1");
		Step("5");
		fDriver->Uncover(covering);
		Step("m");
		ExpectShownEqualsFullRepaint(std::string("batches under a cover over ") + cover.name);
	}
}

TEST_F(BatchReadbackTest, ResizesShowWhatAFullRepaintShows)
{
	const struct {
		int width, height;
		bool readable;  // small enough to read back whole
	} sizes[] = {{520, 380, true}, {260, 170, true}, {32767, 32767, false}, {400, 300, true}};
	for (const auto& size : sizes) {
		fDriver->Resize(fWindow, size.width, size.height);
		Step("m");
		Step("5");
		if (size.readable) {
			ExpectShownEqualsFullRepaint(
				"a resize to " + std::to_string(size.width) + "x" + std::to_string(size.height));
		}
	}
}

}  // namespace
