// SPDX-License-Identifier: MIT
// A stream and the sizes of the blocks it is fed in, read from the fuzzer's
// bytes, for targets whose rule is that the blocks never change the result.
// Encoding: a byte saying how many block sizes follow (0 to 7), each of those
// bytes a block size (1 to 64, used in turn); the rest is the stream.
#ifndef QB_FUZZ_BLOCKED_STREAM_H
#define QB_FUZZ_BLOCKED_STREAM_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct BlockedStream {
	std::vector<size_t> blocks;
	std::string stream;

	// False when the bytes are too few for their own block sizes.
	bool Read(const uint8_t* data, size_t size)
	{
		if (size < 1)
			return false;
		const size_t sizes = data[0] % 8;
		if (size < 1 + sizes)
			return false;
		for (size_t i = 0; i < sizes; i++)
			blocks.push_back(1 + data[1 + i] % 64);
		stream.assign(reinterpret_cast<const char*>(data) + 1 + sizes, size - 1 - sizes);
		return true;
	}
};

// Calls feed(const std::string& block, size_t end) for the stream cut into
// blocks of the sizes given in turn (whole when there are none), end being
// where in the stream the block stops. The block lives only for the call, as
// a reader's buffer does.
template <typename Feed>
void FeedInBlocks(const std::string& stream, const std::vector<size_t>& blocks, Feed&& feed)
{
	size_t next = 0;
	for (size_t at = 0; at < stream.size();) {
		size_t size = blocks.empty() ? stream.size() : blocks[next++ % blocks.size()];
		if (size > stream.size() - at)
			size = stream.size() - at;
		const std::string block = stream.substr(at, size);
		at += size;
		feed(block, at);
	}
}

#endif
