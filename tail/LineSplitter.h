// SPDX-License-Identifier: MIT
// Cuts a stream of byte blocks into lines. A line ends at a newline; one
// carriage return right before the newline is not part of it. Lines wholly
// inside a block are handed out in place; only a line that spans blocks is
// copied. A line longer than the limit (kMaxLineBytes unless told) is cut:
// its first bytes up to the limit are handed out, marked as cut, as soon as they are known to be too many,
// and the rest of it up to its newline is dropped. So an endless line (a
// stream with no newline at all) still comes out, and how the stream was cut
// into blocks never changes the lines.
#ifndef QB_TAIL_LINE_SPLITTER_H
#define QB_TAIL_LINE_SPLITTER_H

#include <string.h>

#include <string>
#include <string_view>

namespace tail {

const size_t kMaxLineBytes = 1 << 20;

class LineSplitter {
public:
	explicit LineSplitter(size_t maxLineBytes = kMaxLineBytes) : fMaxLineBytes(maxLineBytes) {}

	// sink(const char* text, size_t length, bool cut) for each line, without
	// its newline or the carriage return before it.
	template <typename Sink>
	void Feed(const char* data, size_t size, Sink&& sink)
	{
		const char* end = data + size;
		while (data < end) {
			const char* newline = static_cast<const char*>(memchr(data, '\n', size_t(end - data)));
			if (fSkipping) {
				if (newline == NULL)
					return;
				fSkipping = false;
				data = newline + 1;
				continue;
			}
			if (newline != NULL && fPartial.empty()) {
				EmitEnded(data, size_t(newline - data), sink);
				data = newline + 1;
				continue;
			}
			const size_t length = size_t((newline != NULL ? newline : end) - data);
			// One byte past the limit may be the carriage return of the newline.
			const size_t room = fMaxLineBytes + 1 - fPartial.size();
			fPartial.append(data, length < room ? length : room);
			if (length > room || (newline == NULL && fPartial.size() == fMaxLineBytes + 1
					&& fPartial.back() != '\r')) {
				sink(fPartial.data(), fMaxLineBytes, true);
				Forget();
				fSkipping = newline == NULL;
			} else if (newline != NULL) {
				EmitEnded(fPartial.data(), fPartial.size(), sink);
				Forget();
			}
			if (newline == NULL)
				return;
			data = newline + 1;
		}
	}

	// The stream ended: its last line, when it did not end with a newline.
	// A carriage return at its end stays, as no newline follows it.
	template <typename Sink>
	void Finish(Sink&& sink)
	{
		if (!fPartial.empty()) {
			const bool cut = fPartial.size() > fMaxLineBytes;
			sink(fPartial.data(), cut ? fMaxLineBytes : fPartial.size(), cut);
		}
		Forget();
		fSkipping = false;
	}

	// What has come of the line not yet ended; empty once a cut line's
	// first part has been handed out.
	std::string_view Partial() const { return fPartial; }

private:
	template <typename Sink>
	void EmitEnded(const char* text, size_t length, Sink& sink) const
	{
		if (length > 0 && text[length - 1] == '\r')
			length--;
		const bool cut = length > fMaxLineBytes;
		sink(text, cut ? fMaxLineBytes : length, cut);
	}

	// A long line's buffer goes back; a short one's serves the next line.
	void Forget()
	{
		if (fPartial.capacity() > kKeptBufferBytes)
			std::string().swap(fPartial);
		else
			fPartial.clear();
	}

	static const size_t kKeptBufferBytes = 64 * 1024;

	const size_t fMaxLineBytes;
	std::string fPartial;
	// Dropping the rest of a cut line, up to its newline.
	bool fSkipping = false;
};

}  // namespace tail

#endif
