// SPDX-License-Identifier: MIT
#include "LineFilter.h"

// Compiles POSIX extended expressions with PCRE2 and matches lines against them under a bound on
// the work. Regex::Compile converts, compiles, then tries the JIT. Matcher::Run makes each match
// with the matcher's own context, match data and stack; Match turns its status into a verdict,
// Find into a byte range. RegexFilter pairs one Regex with one Matcher. The width must be defined
// before pcre2.h, which picks its 8-bit functions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tail {

namespace {

// About 3 ms of the JIT's work on (a+)+$, and far more than any plain
// expression needs on a line of the longest length kept.
const uint32_t kMatchLimit = 1000000;
const size_t kJitStackBytes = 512 * 1024;

std::string ErrorText(int code)
{
	PCRE2_UCHAR message[256];
	if (pcre2_get_error_message(code, message, sizeof(message)) < 0)
		return "error " + std::to_string(code);
	return reinterpret_cast<const char*>(message);
}

}  // namespace

std::shared_ptr<const Regex> Regex::Compile(const std::string& expression, std::string* error)
{
	const std::string prefix = "bad regular expression '" + expression + "': ";
	PCRE2_UCHAR* converted = NULL;
	PCRE2_SIZE convertedLength = 0;
	int status = pcre2_pattern_convert(reinterpret_cast<PCRE2_SPTR>(expression.data()),
		expression.size(), PCRE2_CONVERT_POSIX_EXTENDED, &converted, &convertedLength, NULL);
	if (status != 0) {
		*error = prefix + ErrorText(status);
		return nullptr;
	}
	std::shared_ptr<Regex> regex(new Regex());
	regex->fExpression = expression;
	int code = 0;
	PCRE2_SIZE offset = 0;
	regex->fCode = pcre2_compile(converted, convertedLength, 0, &code, &offset, NULL);
	// The compiled code does not refer to the converted text, so it is freed here, ahead of the
	// check, for success and failure alike.
	pcre2_converted_pattern_free(converted);
	if (regex->fCode == NULL) {
		*error = prefix + ErrorText(code);
		return nullptr;
	}
	// Without the JIT (a system that forbids it) the interpreter runs, bounded alike.
	regex->fJit = pcre2_jit_compile(regex->fCode, PCRE2_JIT_COMPLETE) == 0;
	return regex;
}

Regex::~Regex()
{
	pcre2_code_free(fCode);
}

Matcher::Matcher()
	:
	fContext(pcre2_match_context_create(NULL)),
	fData(pcre2_match_data_create(1, NULL)),
	fStack(pcre2_jit_stack_create(32 * 1024, kJitStackBytes, NULL))
{
	if (fContext != NULL) {
		pcre2_set_match_limit(fContext, kMatchLimit);
		// With no stack assigned, JIT code uses its default 32 KB of the machine stack.
		if (fStack != NULL)
			pcre2_jit_stack_assign(fContext, NULL, fStack);
	}
}

Matcher::~Matcher()
{
	pcre2_match_data_free(fData);
	pcre2_match_context_free(fContext);
	pcre2_jit_stack_free(fStack);
}

int Matcher::Run(const Regex& regex, const char* text, size_t length, size_t start)
{
	// Out of memory for the match data: nothing can be decided.
	if (fData == NULL || fContext == NULL)
		return PCRE2_ERROR_NOMEMORY;
	PCRE2_SPTR bytes = reinterpret_cast<PCRE2_SPTR>(text);
	// pcre2_jit_match needs JIT-compiled code, hence the test of fJit. start is an offset into the
	// whole text, so ^ and lookbehinds still take account of what precedes it.
	return regex.fJit ? pcre2_jit_match(regex.fCode, bytes, length, start, 0, fData, fContext)
		: pcre2_match(regex.fCode, bytes, length, start, 0, fData, fContext);
}

LineFilter::Verdict Matcher::Match(const Regex& regex, const char* text, size_t length)
{
	const int status = Run(regex, text, length, 0);
	// fData has room for one pair, so a match that also sets groups returns 0, which still means a
	// match.
	if (status >= 0)
		return LineFilter::kMatch;
	// Reaching the match limit or exhausting the JIT stack gives another error than NOMATCH, and
	// so kUndecided.
	return status == PCRE2_ERROR_NOMATCH ? LineFilter::kNoMatch : LineFilter::kUndecided;
}

bool Matcher::Find(const Regex& regex, const char* text, size_t length, size_t start,
	size_t* first, size_t* end)
{
	// start may equal length, where an empty match is still possible.
	if (start > length || Run(regex, text, length, start) < 0)
		return false;
	const PCRE2_SIZE* found = pcre2_get_ovector_pointer(fData);
	*first = found[0];
	// \K can end a match before its start.
	*end = found[1] > found[0] ? found[1] : found[0];
	return true;
}

std::unique_ptr<RegexFilter> RegexFilter::Compile(const std::string& expression,
	std::string* error)
{
	std::shared_ptr<const Regex> regex = Regex::Compile(expression, error);
	if (regex == nullptr)
		return nullptr;
	return std::unique_ptr<RegexFilter>(new RegexFilter(std::move(regex)));
}

LineFilter::Verdict RegexFilter::Match(const char* text, size_t length)
{
	return fMatcher.Match(*fRegex, text, length);
}

}  // namespace tail
