// SPDX-License-Identifier: MIT
// How the rows of the list look, shared by all of them: the font of the
// lines and its faces, where the columns lie, the sources' names and tints,
// whether the lines' colours show, and the search whose matches stand out.
#ifndef QB_TAIL_ROW_LOOK_H
#define QB_TAIL_ROW_LOOK_H

#include "LineFilter.h"

#include <Font.h>
#include <GraphicsDefs.h>

#include <memory>
#include <string>
#include <vector>

namespace tail {

struct SourceLook {
	// As the column shows it: the file's name, or the path where two share it.
	std::string name;
	rgb_color tint;
};

// The search as the rows use it: its expression, a matcher for the window's
// thread, and the generation the rows' verdicts belong to.
struct RowSearch {
	std::shared_ptr<const Regex> regex;
	Matcher matcher;
	uint32 generation = 1;
};

class RowLook {
public:
	// family: empty for the fixed-width font. False, with the look on the
	// fixed-width font, when the family is not installed.
	bool SetFont(const std::string& family, float size);
	// The names as given on the command line ("-" for standard input); a
	// column shows them once there are several.
	void SetSources(const std::vector<std::string>& paths);

	// Regular, bold, italic or bold italic; found on first use, on the
	// window's thread.
	const BFont& Face(bool bold, bool italic) const;
	const BFont& Font() const { return fFaces[0]; }

	float Baseline() const { return fBaseline; }
	float TimeLeft() const { return kTimeLeft; }
	float SourceLeft() const { return fSourceLeft; }
	float SourceWidth() const { return fSourceWidth; }
	float SourceTextLeft() const { return fSourceLeft + kCellPadding; }
	float TextLeft() const { return fTextLeft; }
	bool ShowsSources() const { return fSources.size() > 1; }
	const SourceLook& Source(size_t index) const { return fSources[index]; }
	// As the title names the source: its name before it was fitted to the column.
	const std::string& SourceName(size_t index) const { return fNames[index]; }
	size_t CountSources() const { return fSources.size(); }

	bool colours = true;
	// NULL while nothing is searched for.
	RowSearch* search = nullptr;

private:
	void LayOut();

	static constexpr float kTimeLeft = 4;
	// Between a source's name and the edges of its cell.
	static constexpr float kCellPadding = 4;

	// By StyleAttribute's bits: regular, bold, italic, bold italic.
	mutable BFont fFaces[4];
	mutable bool fStyled[4] = {true, false, false, false};
	float fBaseline = 12;
	float fSourceLeft = 0;
	float fSourceWidth = 0;
	float fTextLeft = 92;
	std::vector<SourceLook> fSources;
	// Before they were fitted to the column.
	std::vector<std::string> fNames;
};

}  // namespace tail

#endif
