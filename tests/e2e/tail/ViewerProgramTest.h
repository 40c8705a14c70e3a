// SPDX-License-Identifier: MIT
// The line viewer run as a person runs it, on its own Xvfb: a folder of its
// own for the files it follows, an X client of the test's to drive it and
// read back what it shows, and the viewer's window found by its title.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#ifndef QB_E2E_VIEWER_PROGRAM_TEST_H
#define QB_E2E_VIEWER_PROGRAM_TEST_H

#include <gtest/gtest.h>

#include "E2eProcess.h"
#include "ScratchFolder.h"
#include "XDriver.h"
#include "XServerTest.h"

#include <memory>
#include <string>
#include <vector>

namespace qb {
namespace e2e {

// Where the list's rows start in the window, their height, where a row's
// background shows right of its text, and where the text of a single
// source's rows starts.
const int kListLeft = 1;
const int kListTop = 29;
const int kRowHeight = 16;
const int kProbeX = 780;
const int kTextLeft = kListLeft + 92;
const uint32_t kPlain = 0xffffff;
const uint32_t kSelected = 0xc0c0c0;
const uint32_t kErrorTint = 0xffd6d6;
const uint32_t kNoticeTint = 0xd6e4ff;

// Writes text to a file; appends unless the mode says "w".
inline void Write(const std::string& path, const std::string& text, const char* mode = "a")
{
	qbtest::WriteFile(path, text, mode);
}

// One capture of the window: every row is read from the same picture, so
// what a test waits for and what it then checks are the same frame.
struct Shown {
	qb::XImageData image;

	bool Taken() const { return image.width > kProbeX; }

	// The colour of a row's background at x, right of any text it has by
	// default; 0 when the capture failed.
	uint32_t RowColour(int row, int x = kProbeX) const
	{
		if (!Taken())
			return 0;
		return image.At(x, kListTop + row * kRowHeight + kRowHeight / 2) & 0xffffff;
	}

	// The first `width` pixels of a row's text, row by row; none when the
	// capture failed.
	std::vector<uint32_t> RowText(int row, int width) const
	{
		std::vector<uint32_t> pixels;
		if (!Taken())
			return pixels;
		for (int y = kListTop + row * kRowHeight; y < kListTop + (row + 1) * kRowHeight; y++) {
			for (int x = kTextLeft; x < kTextLeft + width && x < image.width; x++)
				pixels.push_back(image.At(x, y) & 0xffffff);
		}
		return pixels;
	}
};

class ViewerProgramTest : public XServerTest {
protected:
	void SetUp() override
	{
		XServerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		ASSERT_TRUE(fFolder.Made());
		fDriver.reset(new qb::XDriver(fServer.DisplayName().c_str()));
		ASSERT_TRUE(fDriver->IsOpen());
	}

	void TearDown() override
	{
		fDriver.reset();
		fProgram.Stop();
	}

	// A path in the test's folder, removed when the test ends.
	std::string Path(const std::string& name) { return fFolder.Path(name); }

	// A file in the test's folder holding contents.
	std::string File(const std::string& name, const std::string& contents)
	{
		const std::string path = Path(name);
		Write(path, contents, "w");
		return path;
	}

	// Starts the viewer with arguments and waits for its window, whose title
	// is as given (or starts so, before a '*' at its end).
	void Start(const std::vector<std::string>& arguments, const std::string& title)
	{
		ASSERT_TRUE(fProgram.Start(QB_TAIL_PROGRAM, arguments, fServer.ClientEnvironment(), false));
		fWindow = fDriver->WaitForWindow(title.c_str(), kPatienceMs);
		ASSERT_NE(fWindow, 0u) << "no window titled " << title;
	}

	// The whole title, or its start before a '*' at its end.
	bool TitleShows(const std::string& title) { return fDriver->WindowExists(title.c_str()); }

	Shown Capture()
	{
		Shown shown;
		if (!fDriver->Capture(fWindow, &shown.image))
			shown.image = qb::XImageData();
		return shown;
	}

	// Whether one capture of the window comes to show rows 0, 1, ... with
	// these background colours.
	bool RowsBecome(const std::vector<uint32_t>& colours)
	{
		return WaitFor([&] {
			const Shown shown = Capture();
			if (!shown.Taken())
				return false;
			for (size_t row = 0; row < colours.size(); row++) {
				if (shown.RowColour(int(row)) != colours[row])
					return false;
			}
			return true;
		});
	}

	ChildProcess fProgram;
	std::unique_ptr<qb::XDriver> fDriver;
	::Window fWindow = 0;
	qbtest::ScratchFolder fFolder{"quellbrook-tail-e2e"};
};

}  // namespace e2e
}  // namespace qb

#endif
