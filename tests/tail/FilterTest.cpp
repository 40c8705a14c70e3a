// SPDX-License-Identifier: MIT
// The filter: the documented extended syntax through PCRE2, its bound on the
// work per line, and that however long it takes the window never waits on it.
#include "Clock.h"
#include "LineFilter.h"
#include "LineReader.h"
#include "SourceLines.h"
#include "TailWindow.h"

#include "ScratchFolder.h"
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <Application.h>
#include <Messenger.h>

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Checks the regular-expression filter by itself, then a reader whose filter does not return. The
// direct tests compile an expression and compare verdicts: match, no match, or undecided when the
// work bound is reached. The last test puts a blocking filter into a running reader and closes the
// window meanwhile, which shows that the window does not depend on the filter finishing.
std::unique_ptr<tail::RegexFilter> Compile(const std::string& expression)
{
	std::string error;
	std::unique_ptr<tail::RegexFilter> filter = tail::RegexFilter::Compile(expression, &error);
	EXPECT_NE(filter, nullptr) << error;
	return filter;
}

TEST(TailFilter, MatchesTheExtendedSyntaxLineByLine)
{
	struct Case {
		const char* expression;
		const char* line;
		tail::LineFilter::Verdict verdict;
	};
	const Case cases[] = {
		{"error|warn", "a warning", tail::LineFilter::kMatch},
		{"error|warn", "all fine", tail::LineFilter::kNoMatch},
		{" 5[0-9]{2}$", "GET /b 503", tail::LineFilter::kMatch},
		{" 5[0-9]{2}$", "GET /b 5030", tail::LineFilter::kNoMatch},
		{"^[[:digit:]]+ [[:alpha:]]+$", "42 apples", tail::LineFilter::kMatch},
		{"^[[:digit:]]+ [[:alpha:]]+$", "42 apples!", tail::LineFilter::kNoMatch},
		{"(ab)+c", "xxababcx", tail::LineFilter::kMatch},
		{"a.c", "a-c", tail::LineFilter::kMatch},
		{"a\\.c", "a-c", tail::LineFilter::kNoMatch},
		{"[]x]", "]", tail::LineFilter::kMatch},
		{"x?", "", tail::LineFilter::kMatch},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.expression) + " on " + test.line);
		std::unique_ptr<tail::RegexFilter> filter = Compile(test.expression);
		ASSERT_NE(filter, nullptr);
		EXPECT_EQ(filter->Match(test.line, strlen(test.line)), test.verdict);
	}

	// The bytes of a line, a NUL among them, as they are.
	std::unique_ptr<tail::RegexFilter> filter = Compile("b$");
	// The length is given because a string built from the literal alone would end at the NUL. The
	// expression b$ matches only if the filter looks past that byte.
	const std::string withNul("a\0b", 3);
	EXPECT_EQ(filter->Match(withNul.data(), withNul.size()), tail::LineFilter::kMatch);
}

TEST(TailFilter, GivesUpOnALineTooCostlyToDecide)
{
	std::unique_ptr<tail::RegexFilter> filter = Compile("(a+)+$");
	ASSERT_NE(filter, nullptr);
	// The final b keeps $ from matching after the run of a's, so the nested repeats have a vast
	// number of ways to divide the run before failing. The bound on work must end this as
	// undecided, not as no match.
	const std::string line = std::string(100000, 'a') + "b";
	EXPECT_EQ(filter->Match(line.data(), line.size()), tail::LineFilter::kUndecided);
	// Giving up on one line leaves the filter usable: the same object still decides the next.
	EXPECT_EQ(filter->Match("aaa", 3), tail::LineFilter::kMatch);
}

TEST(TailFilter, RefusesWrongExpressionsWithTheirReason)
{
	for (const char* expression : {"(open", "a{2,1}", "[z-a]"}) {
		SCOPED_TRACE(expression);
		std::string error;
		EXPECT_EQ(tail::RegexFilter::Compile(expression, &error), nullptr);
		// Only the part up to the colon and space is compared, so the wording of the reason after
		// it is left open.
		EXPECT_NE(error.find(std::string("bad regular expression '") + expression + "': "),
			std::string::npos) << error;
	}
}

// Holds the reader inside its first line until the test lets it go.
class BlockingFilter : public tail::LineFilter {
public:
	// Announces that the reader has arrived, then sleeps until Release. Waiting gives up fLock,
	// which lets the test's thread take it in the other two methods. fReleased stays set, so later
	// lines pass without blocking.
	Verdict Match(const char*, size_t) override
	{
		std::unique_lock<std::mutex> hold(fLock);
		fEntered = true;
		fChanged.notify_all();
		fChanged.wait(hold, [this] { return fReleased; });
		return kMatch;
	}
	bool WaitUntilEntered()
	{
		std::unique_lock<std::mutex> hold(fLock);
		// The predicate is tested before sleeping, so an entry that happened earlier is not
		// missed. After 20 seconds it returns false instead of hanging the suite.
		return fChanged.wait_for(hold, std::chrono::seconds(20), [this] { return fEntered; });
	}
	void Release()
	{
		std::lock_guard<std::mutex> hold(fLock);
		fReleased = true;
		fChanged.notify_all();
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fEntered = false;
	bool fReleased = false;
};

TEST(TailFilter, TheWindowClosesWhileTheFilterIsStillOnALine)
{
	BApplication application("application/x-vnd.Harrowmont-Quellbrook-TailTest");
	qb::testing::UseHeadlessDisplay();
	qbtest::ScratchFolder directory("quellbrook-tail-filter");
	const std::string path = directory.Path("app.log");
	qbtest::WriteFile(path, "one\ntwo\n");

	tail::SystemClock clock;
	tail::Arrival arrival;
	tail::SourceLines lines(100, arrival);
	tail::LiveFilter live;
	tail::LineReader reader(path, true, lines, clock);
	auto owned = std::make_unique<BlockingFilter>();
	// Ownership moves into the reader on the next line; this plain pointer is how the test still
	// reaches the filter to release it.
	BlockingFilter* filter = owned.get();
	reader.SetFilter(std::move(owned));
	std::string error;
	ASSERT_TRUE(reader.Open(&error)) << error;

	tail::ViewerSettings settings;
	settings.sources = {path};
	settings.filtering = true;
	settings.capacity = 100;
	tail::TailWindow* window = new tail::TailWindow(settings, {&lines}, live, clock);
	window->Show();
	reader.Start();
	ASSERT_TRUE(filter->WaitUntilEntered());

	// Frames, a key and the close all go through while the filter holds on.
	BMessenger messenger(window);
	qb::testing::KeyDown(window, "p");
	EXPECT_TRUE(qb::testing::WaitForIdle(window));
	qb::testing::RequestClose(window);
	EXPECT_TRUE(qbtest::WaitFor([&] { return !messenger.IsValid(); }));

	// The reader is still inside Match here and cannot move on to stop until it is released.
	filter->Release();
	reader.Stop();
}

}  // namespace
