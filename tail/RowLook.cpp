// SPDX-License-Identifier: MIT
#include "RowLook.h"

#include <math.h>

#include <map>

namespace tail {

namespace {

const float kColumnGap = 8;
// A name wider than this many characters of the font is cut.
const int kWidestName = 16;
const char kEllipsis[] = "\xe2\x80\xa6";

const rgb_color kSourceTints[] = {
	{219, 232, 247, 255}, {223, 242, 216, 255}, {247, 230, 211, 255}, {234, 220, 242, 255},
	{214, 239, 237, 255}, {245, 239, 201, 255}, {242, 219, 224, 255}, {226, 226, 226, 255},
};

std::string BaseName(const std::string& path)
{
	if (path == "-")
		return "stdin";
	const size_t slash = path.find_last_of('/');
	if (slash == std::string::npos || slash + 1 == path.size())
		return path;
	return path.substr(slash + 1);
}

// The name with an ellipsis for what does not fit width: a path keeps its
// end, where paths that share a file's name differ, a name its start.
std::string Fitted(const BFont& font, const std::string& name, float width)
{
	if (font.StringWidth(name.c_str()) <= width)
		return name;
	const bool keepEnd = name.find('/') != std::string::npos;
	// Where each character starts.
	std::vector<size_t> starts;
	for (size_t at = 0; at < name.size(); at++) {
		if ((static_cast<unsigned char>(name[at]) & 0xc0) != 0x80)
			starts.push_back(at);
	}
	for (size_t kept = starts.size() - 1; kept > 0; kept--) {
		const std::string candidate = keepEnd
			? kEllipsis + name.substr(starts[starts.size() - kept])
			: name.substr(0, starts[kept]) + kEllipsis;
		if (font.StringWidth(candidate.c_str()) <= width)
			return candidate;
	}
	return kEllipsis;
}

}  // namespace

bool RowLook::SetFont(const std::string& family, float size)
{
	BFont font(be_fixed_font);
	const bool found = family.empty()
		|| font.SetFamilyAndStyle(family.c_str(), NULL) == B_OK;
	font.SetSize(size);
	// Found now, so every row's copy of it has the face already; the styled
	// faces are found when a row first needs one.
	font_height height;
	font.GetHeight(&height);
	for (int face = 0; face < 4; face++) {
		fFaces[face] = font;
		fStyled[face] = face == 0;
	}
	// The list view's rows have the font's ascent over the baseline and 2
	// pixels above it.
	fBaseline = float(int(height.ascent + height.leading)) + 2;
	LayOut();
	return found;
}

const BFont& RowLook::Face(bool bold, bool italic) const
{
	const int face = (bold ? 1 : 0) | (italic ? 2 : 0);
	if (!fStyled[face]) {
		fStyled[face] = true;
		const char* const styles[4][2] = {
			{NULL, NULL}, {"Bold", NULL}, {"Oblique", "Italic"}, {"Bold Oblique", "Bold Italic"},
		};
		font_family name;
		fFaces[0].GetFamilyAndStyle(&name, NULL);
		for (const char* style : styles[face]) {
			if (style != NULL && fFaces[face].SetFamilyAndStyle(name, style) == B_OK)
				break;
		}
		font_height height;
		fFaces[face].GetHeight(&height);
	}
	return fFaces[face];
}

void RowLook::SetSources(const std::vector<std::string>& paths)
{
	std::map<std::string, int> uses;
	for (const std::string& path : paths)
		uses[BaseName(path)]++;
	fSources.clear();
	fNames.clear();
	for (size_t i = 0; i < paths.size(); i++) {
		const std::string base = BaseName(paths[i]);
		fNames.push_back(uses[base] > 1 ? paths[i] : base);
		fSources.push_back(SourceLook{fNames.back(),
			kSourceTints[i % (sizeof(kSourceTints) / sizeof(kSourceTints[0]))]});
	}
	LayOut();
}

void RowLook::LayOut()
{
	const BFont& font = Font();
	fSourceLeft = ceilf(kTimeLeft + font.StringWidth("00:00:00.000") + kColumnGap);
	fSourceWidth = 0;
	fTextLeft = fSourceLeft;
	if (!ShowsSources())
		return;
	const float widest = kWidestName * font.StringWidth("m");
	float width = 0;
	for (size_t i = 0; i < fSources.size(); i++) {
		fSources[i].name = Fitted(font, fNames[i], widest);
		width = fmaxf(width, font.StringWidth(fSources[i].name.c_str()));
	}
	fSourceWidth = ceilf(width + 2 * kCellPadding);
	fTextLeft = fSourceLeft + fSourceWidth + kColumnGap;
}

}  // namespace tail
