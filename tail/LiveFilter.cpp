// SPDX-License-Identifier: MIT
#include "LiveFilter.h"

#include "Escapes.h"

namespace tail {

bool LiveFilter::Setting::Shows(Matcher& matcher, const char* text, size_t length) const
{
	if (regex == nullptr)
		return true;
	const LineFilter::Verdict verdict = matcher.Match(*regex, text, length);
	// This is tested before invert comes in, so an undecided line stays hidden under an inverted
	// filter too. Left to the comparison below, it would count as not matching and show.
	if (verdict == LineFilter::kUndecided)
		return false;
	return (verdict == LineFilter::kMatch) != invert;
}

LiveFilter::Setting LiveFilter::Current() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fSetting;
}

uint64 LiveFilter::Set(std::shared_ptr<const Regex> regex, bool invert)
{
	std::lock_guard<std::mutex> guard(fLock);
	fSetting.regex = std::move(regex);
	fSetting.invert = invert;
	fSetting.generation++;
	// Published while fLock is held, so concurrent calls of Set cannot leave Generation() behind
	// the generation in fSetting; Generation() itself then needs no lock.
	fGeneration.store(fSetting.generation);
	return fSetting.generation;
}

template <typename Judge>
auto LineJudge::OnPlainText(const char* text, size_t length, bool mayHaveEscapes, Judge&& judge)
{
	if (!mayHaveEscapes || !HasEscapes(text, length))
		return judge(text, length);
	StripEscapes(text, length, &fPlain);
	// The judge sees fPlain, which the next line with escapes overwrites, so one LineJudge must
	// not serve two threads at once.
	return judge(fPlain.data(), fPlain.size());
}

bool LineJudge::Shows(const LiveFilter::Setting& setting, const char* text, size_t length,
	bool mayHaveEscapes)
{
	if (!setting.Active())
		return true;
	return OnPlainText(text, length, mayHaveEscapes, [&](const char* plain, size_t size) {
		return setting.Shows(fMatcher, plain, size);
	});
}

LineFilter::Verdict LineJudge::Match(LineFilter& filter, const char* text, size_t length)
{
	return OnPlainText(text, length, true, [&](const char* plain, size_t size) {
		return filter.Match(plain, size);
	});
}

}  // namespace tail
