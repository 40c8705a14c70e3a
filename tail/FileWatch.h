// SPDX-License-Identifier: MIT
// Tells the reader when a followed name may have changed: appended to, cut
// short, moved, removed or made again. inotify watches the file and the
// folder that holds its name; where it cannot (no inotify, no watch left, a
// network file system, whose changes from other machines it never sees),
// the reader looks again every kPollMs instead.
#ifndef QB_TAIL_FILE_WATCH_H
#define QB_TAIL_FILE_WATCH_H

#include <string>

namespace tail {

const int kPollMs = 100;

class FileWatch {
public:
	// forcePolling: never inotify (the tests of the fallback ask for it).
	FileWatch(const std::string& path, bool forcePolling);
	~FileWatch();

	// Watches the file that has the name now (after it appeared or replaced
	// another); fd is that file, open.
	void WatchFile(int fd);

	// What to wait on: a descriptor that becomes readable on a change, or -1;
	// and the poll() timeout that goes with it.
	int Descriptor() const { return fInotify; }
	int TimeoutMs() const { return fInotify >= 0 ? -1 : kPollMs; }

	// Forgets the changes that woke the wait; true when one concerns the name.
	bool Drain();

private:
	FileWatch(const FileWatch&) = delete;
	FileWatch& operator=(const FileWatch&) = delete;

	void FallBackToPolling();

	std::string fName;
	int fInotify = -1;
	int fFolderWatch = -1;
	int fFileWatch = -1;
};

}  // namespace tail

#endif
