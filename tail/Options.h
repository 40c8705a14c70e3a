// SPDX-License-Identifier: MIT
// The command line of quellbrook-tail.
#ifndef QB_TAIL_OPTIONS_H
#define QB_TAIL_OPTIONS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace tail {

const int32 kDefaultLines = 10000;
const int32 kMostLines = 1000000;
// The list keeps two rows at the least.
const int32 kFewestLines = 2;

const float kDefaultTextSize = 11;
const float kSmallestTextSize = 6;
const float kLargestTextSize = 72;

// --color, as grep spells it. The viewer is itself the display that shows
// the colours, as a terminal is to grep, so auto shows them as always does.
enum class ColorMode { kAuto, kAlways, kNever };

struct Options {
	// "-" is standard input; none given: standard input alone.
	std::vector<std::string> paths;
	int32 lines = kDefaultLines;
	std::string grep;
	bool hasGrep = false;
	bool once = false;
	ColorMode color = ColorMode::kAuto;
	// Empty: the fixed-width font.
	std::string fontFamily;
	float textSize = kDefaultTextSize;
	bool help = false;
	bool version = false;
};

// False with a message for the user when the command line is wrong.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

extern const char kUsage[];
extern const char kVersion[];

}  // namespace tail

#endif
