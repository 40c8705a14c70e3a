// SPDX-License-Identifier: MIT
// Text on the canvas: placement at the baseline, antialiased blending, clipping, widths,
// bad input and several threads drawing at once.
#include "CanvasTesting.h"

#include "interface/FontAccess.h"
#include "render/Pixel.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <thread>

using namespace canvas_testing;
using qb::render::DrawString;
using qb::render::FontFace;

namespace {

FontFace* PlainFace()
{
	return qb::FaceOf(*be_plain_font);
}

// Takes the length from strlen, so text ends at its first zero byte. Tests that need a null
// pointer or a length of their own call DrawString directly. Returns the advance.
float Draw(Surface& surface, const pixman_region32_t& clip, const char* text, float x, float y,
	const Paint& paint, FontFace* face = PlainFace())
{
	return DrawString(surface, clip, face, text, int32(strlen(text)), x, y, paint);
}

// True when pixel lies on the straight way from one colour to another, allowing rounding.
bool Between(uint32 from, uint32 to, uint32 pixel)
{
	// Works out for each of the three low bytes how far along the way the pixel is, and demands
	// the same fraction of all within 0.02. From 200 to 0 a value of 100 gives (100 - 200) / (0 -
	// 200) = 0.5, so a channel going from 0 to 200 must then be near 100. The negative start means
	// no fraction has been found yet.
	double position = -1;
	for (int shift = 0; shift < 24; shift += 8) {
		double a = (from >> shift) & 0xff;
		double b = (to >> shift) & 0xff;
		double p = (pixel >> shift) & 0xff;
		// A channel that is the same at both ends has no fraction, and dividing by the difference
		// would be dividing by zero. It only has to stay within 1 of that value.
		if (fabs(b - a) < 1) {
			if (fabs(p - a) > 1)
				return false;
			continue;
		}
		double t = (p - a) / (b - a);
		if (t < -0.01 || t > 1.01)
			return false;
		if (position >= 0 && fabs(position - t) > 0.02)
			return false;
		position = t;
	}
	return true;
}

}  // namespace

TEST(TextTest, GlyphsSitOnTheBaselineFromThePen)
{
	ASSERT_NE(nullptr, PlainFace());
	Surface surface(80, 20);
	Clip all = Everything();
	float advance = Draw(surface, all, "Method", 10, 13, MakePaint(kBlack));
	std::vector<std::pair<int32, int32>> ink = ChangedPixels(surface, Pixel(kWhite));
	ASSERT_FALSE(ink.empty());

	// The extremes start on the wrong sides, so the first inked pixel replaces all four.
	int32 left = 80, right = -1, top = 20, bottom = -1;
	for (const auto& p : ink) {
		left = std::min(left, p.first);
		right = std::max(right, p.first);
		top = std::min(top, p.second);
		bottom = std::max(bottom, p.second);
	}
	// No descenders in "Method": the ink ends on the row above the baseline,
	// and rises about the ascent; it starts at the pen and ends by its advance.
	EXPECT_EQ(12, bottom);
	// Rows count downwards, so the top must lie in rows 2 to 6, which is 7 to 11 above the
	// baseline at 13.
	EXPECT_GE(top, 13 - 11);
	EXPECT_LE(top, 13 - 7);
	EXPECT_GE(left, 10);
	EXPECT_LE(left, 12);
	EXPECT_LE(right, 10 + int32(ceilf(advance)));
	// The last letter may leave a little empty space before the end of its advance, hence the
	// allowance of 2 columns.
	EXPECT_GE(right, 10 + int32(advance) - 2);

	// A descender reaches below the baseline, within the font's descent.
	Surface low(40, 20);
	Draw(low, all, "gy", 2, 13, MakePaint(kBlack));
	int32 lowest = -1;
	for (const auto& p : ChangedPixels(low, Pixel(kWhite)))
		lowest = std::max(lowest, p.second);
	// Row 13 is the first one below the ink of "Method", so reaching it proves a descender, and
	// row 15 is the lowest allowed.
	EXPECT_GE(lowest, 13);
	EXPECT_LE(lowest, 13 + 2);
}

TEST(TextTest, CopyModeBlendsCoverageFromLowToHighColour)
{
	// Green is 40 in both text colours but 200 in the background. Any share of the background in a
	// glyph's edge would therefore push green off 40 and fail the check below.
	const rgb_color high = {0, 40, 200, 255};
	const rgb_color low = {200, 40, 0, 255};
	const rgb_color background = {10, 200, 10, 255};
	Surface surface(120, 20);
	Flood(surface, Pixel(background));
	Clip all = Everything();
	Draw(surface, all, "ThreadID Sequence", 2, 14, MakePaint(high, low, B_OP_COPY));

	int32 full = 0;
	int32 partial = 0;
	for (const auto& p : ChangedPixels(surface, Pixel(background))) {
		uint32 pixel = surface.PixelAt(p.first, p.second);
		ASSERT_TRUE(Between(Pixel(low), Pixel(high), pixel))
			<< std::hex << pixel << " at " << std::dec << p.first << "," << p.second;
		// Only full coverage gives exactly the high colour. Everything else that changed is an
		// edge pixel mixed with the low colour.
		if (pixel == Pixel(high))
			full++;
		else
			partial++;
	}
	EXPECT_GT(full, 0);
	EXPECT_GT(partial, 0) << "glyph edges are antialiased";
}

TEST(TextTest, OverModeBlendsWithThePixelsBeneath)
{
	// The two halves differ in red and blue, so an edge blended with the wrong half's colour is
	// caught. The red low colour in the paint must not show: on yellow it would lower green faster
	// than red, and on cyan it would add red.
	const rgb_color high = {0, 0, 0, 255};
	const rgb_color left = {255, 255, 0, 255};
	const rgb_color right = {0, 255, 255, 255};
	Surface surface(120, 20);
	Clip all = Everything();
	qb::render::FillRect(surface, all, IntRect{0, 0, 59, 19}, MakePaint(left));
	qb::render::FillRect(surface, all, IntRect{60, 0, 119, 19}, MakePaint(right));
	Draw(surface, all, "Sequence Sequence", 2, 14, MakePaint(high, kRed, B_OP_OVER));

	int32 partial = 0;
	bool inkOnBothSides[2] = {false, false};
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 120; x++) {
			// Column 60 is the first of the right half, matching the two filled rectangles.
			uint32 beneath = Pixel(x < 60 ? left : right);
			uint32 pixel = surface.PixelAt(x, y);
			if (pixel == beneath)
				continue;
			ASSERT_TRUE(Between(beneath, Pixel(high), pixel))
				<< std::hex << pixel << " at " << std::dec << x << "," << y;
			// The comparison serves as the index: 0 for the left half, 1 for the right. Both must
			// be reached, or one background would go untested.
			inkOnBothSides[x >= 60] = true;
			if (pixel != Pixel(high))
				partial++;
		}
	}
	EXPECT_TRUE(inkOnBothSides[0] && inkOnBothSides[1]);
	EXPECT_GT(partial, 0);
}

TEST(TextTest, OverModeIsExactlyTheBlendOfEachPixelBeneathByTheGlyphsCoverage)
{
	const rgb_color high = {20, 40, 200, 255};
	const rgb_color low = {250, 240, 230, 255};
	const rgb_color other = {0, 255, 255, 255};
	const char* text = "Sequence Sequence";
	Clip all = Everything();
	// The coverage, as the grey of white text copied onto black.
	Surface coverage(120, 20);
	// With white on black every colour channel equals the coverage, so the low byte read below is
	// the amount from 0 to 255.
	qb::render::FillRect(coverage, all, IntRect{0, 0, 119, 19}, MakePaint(kBlack));
	Draw(coverage, all, text, 2, 14, MakePaint(kWhite, kBlack, B_OP_COPY));
	// Text over its own low colour on the left and over another on the right.
	Surface surface(120, 20);
	qb::render::FillRect(surface, all, IntRect{0, 0, 59, 19}, MakePaint(low));
	qb::render::FillRect(surface, all, IntRect{60, 0, 119, 19}, MakePaint(other));
	// Same text, pen and face as the coverage surface, which is what lets the two be compared
	// pixel by pixel.
	Draw(surface, all, text, 2, 14, MakePaint(high, low, B_OP_OVER));

	int32 partial = 0;
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 120; x++) {
			const uint32 amount = coverage.PixelAt(x, y) & 0xff;
			// On the right the expected mix starts from the other colour although the paint's low
			// colour is different. The comparison has no tolerance, and it includes pixels with
			// amount 0, which must still hold their background.
			const uint32 expected = qb::render::Lerp(Pixel(x < 60 ? low : other), Pixel(high),
				amount);
			ASSERT_EQ(expected, surface.PixelAt(x, y)) << std::hex << x << "," << y;
			if (amount > 0 && amount < 255)
				partial++;
		}
	}
	EXPECT_GT(partial, 0);
}

TEST(TextTest, AdvanceEqualsStringWidth)
{
	// Covers a long line, characters outside ASCII, bytes that are not valid UTF-8, and a lone
	// space, which must advance the pen although it leaves no ink.
	const char* texts[] = {"Method", "This is some nice text for us to draw - 18446744073709551615",
		"Gr\u00fc\u00dfe \u2713", "bad \xff\xfe\xc3 bytes", " "};
	Clip all = Everything();
	for (const char* text : texts) {
		SCOPED_TRACE(text);
		Surface surface(400, 20);
		// The pen starts at a fraction of a pixel, which must not leak into the advance. The drawn
		// advance and both ways of measuring are compared for exact equality.
		float advance = Draw(surface, all, text, 3.25f, 13, MakePaint(kBlack));
		EXPECT_GT(advance, 0);
		EXPECT_EQ(qb::render::StringWidth(PlainFace(), text, int32(strlen(text))), advance);
		EXPECT_EQ(be_plain_font->StringWidth(text), advance);
	}
}

TEST(TextTest, TextIsClippedAndUnchangedInsideTheClip)
{
	Clip all = Everything();
	// Edges are inclusive. Columns 21 to 34 belong to neither rectangle, and the second has only
	// rows 8 to 11, so clipping to the bounding box alone would leave ink where white is expected.
	Clip clip{IntRect{0, 0, 20, 19}, IntRect{35, 8, 60, 11}};
	Surface whole(80, 20);
	Draw(whole, all, "Method Class", 1, 14, MakePaint(kBlack));
	Surface clipped(80, 20);
	Draw(clipped, clip, "Method Class", 1, 14, MakePaint(kBlack));
	// If no ink fell inside the clip, the loop below would pass without having compared any glyph.
	ASSERT_FALSE(ChangedPixels(clipped, Pixel(kWhite)).empty());
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 80; x++) {
			// Inside the clip the pixel must equal the unclipped drawing, edges included. Outside
			// it must still be white.
			uint32 expected = clip.Contains(x, y) ? whole.PixelAt(x, y) : Pixel(kWhite);
			ASSERT_EQ(expected, clipped.PixelAt(x, y)) << x << "," << y;
		}
	}
}

TEST(TextTest, AStringFarWiderThanTheSurfaceDrawsWhatShowsAndMeasuresWhole)
{
	// At 1000 points 5,400,000 'M's run past 2^32 pixels.
	BFont font;
	// For the advance to pass 4294967296, each 'M' must be wider than 4294967296 / 5400000, about
	// 795 pixels. Three of them then reach past 2385, beyond the surface's 1800 columns.
	font.SetSize(1000);
	FontFace* face = qb::FaceOf(font);
	ASSERT_NE(nullptr, face);
	const std::string huge(5400000, 'M');
	struct Case {
		const char* name;
		float x;
		// How many of the first 'M's show, or 0 where they are far to the left.
		int shown;
	};
	// In the second case the string starts some 134 million pixels to the left, but being over
	// four billion wide it still runs across the whole surface.
	const Case cases[] = {
		{"from the left edge", 0, 3},
		{"from far to the left", -134217000.0f, 0},
	};
	Clip all = Everything();
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		Surface surface(1800, 1000);
		const float advance = Draw(surface, all, huge.c_str(), test.x, 900, MakePaint(kBlack),
			face);
		// The advance counts the whole string, although only a few of its letters touch the
		// surface.
		EXPECT_EQ(qb::render::StringWidth(face, huge.c_str(), int32(huge.size())), advance);
		EXPECT_GT(advance, 4294967296.0f);
		EXPECT_FALSE(ChangedPixels(surface, Pixel(kWhite)).empty());
		// Letters after the first three lie off the right edge, so drawing just those three must
		// give identical pixels. The far case only has to show some ink.
		if (test.shown > 0) {
			Surface expected(1800, 1000);
			Draw(expected, all, huge.substr(0, test.shown).c_str(), test.x, 900,
				MakePaint(kBlack), face);
			EXPECT_TRUE(SamePixels(expected, surface));
		}
	}
}

TEST(TextTest, BadInputDrawsNothing)
{
	Clip all = Everything();
	Clip empty;
	Surface surface(40, 20);
	Paint paint = MakePaint(kBlack);
	// A null text, a length of zero or less and a null face each give an advance of 0.
	EXPECT_EQ(0, DrawString(surface, all, PlainFace(), NULL, 5, 2, 13, paint));
	EXPECT_EQ(0, DrawString(surface, all, PlainFace(), "File", 0, 2, 13, paint));
	EXPECT_EQ(0, DrawString(surface, all, PlainFace(), "File", -1, 2, 13, paint));
	EXPECT_EQ(0, DrawString(surface, all, NULL, "File", 4, 2, 13, paint));
	EXPECT_EQ(0, qb::render::StringWidth(NULL, "File", 4));
	// From here the returned advance is not looked at. An empty clip and pens that are not a
	// number, infinite or far off the surface must simply leave all pixels white.
	Draw(surface, empty, "File", 2, 13, paint);
	Draw(surface, all, "File", NAN, 13, paint);
	Draw(surface, all, "File", 2, NAN, paint);
	Draw(surface, all, "File", 1e30f, 13, paint);
	Draw(surface, all, "File", -INFINITY, 13, paint);
	Draw(surface, all, "File", 2, 1e9f, paint);
	Draw(surface, all, "File", -1e9f, -1e9f, paint);
	EXPECT_TRUE(ChangedPixels(surface, Pixel(kWhite)).empty());

	// Any bytes at all are safe to draw.
	std::string noise;
	// Starts at 1 because a zero byte would end the string for strlen. It is drawn after the white
	// check, since this text may leave ink.
	for (int i = 1; i < 256; i++)
		noise += char(i);
	Draw(surface, all, noise.c_str(), 0, 13, paint);
}

TEST(TextTest, ThreadsDrawingAtOnceGetTheSameGlyphs)
{
	// A size no other test uses, so the threads fill the glyph cache together.
	const qb::render::FaceHold hold = qb::render::FindFace("DejaVu Sans", "Book", 13.5f);
	FontFace* face = hold.Get();
	ASSERT_NE(nullptr, face);
	// Asking again for the same family, style and size while the hold is alive must give the same
	// face, not a second one.
	EXPECT_EQ(face, qb::render::FindFace("DejaVu Sans", "Book", 13.5f).Get());
	const std::string text = "The quick brown fox jumps over the lazy dog 0123456789 \xc3\xa9\xe2\x82\xac";

	// Each thread gets its own surface, so the face and what lies behind it are the only things
	// they share while drawing.
	const int kThreads = 6;
	std::vector<std::unique_ptr<Surface>> surfaces;
	for (int i = 0; i < kThreads; i++)
		surfaces.emplace_back(new Surface(500, 24));
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++) {
		// The index is captured by value. By reference, a thread could read it after the loop had
		// moved on and draw on another thread's surface.
		threads.emplace_back([&, i] {
			Clip all = Everything();
			for (int round = 0; round < 20; round++)
				Draw(*surfaces[i], all, text.c_str(), 1, 17, MakePaint(kBlack), face);
		});
	}
	for (std::thread& thread : threads)
		thread.join();

	// A font's face is looked up on first use, here by every thread at once.
	BFont font;
	font.SetSize(14.5f);
	// Sized before the threads start, so each writes its own element and the vector never
	// reallocates under them.
	std::vector<float> widths(kThreads);
	// Only joined threads may be dropped here, because destroying a std::thread that is still
	// joinable ends the program.
	threads.clear();
	for (int i = 0; i < kThreads; i++)
		threads.emplace_back([&, i] { widths[i] = font.StringWidth(text.c_str()); });
	for (std::thread& thread : threads)
		thread.join();
	for (int i = 0; i < kThreads; i++)
		EXPECT_EQ(qb::render::StringWidth(qb::FaceOf(font), text.c_str(), int32(text.size())),
			widths[i]);

	// Drawn by one thread with the same 20 rounds, so that if edges darken when drawn over
	// themselves, they do so equally here.
	Surface reference(500, 24);
	Clip all = Everything();
	for (int round = 0; round < 20; round++)
		Draw(reference, all, text.c_str(), 1, 17, MakePaint(kBlack), face);
	for (int i = 0; i < kThreads; i++)
		EXPECT_TRUE(SamePixels(reference, *surfaces[i])) << "thread " << i;
}
