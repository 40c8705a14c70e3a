// SPDX-License-Identifier: MIT
// The filter typed in the window, which every source's reader applies to the
// lines it reads, outside any lock the window takes. Each change makes a new
// generation: a reader hands lines over only as judged by the current one
// (it checks under the lines' lock, and judges again when it changed), so the
// lines kept before a change are all there for the refill that follows it,
// and every line after it was judged by the new filter.
#ifndef QB_TAIL_LIVE_FILTER_H
#define QB_TAIL_LIVE_FILTER_H

#include "LineFilter.h"

#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace tail {

class LiveFilter {
public:
	struct Setting {
		// NULL: every line shows.
		std::shared_ptr<const Regex> regex;
		// Show the lines that do not match, as grep -v does.
		bool invert = false;
		uint64 generation = 0;

		bool Active() const { return regex != nullptr; }
		// A line that the expression cannot decide quickly never shows.
		bool Shows(Matcher& matcher, const char* text, size_t length) const;
	};

	Setting Current() const;
	uint64 Generation() const { return fGeneration.load(); }
	// Returns the new generation.
	uint64 Set(std::shared_ptr<const Regex> regex, bool invert);

private:
	mutable std::mutex fLock;
	Setting fSetting;
	std::atomic<uint64> fGeneration{0};
};

// Judges lines by the setting as they are, escape sequences aside: a line's
// escapes are taken out first into the judge's own buffer. A caller that
// knows the line has none (its whole block has none) says so, and the line
// is not looked through for them.
class LineJudge {
public:
	bool Shows(const LiveFilter::Setting& setting, const char* text, size_t length,
		bool mayHaveEscapes = true);
	LineFilter::Verdict Match(LineFilter& filter, const char* text, size_t length);

private:
	template <typename Judge>
	auto OnPlainText(const char* text, size_t length, bool mayHaveEscapes, Judge&& judge);

	Matcher fMatcher;
	std::string fPlain;
};

}  // namespace tail

#endif
