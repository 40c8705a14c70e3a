// SPDX-License-Identifier: MIT
// The watch on a followed name: the change itself wakes the reader, with no
// poll between it and the change, and only changes of the file or its name do.
#include "FileWatch.h"
#include "ScratchFolder.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// Makes real changes to files in a scratch folder and checks how a watch reports them. With
// notification, a change makes the descriptor readable and Drain then tells whether it concerned
// the file. With polling there is no descriptor, only an interval, and Drain reports true without
// a change.
void Append(const std::string& path, const char* text)
{
	qbtest::WriteFile(path, text, "a");
}

TEST(TailFileWatch, WakesOnChangesOfTheFileAndItsNameOnly)
{
	struct Case {
		const char* name;
		std::function<void(const std::string& path)> change;
		bool concerned;
	};
	const Case cases[] = {
		{"appended to", [](const std::string& path) { Append(path, "more\n"); }, true},
		{"cut short", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }, true},
		{"moved away", [](const std::string& path) {
			ASSERT_EQ(rename(path.c_str(), (path + ".1").c_str()), 0);
		}, true},
		{"removed", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, true},
		{"another file made beside it", [](const std::string& path) {
			Append(path + ".other", "x\n");
		}, false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		qbtest::ScratchFolder folder("quellbrook-tail-watch");
		ASSERT_TRUE(folder.Made());
		const std::string path = folder.Path("watched.log");
		// Written before the watch exists, so that making the file is not itself an event the
		// watch could report.
		Append(path, "first\n");
		tail::FileWatch watch(path, false);
		ASSERT_GE(watch.Descriptor(), 0);
		EXPECT_EQ(watch.TimeoutMs(), -1);
		const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		ASSERT_GE(fd, 0);
		watch.WatchFile(fd);

		test.change(path);
		pollfd ready = {watch.Descriptor(), POLLIN, 0};
		// The file made beside the watched one must wake the descriptor too. It is Drain, not a
		// silent descriptor, that sorts it out as no concern.
		ASSERT_EQ(poll(&ready, 1, qbtest::kPatienceMs), 1);
		EXPECT_EQ(watch.Drain(), test.concerned);

		close(fd);
	}
}

TEST(TailFileWatch, PollingLooksAgainEveryInterval)
{
	tail::FileWatch watch(::testing::TempDir() + "anything.log", true);
	EXPECT_EQ(watch.Descriptor(), -1);
	EXPECT_EQ(watch.TimeoutMs(), tail::kPollMs);
	EXPECT_TRUE(watch.Drain());
}

}  // namespace
