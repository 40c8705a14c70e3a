// SPDX-License-Identifier: MIT
#include "Session.h"

#include "RowLook.h"

namespace tail {

// Makes a line store and a reader for each source path and gives the stores to the window. Open
// fills both lists, ShowWindow passes the stores on, and StartReading follows, since a store's
// wake has to be set before its reader runs. All readers share one live filter, and all stores
// number their lines from one arrival counter.
Session::Session(const Options& options, const Clock& clock)
	:
	fOptions(options),
	fClock(clock)
{
}

Session::~Session()
{
	StopReading();
}

bool Session::Open(std::string* error)
{
	RowLook look;
	if (!look.SetFont(fOptions.fontFamily, fOptions.textSize)) {
		*error = "the font family '" + fOptions.fontFamily + "' is not installed";
		return false;
	}
	for (const std::string& path : fOptions.paths) {
		// The store comes first because the reader keeps to a reference to it. Each is held by
		// pointer, so its address stays the same while the lists grow. The index in both lists is
		// the path's index.
		fLines.emplace_back(new SourceLines(size_t(fOptions.lines), fArrival));
		fReaders.emplace_back(new LineReader(path, !fOptions.once, *fLines.back(), fClock));
		LineReader& reader = *fReaders.back();
		reader.StartFromLast(size_t(fOptions.lines));
		reader.SetLiveFilter(&fLive);
		if (fOptions.hasGrep && !reader.SetFilter(fOptions.grep, error))
			return false;
		if (!reader.Open(error))
			return false;
	}
	return true;
}

TailWindow* Session::ShowWindow(bigtime_t started)
{
	ViewerSettings settings;
	settings.sources = fOptions.paths;
	settings.filtering = fOptions.hasGrep;
	settings.capacity = fOptions.lines;
	settings.once = fOptions.once;
	settings.started = started;
	settings.colours = fOptions.color != ColorMode::kNever;
	settings.fontFamily = fOptions.fontFamily;
	settings.textSize = fOptions.textSize;
	TailWindow* window = new TailWindow(settings, Sources(), fLive, fClock);
	window->Show();
	return window;
}

void Session::StartReading()
{
	for (std::unique_ptr<LineReader>& reader : fReaders)
		reader->Start();
}

void Session::StopReading()
{
	for (std::unique_ptr<LineReader>& reader : fReaders)
		reader->Stop();
}

std::vector<SourceLines*> Session::Sources() const
{
	std::vector<SourceLines*> sources;
	for (const std::unique_ptr<SourceLines>& lines : fLines)
		sources.push_back(lines.get());
	return sources;
}

}  // namespace tail
