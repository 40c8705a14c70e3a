// SPDX-License-Identifier: MIT
// The line splitter fed in the blocks the input describes, against the same
// stream fed whole and against the rule written plainly: the blocks a stream
// comes in never change its lines.
//
// Input: byte 0 sets the line limit (1 to 16 bytes, so that cutting shows on
// short streams); the rest is a blocked stream (BlockedStream.h).
#include "BlockedStream.h"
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
	FeedInBlocks(stream, blocks, [&](const std::string& block, size_t) {
		splitter.Feed(block.data(), block.size(), sink);
	});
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
	if (size < 1)
		return 0;
	const size_t limit = 1 + data[0] % 16;
	BlockedStream input;
	if (!input.Read(data + 1, size - 1))
		return 0;
	const std::string& stream = input.stream;
	const std::vector<size_t>& blocks = input.blocks;

	const Pieces whole = Split(stream, limit, {});
	if (Split(stream, limit, blocks) != whole || Rule(stream, limit) != whole)
		abort();
	return 0;
}
