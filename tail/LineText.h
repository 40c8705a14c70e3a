// SPDX-License-Identifier: MIT
// What a row shows of a line: valid UTF-8 whatever the bytes were, escape
// sequences removed (their colours kept as runs), tabs expanded, control
// characters made visible, and a cut with a mark when the line is long; and
// whether the line reports an error or a warning.
#ifndef QB_TAIL_LINE_TEXT_H
#define QB_TAIL_LINE_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include "Escapes.h"

#include <string>
#include <vector>

namespace tail {

// Bytes of a line a row shows at most; the item keeps the whole line.
const size_t kShownBytes = 4096;
const int kTabWidth = 8;

// The style from start (a byte of the shown text) to the next run's start.
struct StyleRun {
	uint32 start;
	TextStyle style;
};
typedef std::vector<StyleRun> StyleRuns;

// Escape sequences go; with runs, the colours of the SGR ones are kept there
// (none at all when the line is plain throughout). Invalid UTF-8, NUL and
// other control characters become U+FFFD; a line over kShownBytes ends after
// them with " … (N bytes)". A line cut at the longest length read says
// " … (cut at N bytes)"; one whose text beyond what its row shows is no
// longer kept adds ", K kept". text holds at least the shown bytes and the
// character that straddles their end.
std::string DisplayText(const char* text, size_t length, bool cut = false,
	size_t kept = SIZE_MAX, StyleRuns* runs = NULL);

enum class Level { kNormal, kWarning, kError };

// Looks for the usual marks: the words ERROR, FATAL, WARN and their kin in
// capitals, "error:" and "warning:" as compilers write them, level=error and
// its kin in key=value logs, and a syslog priority such as <3> in front.
Level LevelOf(const char* text, size_t length);

}  // namespace tail

#endif
