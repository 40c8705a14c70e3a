// SPDX-License-Identifier: MIT
#include "LineReader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tail {

namespace {

// Large reads keep the system calls per line low at flood rates.
const size_t kBlockBytes = 256 * 1024;
// How often the end of a followed file is looked at again.
const int kFollowPollMs = 10;

bool IsStandardInput(const std::string& path)
{
	return path.empty() || path == "-";
}

}  // namespace

LineReader::LineReader(const std::string& path, bool follow, PendingLines& pending,
	const Clock& clock)
	:
	fPath(path),
	fFollow(follow && !IsStandardInput(path)),
	fPending(pending),
	fClock(clock),
	fBuffer(new char[kBlockBytes])
{
}

LineReader::~LineReader()
{
	Stop();
	if (fFd > STDIN_FILENO)
		close(fFd);
	for (int fd : fWake) {
		if (fd >= 0)
			close(fd);
	}
	if (fHasFilter)
		regfree(&fFilter);
	delete[] fBuffer;
}

bool LineReader::Open(std::string* error)
{
	if (IsStandardInput(fPath)) {
		fFd = STDIN_FILENO;
	} else {
		fFd = open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
		if (fFd < 0) {
			*error = "cannot open '" + fPath + "': " + strerror(errno);
			return false;
		}
	}
	const std::string name = IsStandardInput(fPath) ? "standard input" : "'" + fPath + "'";
	struct stat info;
	if (fstat(fFd, &info) != 0) {
		*error = "cannot read " + name + ": " + strerror(errno);
		return false;
	}
	if (S_ISDIR(info.st_mode)) {
		*error = "cannot read " + name + ": Is a directory";
		return false;
	}
	fRegular = S_ISREG(info.st_mode);
	fDevice = info.st_dev;
	fInode = info.st_ino;
	// Made only now: with standard input closed it would take descriptor 0.
	if (pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) {
		*error = std::string("cannot make a pipe: ") + strerror(errno);
		return false;
	}
	return true;
}

bool LineReader::SetFilter(const std::string& expression, std::string* error)
{
	int status = regcomp(&fFilter, expression.c_str(), REG_EXTENDED | REG_NOSUB);
	if (status != 0) {
		char reason[256];
		regerror(status, &fFilter, reason, sizeof(reason));
		regfree(&fFilter);
		*error = "bad regular expression '" + expression + "': " + reason;
		return false;
	}
	fHasFilter = true;
	return true;
}

void LineReader::Start()
{
	fThread = std::thread(&LineReader::Run, this);
}

void LineReader::Stop()
{
	fStop.store(true, std::memory_order_release);
	if (fWake[1] >= 0) {
		char byte = 0;
		ssize_t ignored = write(fWake[1], &byte, 1);
		(void)ignored;
	}
	if (fThread.joinable())
		fThread.join();
}

void LineReader::Run()
{
	while (!fStop.load(std::memory_order_acquire)) {
		Wait(-1, true);
		if (fStop.load(std::memory_order_acquire))
			break;
		ssize_t got = read(fFd, fBuffer, kBlockBytes);
		if (got < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if (got > 0) {
			fOffset += got;
			Deliver(fBuffer, size_t(got));
			continue;
		}
		// The end of the input, or of the file for now.
		if (!fFollow || !fRegular) {
			FinishLine();
			break;
		}
		while (!fStop.load(std::memory_order_acquire) && !CheckFile())
			Wait(kFollowPollMs, false);
	}
	fPending.SetEnded();
}

bool LineReader::CheckFile()
{
	struct stat now;
	if (fstat(fFd, &now) != 0)
		return false;
	if (now.st_size < fOffset) {
		// Cut short in place: read it again from its start.
		lseek(fFd, 0, SEEK_SET);
		fOffset = 0;
		fSplitter.Reset();
		return true;
	}
	if (now.st_size > fOffset)
		return true;
	struct stat named;
	if (stat(fPath.c_str(), &named) != 0)
		return false;  // Moved away and not yet made again.
	if (named.st_dev == fDevice && named.st_ino == fInode)
		return false;
	// Replaced: what the old file held is read; the new one starts afresh.
	return Reopen();
}

bool LineReader::Reopen()
{
	int fd = open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat info;
	if (fstat(fd, &info) != 0) {
		close(fd);
		return false;
	}
	FinishLine();
	close(fFd);
	fFd = fd;
	fRegular = S_ISREG(info.st_mode);
	fDevice = info.st_dev;
	fInode = info.st_ino;
	fOffset = 0;
	return true;
}

void LineReader::Deliver(const char* data, size_t size)
{
	const bigtime_t when = fClock.Wall();
	PendingLines::Writer writer(fPending);
	fSplitter.Feed(data, size, [&](const char* text, size_t length) {
		if (fHasFilter) {
			regmatch_t range[1];
			range[0].rm_so = 0;
			range[0].rm_eo = regoff_t(length);
			if (regexec(&fFilter, text, 0, range, REG_STARTEND) != 0) {
				writer.Filtered();
				return;
			}
		}
		writer.Add(when, text, length);
	});
}

void LineReader::FinishLine()
{
	std::string last;
	fSplitter.Finish([&](const char* text, size_t length) { last.assign(text, length); });
	if (last.empty())
		return;
	// Appended with a newline of its own, it goes through the filter like any line.
	last += '\n';
	Deliver(last.data(), last.size());
}

void LineReader::Wait(int timeoutMs, bool waitForInput)
{
	pollfd fds[2] = {{fWake[0], POLLIN, 0}, {fFd, POLLIN, 0}};
	poll(fds, waitForInput ? 2 : 1, timeoutMs);
}

}  // namespace tail
