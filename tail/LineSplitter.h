// SPDX-License-Identifier: MIT
// Cuts a stream of byte blocks into lines. Lines wholly inside a block are
// handed out in place; only a line that spans blocks is copied. A line keeps
// at most kMaxLineBytes; the rest of it is dropped, its newline still ends it.
#ifndef QB_TAIL_LINE_SPLITTER_H
#define QB_TAIL_LINE_SPLITTER_H

#include <string.h>

#include <string>

namespace tail {

const size_t kMaxLineBytes = 1 << 20;

class LineSplitter {
public:
	// sink(const char* text, size_t length) for each complete line, without
	// its newline or a carriage return before it.
	template <typename Sink>
	void Feed(const char* data, size_t size, Sink&& sink)
	{
		const char* end = data + size;
		while (data < end) {
			const char* newline = static_cast<const char*>(memchr(data, '\n', size_t(end - data)));
			if (newline == NULL) {
				Keep(data, size_t(end - data));
				return;
			}
			if (fPartial.empty()) {
				Emit(data, size_t(newline - data), sink);
			} else {
				Keep(data, size_t(newline - data));
				Emit(fPartial.data(), fPartial.size(), sink);
				fPartial.clear();
			}
			data = newline + 1;
		}
	}

	// The last line, when the stream ended without a newline.
	template <typename Sink>
	void Finish(Sink&& sink)
	{
		if (!fPartial.empty())
			Emit(fPartial.data(), fPartial.size(), sink);
		Reset();
	}

	// Forgets a partial line (the file it came from was cut short).
	void Reset() { std::string().swap(fPartial); }

private:
	void Keep(const char* data, size_t length)
	{
		size_t room = kMaxLineBytes - fPartial.size();
		fPartial.append(data, length < room ? length : room);
	}

	template <typename Sink>
	static void Emit(const char* text, size_t length, Sink& sink)
	{
		if (length > 0 && length <= kMaxLineBytes && text[length - 1] == '\r')
			length--;
		if (length > kMaxLineBytes)
			length = kMaxLineBytes;
		sink(text, length);
	}

	std::string fPartial;
};

}  // namespace tail

#endif
