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

// The widths of the ink's stretches of columns from the left: the glyphs as
// they are shown, where they do not touch.
std::vector<int32> InkColumns(const std::string& text, FontFace* face)
{
	const int32 width = 600;
	const int32 height = 50;
	Surface surface(width, height);
	Clip all = Everything();
	qb::render::DrawString(surface, all, face, text.c_str(), int32(text.size()), 4, 36,
		MakePaint(kBlack));
	std::vector<int32> stretches;
	int32 current = 0;
	for (int32 x = 0; x < width; x++) {
		bool ink = false;
		for (int32 y = 0; y < height && !ink; y++)
			ink = surface.PixelAt(x, y) != Pixel(kWhite);
		if (ink) {
			current++;
		} else if (current > 0) {
			stretches.push_back(current);
			current = 0;
		}
	}
	return stretches;
}

std::string Repeated(const std::string& piece, size_t count)
{
	std::string text;
	for (size_t i = 0; i < count; i++)
		text += piece;
	return text;
}

// Hebrew letters of clearly different widths, and Latin ones that do not touch.
const std::string kShin = "\xd7\xa9";
const std::string kYod = "\xd7\x99";
const std::string kMem = "\xd7\x9e";

TEST(TextBeyondLatinTest, RightToLeftRunsAreShownInTheBidirectionalOrder)
{
	BFont font;
	font.SetSize(30);
	FontFace* face = qb::FaceOf(font);
	ASSERT_NE(nullptr, face);
	struct Case {
		const char* name;
		std::string text;
		// What is shown from the left, a glyph at a time.
		std::vector<std::string> shown;
	};
	const Case cases[] = {
		{"Hebrew alone", kShin + kYod, {kYod, kShin}},
		{"Hebrew inside a left-to-right line", "mi " + kShin + kMem + kYod + " il",
			{"m", "i", kYod, kMem, kShin, "i", "l"}},
		{"a line that starts in Hebrew is right to left", kShin + kYod + " mi",
			{"m", "i", kYod, kShin}},
		{"numbers keep their order in Hebrew", kMem + kShin + " 17",
			{"1", "7", kShin, kMem}},
		{"white space at the end stays at the end", "mi " + kShin + kYod + "  ",
			{"m", "i", kYod, kShin}},
		{"an override turns Latin around", "\xe2\x80\xaemi\xe2\x80\xac", {"i", "m"}},
		{"Arabic digits and Latin", "\xd9\x85 mi 17", {"m", "i", "1", "7", "\xd9\x85"}},
		// Past the deepest level the algorithm allows, embeddings are ignored;
		// the isolate that reaches it, with brackets after it, still shows.
		{"embeddings nested too deep, then an isolate and brackets",
			Repeated("\xe2\x80\xaa", 63) + "\xe2\x81\xa7" + kShin + kYod + "\xe2\x81\xa9[mi]",
			{kYod, kShin, "[", "m", "i", "]"}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		std::vector<int32> expected;
		for (const std::string& glyph : test.shown) {
			const std::vector<int32> alone = InkColumns(glyph, face);
			ASSERT_EQ(1u, alone.size()) << glyph;
			expected.push_back(alone[0]);
		}
		const std::vector<int32> shown = InkColumns(test.text, face);
		ASSERT_EQ(expected.size(), shown.size());
		for (size_t i = 0; i < shown.size(); i++)
			EXPECT_NEAR(expected[i], shown[i], 1) << "glyph " << i;

		// Measured as drawn.
		Surface surface(600, 50);
		Clip all = Everything();
		EXPECT_EQ(Width(test.text, face), qb::render::DrawString(surface, all, face,
			test.text.c_str(), int32(test.text.size()), 4, 36, MakePaint(kBlack)));
		EXPECT_EQ(Width(test.text, face), font.StringWidth(test.text.c_str()));
	}
}

TEST(TextBeyondLatinTest, ThreadsShapingAndBorrowingAtOnceGetTheSameGlyphs)
{
	// A size no other test uses, so the threads fill the caches together.
	const qb::render::FaceHold hold = qb::render::FindFace("DejaVu Sans", "Book", 12.5f);
	FontFace* face = hold.Get();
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

// The window presents the box a string says it inked: marks stacked above and
// below the line reach past its ascent and descent, and must lie in it too.
TEST(TextBeyondLatinTest, TheInkedBoxHoldsEveryPixelTheStringChanged)
{
	struct Case {
		const char* name;
		std::string text;
	};
	const Case cases[] = {
		{"plain", "Quellbrook, 12:00"},
		// a with four combining tildes above, four dots below
		{"stacked marks", "a\xcc\x83\xcc\x83\xcc\x83\xcc\x83\xcc\xa3\xcc\xa3\xcc\xa3\xcc\xa3"},
		{"Arabic, shaped", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"},
		{"Han from a fallback font", "\xe6\x97\xa5\xe6\x9c\xac"},
	};
	const int32 width = 120;
	const int32 height = 60;
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		Surface surface(width, height);
		Clip all = Everything();
		IntRect inked;
		qb::render::DrawString(surface, all, PlainFace(), test.text.c_str(),
			int32(test.text.size()), 10, 30, MakePaint(kBlack), &inked);
		ASSERT_TRUE(inked.IsValid());
		int32 outside = 0;
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				const bool in = x >= inked.left && x <= inked.right && y >= inked.top
					&& y <= inked.bottom;
				if (!in && surface.PixelAt(x, y) != Pixel(kWhite))
					outside++;
			}
		}
		EXPECT_EQ(0, outside);
	}
	// Nothing drawn, nothing inked.
	Surface surface(width, height);
	Clip all = Everything();
	IntRect inked;
	qb::render::DrawString(surface, all, PlainFace(), "   ", 3, 10, 30, MakePaint(kBlack), &inked);
	EXPECT_FALSE(inked.IsValid());
}
