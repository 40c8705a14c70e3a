// SPDX-License-Identifier: MIT
#include "LineFilter.h"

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

std::unique_ptr<RegexFilter> RegexFilter::Compile(const std::string& expression,
	std::string* error)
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
	std::unique_ptr<RegexFilter> filter(new RegexFilter());
	int code = 0;
	PCRE2_SIZE offset = 0;
	filter->fCode = pcre2_compile(converted, convertedLength, 0, &code, &offset, NULL);
	pcre2_converted_pattern_free(converted);
	if (filter->fCode == NULL) {
		*error = prefix + ErrorText(code);
		return nullptr;
	}
	// Without the JIT (a system that forbids it) the interpreter runs, bounded alike.
	filter->fJit = pcre2_jit_compile(filter->fCode, PCRE2_JIT_COMPLETE) == 0;
	if (filter->fJit)
		filter->fStack = pcre2_jit_stack_create(32 * 1024, kJitStackBytes, NULL);
	filter->fContext = pcre2_match_context_create(NULL);
	filter->fData = pcre2_match_data_create(1, NULL);
	if (filter->fContext == NULL || filter->fData == NULL) {
		*error = prefix + "out of memory";
		return nullptr;
	}
	pcre2_set_match_limit(filter->fContext, kMatchLimit);
	if (filter->fStack != NULL)
		pcre2_jit_stack_assign(filter->fContext, NULL, filter->fStack);
	return filter;
}

RegexFilter::~RegexFilter()
{
	pcre2_match_data_free(fData);
	pcre2_match_context_free(fContext);
	pcre2_jit_stack_free(fStack);
	pcre2_code_free(fCode);
}

LineFilter::Verdict RegexFilter::Match(const char* text, size_t length)
{
	PCRE2_SPTR bytes = reinterpret_cast<PCRE2_SPTR>(text);
	const int status = fJit ? pcre2_jit_match(fCode, bytes, length, 0, 0, fData, fContext)
		: pcre2_match(fCode, bytes, length, 0, 0, fData, fContext);
	if (status >= 0)
		return kMatch;
	return status == PCRE2_ERROR_NOMATCH ? kNoMatch : kUndecided;
}

}  // namespace tail
