// SPDX-License-Identifier: MIT
#include "FileWatch.h"

#include <fcntl.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tail {

namespace {

// Turns inotify events on a name's folder and on the open file behind it into one yes-or-no
// answer. The constructor splits the path and watches the folder, WatchFile adds the file, and
// Drain empties the queue and judges what was in it. Once fInotify is -1, polling is in force:
// WatchFile does nothing and Drain answers true. Nothing here sets inotify up again, so that
// switch is one-way.
const uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
const uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB
	| IN_DELETE_SELF | IN_MOVE_SELF;

// File systems whose changes can come from elsewhere, where inotify is blind.
bool IsRemote(int fd)
{
	struct statfs info;
	if (fstatfs(fd, &info) != 0)
		return false;
	switch (static_cast<unsigned long>(info.f_type)) {
		case 0x6969:  // NFS
		case 0xff534d42:  // CIFS
		case 0xfe534d42:  // SMB2
		case 0x517b:  // SMB
		case 0x65735546:  // FUSE
		case 0x01021997:  // 9P
		case 0x00c36400:  // Ceph
		case 0x5346414f:  // AFS
			return true;
		default:
			return false;
	}
}

}  // namespace

FileWatch::FileWatch(const std::string& path, bool forcePolling)
{
	// "/var/log/a" gives folder "/var/log" and name "a"; "/a" keeps "/" as its folder, and a bare
	// "a" gets ".".
	const size_t slash = path.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/"
		: path.substr(0, slash);
	fName = slash == std::string::npos ? path : path.substr(slash + 1);
	if (forcePolling)
		return;
	fInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fInotify < 0)
		return;
	int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folderFd >= 0 && IsRemote(folderFd)) {
		close(folderFd);
		FallBackToPolling();
		return;
	}
	if (folderFd >= 0)
		close(folderFd);
	fFolderWatch = inotify_add_watch(fInotify, folder.c_str(), kFolderEvents | IN_ONLYDIR);
	if (fFolderWatch < 0)
		FallBackToPolling();
}

FileWatch::~FileWatch()
{
	if (fInotify >= 0)
		close(fInotify);
}

void FileWatch::FallBackToPolling()
{
	if (fInotify >= 0)
		close(fInotify);
	fInotify = -1;
}

void FileWatch::WatchFile(int fd)
{
	if (fInotify < 0)
		return;
	if (IsRemote(fd)) {
		FallBackToPolling();
		return;
	}
	// The descriptor's own file, whatever has the name by now.
	const std::string self = "/proc/self/fd/" + std::to_string(fd);
	const int watch = inotify_add_watch(fInotify, self.c_str(), kFileEvents);
	if (watch < 0) {
		FallBackToPolling();
		return;
	}
	// inotify returns the same number for an inode it already watches, so only a different file's
	// old watch is dropped, and never the folder's.
	if (fFileWatch >= 0 && fFileWatch != watch && fFileWatch != fFolderWatch)
		inotify_rm_watch(fInotify, fFileWatch);
	fFileWatch = watch;
}

bool FileWatch::Drain()
{
	if (fInotify < 0)
		return true;
	bool concerned = false;
	alignas(inotify_event) char buffer[16 * 1024];
	for (;;) {
		const ssize_t got = read(fInotify, buffer, sizeof(buffer));
		// The descriptor is non-blocking, so an empty queue makes read fail and ends the loop.
		if (got <= 0)
			break;
		for (ssize_t at = 0; at < got;) {
			const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
			if (event->wd == fFolderWatch && (event->mask & IN_IGNORED) != 0) {
				// The folder itself went: only looking again finds the name.
				FallBackToPolling();
				return true;
			}
			// Overflow means events were lost, perhaps one about the name, so it counts as a
			// change.
			if (event->mask & IN_Q_OVERFLOW)
				concerned = true;
			else if (event->wd != fFolderWatch)
				concerned = true;
			else if (event->len == 0 || strcmp(event->name, fName.c_str()) == 0)
				concerned = true;
			// Events vary in size: len counts the padded name that follows the fixed part.
			at += ssize_t(sizeof(inotify_event) + event->len);
		}
	}
	return concerned;
}

}  // namespace tail
