// SPDX-License-Identifier: MIT
#include "LineReader.h"

#include "Escapes.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tail {

namespace {

// Large reads keep the system calls per line low at flood rates.
const size_t kBlockBytes = 256 * 1024;
// Enough of the end of what was read to tell it from other text.
const size_t kLastBytesKept = 32;
// The spill buffer of lines that spanned reads keeps no more than this.
const size_t kKeptSpillBytes = 64 * 1024;

bool IsStandardInput(const std::string& path)
{
	return path.empty() || path == "-";
}

bigtime_t SteadyNow()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool FolderOfExists(const std::string& path)
{
	const size_t slash = path.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/"
		: path.substr(0, slash);
	struct stat info;
	return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

LineReader::LineReader(const std::string& path, bool follow, SourceLines& lines,
	const Clock& clock, Engine engine)
	:
	fPath(path),
	fNamed(!IsStandardInput(path)),
	fFollow(follow),
	fLines(lines),
	fClock(clock),
	fEngine(engine),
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
	delete[] fBuffer;
}

int LineReader::OpenNamed(struct stat* info)
{
	struct stat named;
	if (stat(fPath.c_str(), &named) != 0)
		return -1;
	// Never blocks, even on a named pipe with no writer yet. Followed, a pipe
	// is held open for writing too, so writers can come and go.
	int fd = -1;
	if (S_ISFIFO(named.st_mode) && fFollow)
		fd = open(fPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		fd = open(fPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return -1;
	if (fstat(fd, info) != 0) {
		const int error = errno;
		close(fd);
		errno = error;
		return -1;
	}
	return fd;
}

void LineReader::WidenPipe()
{
	// A flood then comes in a quarter as many reads and wake-ups on each side.
	if (fFifo)
		fcntl(fFd, F_SETPIPE_SZ, int(kBlockBytes));
}

void LineReader::Adopt(int fd, const struct stat& info)
{
	fFd = fd;
	fRegular = S_ISREG(info.st_mode);
	fFifo = S_ISFIFO(info.st_mode);
	fBlocking = false;
	fReadable = false;
	fHungUp = false;
	fDevice = info.st_dev;
	fInode = info.st_ino;
	fOffset = 0;
	fLastBytes.clear();
	WidenPipe();
}

bool LineReader::Open(std::string* error)
{
	if (!fNamed) {
		struct stat info;
		if (fstat(STDIN_FILENO, &info) != 0) {
			*error = std::string("cannot read standard input: ") + strerror(errno);
			return false;
		}
		if (S_ISDIR(info.st_mode)) {
			*error = "cannot read standard input: Is a directory";
			return false;
		}
		Adopt(STDIN_FILENO, info);
		// Its flags are shared with whoever else holds it: left as they are.
		fBlocking = !fRegular;
	} else {
		// Watched before it is opened, so no change in between goes unseen.
		if (fFollow)
			fWatch.reset(new FileWatch(fPath, fEngine == Engine::kPolling));
		struct stat info;
		const int fd = OpenNamed(&info);
		const std::string name = "'" + fPath + "'";
		if (fd < 0) {
			const int reason = errno;
			if (!fFollow || reason != ENOENT || !FolderOfExists(fPath)) {
				*error = "cannot open " + name + ": " + strerror(reason);
				return false;
			}
			fNameLost = true;
			fLostReason = strerror(reason);
			fLines.SetState(SourceLines::SourceState::kWaitingForFile);
			Notice("cannot open " + name + ": " + strerror(reason) + "; waiting for it");
		} else if (S_ISDIR(info.st_mode)) {
			close(fd);
			*error = "cannot read " + name + ": Is a directory";
			return false;
		} else {
			Adopt(fd, info);
			if (fWatch != nullptr)
				fWatch->WatchFile(fFd);
		}
	}
	if (fFd >= 0 && fRegular && fStartLines > 0) {
		struct stat info;
		if (fstat(fFd, &info) == 0) {
			fOffset = StartOfLastLines(info.st_size);
			lseek(fFd, fOffset, SEEK_SET);
		}
	}
	// Made only now: with standard input closed it would take descriptor 0.
	if (pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) {
		*error = std::string("cannot make a pipe: ") + strerror(errno);
		return false;
	}
	return true;
}

off_t LineReader::StartOfLastLines(off_t size)
{
	size_t found = 0;
	for (off_t end = size; end > 0;) {
		const off_t start = end > off_t(kBlockBytes) ? end - off_t(kBlockBytes) : 0;
		const size_t length = size_t(end - start);
		if (pread(fFd, fBuffer, length, start) != ssize_t(length))
			return 0;
		size_t scan = length;
		// The last line's own newline ends it; it does not start one.
		if (end == size && fBuffer[length - 1] == '\n')
			scan--;
		while (const void* newline = memrchr(fBuffer, '\n', scan)) {
			scan = size_t(static_cast<const char*>(newline) - fBuffer);
			if (++found == fStartLines)
				return start + off_t(scan) + 1;
		}
		end = start;
	}
	return 0;
}

bool LineReader::SetFilter(const std::string& expression, std::string* error)
{
	std::unique_ptr<RegexFilter> filter = RegexFilter::Compile(expression, error);
	if (filter == nullptr)
		return false;
	fFilter = std::move(filter);
	return true;
}

void LineReader::Start()
{
	fThread = std::thread(&LineReader::Run, this);
}

void LineReader::Stop()
{
	fStop.store(true, std::memory_order_relaxed);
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
	while (!Stopping()) {
		const ReadResult result = ReadBlock();
		if (result == ReadResult::kGot)
			continue;
		if (result == ReadResult::kEnded) {
			FinishLine();
			if (fFollow)
				Notice((fNamed ? "'" + fPath + "'" : std::string("standard input")) + " ended");
			fLines.SetState(SourceLines::SourceState::kEnded);
			break;
		}
		if (Wait() && !Stopping())
			Recheck();
	}
	fLines.SetEnded();
}

LineReader::ReadResult LineReader::ReadBlock()
{
	if (fFd < 0 || (fBlocking && !fReadable))
		return ReadResult::kNothing;
	fReadable = false;
	const ssize_t got = read(fFd, fBuffer, kBlockBytes);
	if (got > 0) {
		fOffset += got;
		const size_t kept = size_t(got) < kLastBytesKept ? size_t(got) : kLastBytesKept;
		fLastBytes.append(fBuffer + got - kept, kept);
		if (fLastBytes.size() > kLastBytesKept)
			fLastBytes.erase(0, fLastBytes.size() - kLastBytesKept);
		Deliver(fBuffer, size_t(got));
		return ReadResult::kGot;
	}
	if (got < 0) {
		// Interrupted: as good as a read, the loop tries again.
		if (errno == EINTR)
			return ReadResult::kGot;
		// A followed name may yet lead to something readable.
		return errno == EAGAIN || (fNamed && fFollow) ? ReadResult::kNothing
			: ReadResult::kEnded;
	}
	if (fRegular)
		return fFollow && fNamed ? ReadResult::kNothing : ReadResult::kEnded;
	// A named pipe opened for reading only is at its end once a writer has
	// come and gone; before that there is none yet.
	if (fFifo && fNamed && !fHungUp)
		return ReadResult::kNothing;
	return ReadResult::kEnded;
}

bool LineReader::RewrittenBeforeOffset()
{
	if (fLastBytes.empty() || fOffset < off_t(fLastBytes.size()))
		return false;
	char now[kLastBytesKept];
	const ssize_t got = pread(fFd, now, fLastBytes.size(), fOffset - off_t(fLastBytes.size()));
	return got != ssize_t(fLastBytes.size()) || memcmp(now, fLastBytes.data(), fLastBytes.size()) != 0;
}

void LineReader::Restart(const char* notice)
{
	FinishLine();
	Notice("'" + fPath + "': " + notice);
	lseek(fFd, 0, SEEK_SET);
	fOffset = 0;
	fLastBytes.clear();
}

void LineReader::Inaccessible(const std::string& reason)
{
	// Said once while the name stays lost the same way.
	if (fNameLost && reason == fLostReason)
		return;
	fNameLost = true;
	fLostReason = reason;
	Notice("'" + fPath + "' has become inaccessible: " + reason);
	fLines.SetState(SourceLines::SourceState::kWaitingForFile);
}

void LineReader::Recheck()
{
	// Cut short, or cut and written again past where it was read. Whatever
	// else happened, the name is looked at too: the events that told of it
	// have been read.
	struct stat now;
	if (fFd >= 0 && fRegular && fstat(fFd, &now) == 0
		&& (now.st_size < fOffset || RewrittenBeforeOffset())) {
		Restart("file truncated");
	}
	struct stat named;
	if (stat(fPath.c_str(), &named) != 0) {
		Inaccessible(strerror(errno));
		return;
	}
	if (S_ISDIR(named.st_mode)) {
		Inaccessible(strerror(EISDIR));
		return;
	}
	if (fFd >= 0 && named.st_dev == fDevice && named.st_ino == fInode) {
		if (fNameLost) {
			fNameLost = false;
			fLines.SetState(SourceLines::SourceState::kReading);
		}
		return;
	}
	struct stat info;
	const int fd = OpenNamed(&info);
	if (fd < 0 || S_ISDIR(info.st_mode)) {
		Inaccessible(strerror(fd < 0 ? errno : EISDIR));
		if (fd >= 0)
			close(fd);
		return;
	}
	if (fFd >= 0) {
		// Everything written to the old file before it went is read first.
		while (!Stopping() && ReadBlock() == ReadResult::kGot) {
		}
		FinishLine();
		close(fFd);
	}
	const bool appeared = fNameLost || fFd < 0;
	Adopt(fd, info);
	fWatch->WatchFile(fFd);
	fNameLost = false;
	Notice("'" + fPath + (appeared ? "' has appeared; following it from its start"
		: "' has been replaced; following the new file from its start"));
	fLines.SetState(SourceLines::SourceState::kReading);
}

bool LineReader::Wait()
{
	pollfd fds[3];
	nfds_t count = 0;
	fds[count++] = {fWake[0], POLLIN, 0};
	int watchAt = -1;
	int sourceAt = -1;
	if (fWatch != nullptr && fWatch->Descriptor() >= 0) {
		watchAt = int(count);
		fds[count++] = {fWatch->Descriptor(), POLLIN, 0};
	}
	if (fFd >= 0 && !fRegular) {
		sourceAt = int(count);
		fds[count++] = {fFd, POLLIN, 0};
	}
	int timeout = fWatch != nullptr ? fWatch->TimeoutMs() : -1;

	// With a filter a line is judged only once it has ended.
	const std::string_view partial = fSplitter.Partial();
	const bool partialWaiting = fFilter == nullptr && !partial.empty()
		&& (fPublishedAt != fLinesEnded || fPublishedSize != partial.size());
	if (partialWaiting) {
		const bigtime_t left = fPartialDue - SteadyNow();
		const int leftMs = left > 0 ? int((left + 999) / 1000) : 0;
		timeout = timeout < 0 || leftMs < timeout ? leftMs : timeout;
	}

	bool changed = false;
	if (poll(fds, count, timeout) > 0) {
		if (fds[0].revents != 0) {
			char bytes[16];
			while (read(fWake[0], bytes, sizeof(bytes)) > 0) {
			}
		}
		if (sourceAt >= 0) {
			fReadable = fds[sourceAt].revents != 0;
			fHungUp = fHungUp || (fds[sourceAt].revents & POLLHUP) != 0;
		}
		if (watchAt >= 0 && fds[watchAt].revents != 0)
			changed = fWatch->Drain();
	}
	// Polling, every wait's end is the time to look.
	if (fWatch != nullptr && fWatch->Descriptor() < 0)
		changed = true;
	if (partialWaiting && SteadyNow() >= fPartialDue)
		PublishPartial();
	return changed;
}

void LineReader::PublishPartial()
{
	const std::string_view partial = fSplitter.Partial();
	{
		SourceLines::Writer writer(fLines);
		writer.SetPartial(fClock.Wall(), partial.data(),
			partial.size() < kMaxLineBytes ? partial.size() : kMaxLineBytes);
	}
	fPublishedAt = fLinesEnded;
	fPublishedSize = partial.size();
}

LiveFilter::Setting LineReader::LiveSetting() const
{
	return fLive != nullptr ? fLive->Current() : LiveFilter::Setting();
}

bool LineReader::LiveChangedSince(uint64 generation) const
{
	return fLive != nullptr && fLive->Generation() != generation;
}

bool LineReader::DeliverUnfiltered(const char* data, size_t size)
{
	// Nothing that takes its time: the block's lines go in at once, the lock
	// held only while they are cut and copied. A filter typed meanwhile is
	// seen under the lock, before any line goes in.
	const bigtime_t when = fClock.Wall();
	SourceLines::Writer writer(fLines);
	if (fLive != nullptr && fLive->Current().Active())
		return false;
	fSplitter.Feed(data, size, [&](const char* text, size_t length, bool cut) {
		fLinesEnded++;
		writer.Add(when, text, length, cut ? LineKind::kCut : LineKind::kWhole);
	});
	return true;
}

void LineReader::Deliver(const char* data, size_t size)
{
	if (fFilter != nullptr || !DeliverUnfiltered(data, size)) {
		fBlockHasEscapes = HasEscapes(data, size);
		fSplitter.Feed(data, size, [&](const char* text, size_t length, bool cut) {
			Consider(data, size, text, length, cut);
		});
		HandOver();
	}
	if (!fSplitter.Partial().empty())
		fPartialDue = SteadyNow() + bigtime_t(kPartialQuietMs) * 1000;
}

void LineReader::Consider(const char* block, size_t blockSize, const char* text, size_t length,
	bool cut)
{
	fLinesEnded++;
	if (Stopping())
		return;
	const bool inBlock = block != nullptr && text >= block && text + length <= block + blockSize;
	if (fFilter != nullptr) {
		const LineFilter::Verdict verdict = inBlock && !fBlockHasEscapes
			? fFilter->Match(text, length) : fJudge.Match(*fFilter, text, length);
		if (verdict != LineFilter::kMatch) {
			fFiltered++;
			if (verdict == LineFilter::kUndecided && !fUndecidedSaid) {
				fUndecidedSaid = true;
				fUndecidedToSay = true;
			}
			return;
		}
	}
	const LineKind kind = cut ? LineKind::kCut : LineKind::kWhole;
	if (inBlock) {
		fAccepted.push_back(Accepted{text, 0, length, kind, true});
	} else {
		// In the splitter's buffer, which the next line reuses.
		fAccepted.push_back(Accepted{nullptr, fSpill.size(), length, kind, true});
		fSpill.append(text, length);
	}
}

void LineReader::HandOver()
{
	LiveFilter::Setting live = LiveSetting();
	bool judged = false;
	// Lines are accepted as shown: with no filter typed they stay so.
	bool judgedBefore = false;
	while (!judged && !Stopping()) {
		// Outside the lock; a change of the filter meanwhile starts it over.
		judged = true;
		for (Accepted& line : fAccepted) {
			if (!live.Active()) {
				if (!judgedBefore)
					break;
				line.shown = true;
				continue;
			}
			judgedBefore = true;
			if (LiveChangedSince(live.generation)) {
				judged = false;
				break;
			}
			line.shown = line.text != nullptr
				? fJudge.Shows(live, line.text, line.length, fBlockHasEscapes)
				: fJudge.Shows(live, fSpill.data() + line.offset, line.length);
		}
		if (judged && (!fAccepted.empty() || fFiltered > 0)) {
			const bigtime_t when = fClock.Wall();
			SourceLines::Writer writer(fLines);
			judged = !LiveChangedSince(live.generation);
			if (judged) {
				for (const Accepted& line : fAccepted) {
					writer.Add(when, line.text != nullptr ? line.text : fSpill.data() + line.offset,
						line.length, line.kind, line.shown);
				}
				writer.Filtered(fFiltered);
			}
		}
		if (!judged)
			live = LiveSetting();
	}
	fAccepted.clear();
	if (fSpill.capacity() > kKeptSpillBytes)
		std::string().swap(fSpill);
	else
		fSpill.clear();
	fFiltered = 0;
	if (fUndecidedToSay) {
		fUndecidedToSay = false;
		Notice("--grep gave up on a line that would take too long to match; such lines count "
			"as filtered out");
	}
}

void LineReader::FinishLine()
{
	fSplitter.Finish([&](const char* text, size_t length, bool cut) {
		Consider(nullptr, 0, text, length, cut);
	});
	HandOver();
}

void LineReader::Notice(const std::string& text)
{
	fprintf(stderr, "quellbrook-tail: %s\n", text.c_str());
	SourceLines::Writer writer(fLines);
	writer.Add(fClock.Wall(), text.data(), text.size(), LineKind::kNotice);
}

}  // namespace tail
