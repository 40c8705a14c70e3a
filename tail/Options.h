// SPDX-License-Identifier: MIT
// The command line of quellbrook-tail.
#ifndef QB_TAIL_OPTIONS_H
#define QB_TAIL_OPTIONS_H

#include <SupportDefs.h>

#include <string>

namespace tail {

const int32 kDefaultLines = 10000;
const int32 kMostLines = 1000000;
// The list keeps two rows at the least.
const int32 kFewestLines = 2;

struct Options {
	// Empty or "-": standard input.
	std::string path;
	int32 lines = kDefaultLines;
	std::string grep;
	bool hasGrep = false;
	bool once = false;
	bool help = false;
};

// False with a message for the user when the command line is wrong.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

extern const char kUsage[];

}  // namespace tail

#endif
