// SPDX-License-Identifier: MIT
// The line splitter fed in the blocks the input describes, against the same
// stream fed whole and against the rule written plainly: the blocks a stream
// comes in never change its lines.
//
// Input: byte 0 sets the line limit (1 to 16 bytes, so that cutting shows on
// short streams), byte 1 how many block sizes follow (0 to 7), each of those
// bytes a block size (1 to 64, used in turn); the rest is the stream.
#include "LineSplitter.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

struct Piece {
	std::string text;
	bool cut;
	bool operator==(const Piece& other) const { return text == other.text && cut == other.cut; }
};

typedef std::vector<Piece> Pieces;

Pieces Split(const std::string& stream, size_t limit, const std::vector<size_t>& blocks)
{
	tail::LineSplitter splitter(limit);
	Pieces pieces;
	auto sink = [&](const char* text, size_t length, bool cut) {
		pieces.push_back(Piece{std::string(text, length), cut});
	};
	size_t next = 0;
	for (size_t at = 0; at < stream.size();) {
		size_t size = blocks.empty() ? stream.size() : blocks[next++ % blocks.size()];
		if (size > stream.size() - at)
			size = stream.size() - at;
		// The block lives only for the call, as the reader's buffer does.
		std::string block = stream.substr(at, size);
		splitter.Feed(block.data(), block.size(), sink);
		at += size;
	}
	splitter.Finish(sink);
	return pieces;
}

// Lines end at newlines; one carriage return before a newline goes; a last
// line without a newline keeps its own; longer than the limit is cut.
Pieces Rule(const std::string& stream, size_t limit)
{
	Pieces pieces;
	size_t start = 0;
	while (start < stream.size()) {
		const size_t newline = stream.find('\n', start);
		const bool ended = newline != std::string::npos;
		std::string line = stream.substr(start, (ended ? newline : stream.size()) - start);
		if (ended && !line.empty() && line.back() == '\r')
			line.pop_back();
		const bool cut = line.size() > limit;
		pieces.push_back(Piece{cut ? line.substr(0, limit) : line, cut});
		start = ended ? newline + 1 : stream.size();
	}
	return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
		return 0;
	const size_t limit = 1 + data[0] % 16;
	const size_t sizes = data[1] % 8;
	if (size < 2 + sizes)
		return 0;
	std::vector<size_t> blocks;
	for (size_t i = 0; i < sizes; i++)
		blocks.push_back(1 + data[2 + i] % 64);
	const std::string stream(reinterpret_cast<const char*>(data) + 2 + sizes, size - 2 - sizes);

	const Pieces whole = Split(stream, limit, {});
	if (Split(stream, limit, blocks) != whole || Rule(stream, limit) != whole)
		abort();
	return 0;
}
