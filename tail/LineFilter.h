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

// A POSIX extended regular expression, converted for PCRE2 and compiled by
// its JIT. Compiled once, it is shared: each thread matches with a Matcher
// of its own.
class Regex {
public:
	// NULL with a message when the expression is wrong.
	static std::shared_ptr<const Regex> Compile(const std::string& expression,
		std::string* error);
	~Regex();

	const std::string& Expression() const { return fExpression; }

private:
	friend class Matcher;

	Regex() {}
	Regex(const Regex&) = delete;
	Regex& operator=(const Regex&) = delete;

	std::string fExpression;
	pcre2_code_8* fCode = nullptr;
	bool fJit = false;
};

// What matching takes on one thread, with a bound on the work one line may
// cost, so that an expression such as (a+)+$ on a long line cannot stall it.
class Matcher {
public:
	Matcher();
	~Matcher();

	LineFilter::Verdict Match(const Regex& regex, const char* text, size_t length);
	// The first match that starts at or after start, as [*first, *end); false
	// when there is none, or it could not be decided.
	bool Find(const Regex& regex, const char* text, size_t length, size_t start, size_t* first,
		size_t* end);

private:
	Matcher(const Matcher&) = delete;
	Matcher& operator=(const Matcher&) = delete;

	int Run(const Regex& regex, const char* text, size_t length, size_t start);

	pcre2_match_context_8* fContext = nullptr;
	pcre2_match_data_8* fData = nullptr;
	pcre2_jit_stack_8* fStack = nullptr;
};

// --grep: one expression and a matcher for the reader's thread.
class RegexFilter : public LineFilter {
public:
	// NULL with a message when the expression is wrong.
	static std::unique_ptr<RegexFilter> Compile(const std::string& expression,
		std::string* error);

	Verdict Match(const char* text, size_t length) override;

private:
	explicit RegexFilter(std::shared_ptr<const Regex> regex) : fRegex(std::move(regex)) {}

	std::shared_ptr<const Regex> fRegex;
	Matcher fMatcher;
};

}  // namespace tail

#endif
