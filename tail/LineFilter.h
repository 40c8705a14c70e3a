// SPDX-License-Identifier: MIT
// Which lines enter the list. The reader asks on its own thread, outside any
// lock the window takes, so a filter that takes its time never holds up the
// window.
#ifndef QB_TAIL_LINE_FILTER_H
#define QB_TAIL_LINE_FILTER_H

#include <stddef.h>

#include <memory>
#include <string>

typedef struct pcre2_real_code_8 pcre2_code_8;
typedef struct pcre2_real_match_context_8 pcre2_match_context_8;
typedef struct pcre2_real_match_data_8 pcre2_match_data_8;
typedef struct pcre2_real_jit_stack_8 pcre2_jit_stack_8;

namespace tail {

class LineFilter {
public:
	// kUndecided: deciding would have taken more work than a line may cost.
	enum Verdict { kMatch, kNoMatch, kUndecided };

	virtual ~LineFilter() {}
	virtual Verdict Match(const char* text, size_t length) = 0;
};

// --grep: a POSIX extended regular expression, converted for PCRE2 and
// matched by its JIT, with a bound on the work one line may cost, so that an
// expression such as (a+)+$ on a long line cannot stall the reader.
class RegexFilter : public LineFilter {
public:
	// NULL with a message when the expression is wrong.
	static std::unique_ptr<RegexFilter> Compile(const std::string& expression,
		std::string* error);
	~RegexFilter() override;

	Verdict Match(const char* text, size_t length) override;

private:
	RegexFilter() {}
	RegexFilter(const RegexFilter&) = delete;
	RegexFilter& operator=(const RegexFilter&) = delete;

	pcre2_code_8* fCode = nullptr;
	bool fJit = false;
	pcre2_match_context_8* fContext = nullptr;
	pcre2_match_data_8* fData = nullptr;
	pcre2_jit_stack_8* fStack = nullptr;
};

}  // namespace tail

#endif
