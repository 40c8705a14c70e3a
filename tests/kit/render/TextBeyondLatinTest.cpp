// SPDX-License-Identifier: MIT
// Text beyond Latin: characters the plain face lacks come from fallback fonts,
// and scripts that join or form conjuncts are shaped.
#include "CanvasTesting.h"

#include "interface/FontAccess.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace canvas_testing;
using qb::render::FontFace;

namespace {

FontFace* PlainFace()
{
	return qb::FaceOf(*be_plain_font);
}

float Width(const std::string& text, FontFace* face = PlainFace())
{
	return qb::render::StringWidth(face, text.c_str(), int32(text.size()));
}

std::vector<uint32> Drawn(const std::string& text, FontFace* face = PlainFace())
{
	Surface surface(300, 24);
	Clip all = Everything();
	qb::render::DrawString(surface, all, face, text.c_str(), int32(text.size()), 2, 17,
		MakePaint(kBlack));
	return std::vector<uint32>(surface.Pixels(), surface.Pixels() + 300 * 24);
}

// Private-use characters: no installed font has them, so each is the face's box.
const std::string kBoxes = "\xee\x80\x80\xee\x80\x81\xee\x80\x82";

TEST(TextBeyondLatinTest, CharactersThePlainFaceLacksComeFromAFallbackFont)
{
	ASSERT_NE(nullptr, PlainFace());
	struct Case {
		const char* name;
		std::string text;
	};
	const Case cases[] = {
		{"Han", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
		{"Kana", "\xe3\x81\x8b\xe3\x81\xaa\xe3\x82\xab"},
		{"Hangul", "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4"},
	};
	const std::vector<uint32> boxes = Drawn(kBoxes);
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		EXPECT_NE(Drawn(test.text), boxes);
		// Full-width characters advance by about the font's size each.
		EXPECT_NEAR(Width(test.text), 3 * 11.0f, 3.0f);
	}
	// Drawing and measuring agree for borrowed glyphs too.
	Surface surface(300, 24);
	Clip all = Everything();
	EXPECT_EQ(qb::render::DrawString(surface, all, PlainFace(), cases[0].text.c_str(),
		int32(cases[0].text.size()), 2, 17, MakePaint(kBlack)), Width(cases[0].text));
}

TEST(TextBeyondLatinTest, JoiningAndConjunctScriptsAreShapedAsWholes)
{
	struct Case {
		const char* name;
		std::vector<std::string> letters;
	};
	const Case cases[] = {
		// Meem, reh, hah, beh, alef: joined, each letter takes another form.
		{"Arabic", {"\xd9\x85", "\xd8\xb1", "\xd8\xad", "\xd8\xa8", "\xd8\xa7"}},
		// Ka, virama, ssa: one conjunct glyph.
		{"Devanagari", {"\xe0\xa4\x95", "\xe0\xa5\x8d", "\xe0\xa4\xb7"}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		std::string word;
		float separately = 0;
		for (const std::string& letter : test.letters) {
			word += letter;
			separately += Width(letter);
		}
		EXPECT_GT(Width(word), 0.0f);
		EXPECT_GT(fabsf(Width(word) - separately), 1.0f);
		// The plain text around a shaped word measures as it does alone.
		EXPECT_NEAR(Width("Latin " + word + " text"),
			Width("Latin ") + Width(word) + Width(" text"), 0.01f);
	}
}

TEST(TextBeyondLatinTest, ThreadsShapingAndBorrowingAtOnceGetTheSameGlyphs)
{
	// A size no other test uses, so the threads fill the caches together.
	FontFace* face = qb::render::FindFace("DejaVu Sans", "Book", 12.5f);
	ASSERT_NE(nullptr, face);
	const std::string text = "\xe6\x97\xa5\xe6\x9c\xac \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
		"\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7 \xed\x95\x9c";
	const int kThreads = 4;
	std::vector<std::vector<uint32>> pixels(kThreads);
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++)
		threads.emplace_back([&, i] { pixels[i] = Drawn(text, face); });
	for (std::thread& thread : threads)
		thread.join();
	for (int i = 1; i < kThreads; i++)
		EXPECT_EQ(pixels[i], pixels[0]);
	EXPECT_NE(pixels[0], Drawn("", face));
}

}  // namespace
