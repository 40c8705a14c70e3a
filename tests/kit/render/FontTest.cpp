// SPDX-License-Identifier: MIT
// BFont: the global fonts, metrics, widths, family and style lookup.
#include <Font.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

std::string FamilyOf(const BFont& font)
{
	font_family family;
	font.GetFamilyAndStyle(&family, NULL);
	return family;
}

std::string StyleOf(const BFont& font)
{
	font_style style;
	font.GetFamilyAndStyle(NULL, &style);
	return style;
}

}  // namespace

TEST(FontTest, PlainFontMetricsGiveTheListViewItsSixteenPixelRow)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_NEAR(10.21, height.ascent, 0.01);
	EXPECT_NEAR(2.59, height.descent, 0.01);
	EXPECT_EQ(0, height.leading);
	// The list view truncates each figure on its own and adds 4.
	EXPECT_EQ(10, int32(height.ascent + height.leading));
	EXPECT_EQ(2, int32(height.descent));
	EXPECT_EQ(16, int32(height.ascent + height.leading) + int32(height.descent) + 4);
}

TEST(FontTest, GlobalFontsAreDejaVuAtElevenPoints)
{
	struct Case {
		const BFont* font;
		const char* family;
		const char* style;
		uint16 face;
	};
	const Case cases[] = {
		{be_plain_font, "DejaVu Sans", "Book", B_REGULAR_FACE},
		{be_bold_font, "DejaVu Sans", "Bold", B_BOLD_FACE},
		{be_fixed_font, "DejaVu Sans Mono", "Book", B_REGULAR_FACE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.family + std::string(" ") + c.style);
		ASSERT_NE(nullptr, c.font);
		EXPECT_EQ(c.family, FamilyOf(*c.font));
		EXPECT_EQ(c.style, StyleOf(*c.font));
		EXPECT_EQ(11.0f, c.font->Size());
		EXPECT_EQ(c.face, c.font->Face());
	}
	EXPECT_TRUE(BFont() == *be_plain_font);
	EXPECT_GT(be_bold_font->StringWidth("Method"), be_plain_font->StringWidth("Method"));
	// A fixed font: the narrowest and widest letters take the same room.
	EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("MMMM"));
	EXPECT_GT(be_plain_font->StringWidth("MMMM"), be_plain_font->StringWidth("iiii"));
}

TEST(FontTest, StringWidthCountsBytesUpToLengthOrNul)
{
	const BFont& font = *be_plain_font;
	EXPECT_EQ(0, font.StringWidth(NULL));
	EXPECT_EQ(0, font.StringWidth(NULL, 5));
	EXPECT_EQ(0, font.StringWidth(""));
	EXPECT_EQ(0, font.StringWidth("Method", 0));
	EXPECT_EQ(0, font.StringWidth("Method", -4));
	EXPECT_FLOAT_EQ(font.StringWidth("Met"), font.StringWidth("Method", 3));
	EXPECT_FLOAT_EQ(font.StringWidth("ab"), font.StringWidth("ab\0cd", 5));
	EXPECT_FLOAT_EQ(font.StringWidth("Method"), font.StringWidth("Method", 1000));
	// No kerning: widths add up.
	EXPECT_NEAR(font.StringWidth("Method"), font.StringWidth("Met") + font.StringWidth("hod"),
		1e-4);
	// Unrounded: a string's width is not a whole number of pixels in general.
	float width = font.StringWidth("This is some nice text for us to draw - 0");
	EXPECT_GT(width, 150);
	EXPECT_LT(width, 250);
	EXPECT_NE(floorf(width), width);

	const char* strings[] = {"Class", "File", NULL};
	const int32 lengths[] = {5, 2, 3};
	float widths[3];
	font.GetStringWidths(strings, lengths, 3, widths);
	EXPECT_FLOAT_EQ(font.StringWidth("Class"), widths[0]);
	EXPECT_FLOAT_EQ(font.StringWidth("Fi"), widths[1]);
	EXPECT_EQ(0, widths[2]);
}

TEST(FontTest, SizeScalesMetricsAndIsClamped)
{
	BFont font;
	font.SetSize(22);
	EXPECT_EQ(22.0f, font.Size());
	font_height plain;
	font_height large;
	be_plain_font->GetHeight(&plain);
	font.GetHeight(&large);
	EXPECT_NEAR(2 * plain.ascent, large.ascent, 1e-3);
	EXPECT_NEAR(2 * plain.descent, large.descent, 1e-3);
	EXPECT_NEAR(2 * be_plain_font->StringWidth("Sequence"), font.StringWidth("Sequence"), 1e-2);

	struct Case {
		float requested;
		float kept;
	};
	const Case cases[] = {{0, 1}, {-3, 1}, {5000, 1000}, {INFINITY, 1000}, {NAN, 1000}};
	for (const Case& c : cases) {
		font.SetSize(c.requested);
		EXPECT_EQ(c.kept, font.Size()) << "after " << c.requested;
	}
}

TEST(FontTest, FamilyAndStyleAreLookedUpAndUnknownFamiliesRefused)
{
	BFont font;
	EXPECT_EQ(B_OK, font.SetFamilyAndStyle("DejaVu Sans Mono", NULL));
	EXPECT_EQ("DejaVu Sans Mono", FamilyOf(font));
	EXPECT_EQ("Book", StyleOf(font));

	EXPECT_EQ(B_OK, font.SetFamilyAndStyle("dejavu serif", "Bold"));
	EXPECT_EQ("DejaVu Serif", FamilyOf(font));
	EXPECT_EQ("Bold", StyleOf(font));
	EXPECT_EQ(B_BOLD_FACE, font.Face());

	EXPECT_EQ(B_OK, font.SetFamilyAndStyle(NULL, "Book"));
	EXPECT_EQ("DejaVu Serif", FamilyOf(font));
	EXPECT_EQ("Book", StyleOf(font));

	BFont before(font);
	EXPECT_EQ(B_NAME_NOT_FOUND, font.SetFamilyAndStyle("No Such Family Anywhere", "Book"));
	EXPECT_TRUE(font == before);
	EXPECT_FLOAT_EQ(before.StringWidth("Method"), font.StringWidth("Method"));

	// A family of another face really changes the glyphs.
	EXPECT_NE(be_plain_font->StringWidth("Method"), font.StringWidth("Method"));
}

TEST(FontTest, CopiesAreIndependent)
{
	BFont bold(be_bold_font);
	EXPECT_TRUE(bold == *be_bold_font);
	BFont fromNull(static_cast<const BFont*>(NULL));
	EXPECT_TRUE(fromNull == *be_plain_font);

	BFont copy = bold;
	copy.SetSize(15);
	EXPECT_EQ(11.0f, bold.Size());
	EXPECT_TRUE(copy != bold);
	bold = copy;
	EXPECT_TRUE(bold == copy);
	EXPECT_FLOAT_EQ(copy.StringWidth("File"), bold.StringWidth("File"));
}

namespace {

// Points fontconfig at a configuration that lists no fonts, measures the
// global fonts, and tells what it found on standard error: true when the kit
// said once that there is no font and kept the plain font's proportions.
bool MeasuresWithNoFontsAtAll()
{
	const std::string base = ::testing::TempDir() + "qb-no-fonts-" + std::to_string(getpid());
	const std::string configuration = base + ".conf";
	const std::string said = base + ".err";
	FILE* file = fopen(configuration.c_str(), "w");
	fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
	fclose(file);
	setenv("FONTCONFIG_FILE", configuration.c_str(), 1);
	fflush(stderr);
	const int standardError = dup(2);
	const int capture = open(said.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
	dup2(capture, 2);

	font_height plain;
	be_plain_font->GetHeight(&plain);
	BFont large(*be_bold_font);
	large.SetSize(22);
	font_height doubled;
	large.GetHeight(&doubled);
	be_fixed_font->StringWidth("no glyphs");

	fflush(stderr);
	dup2(standardError, 2);
	std::string text;
	char buffer[512];
	ssize_t got;
	lseek(capture, 0, SEEK_SET);
	while ((got = read(capture, buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(got));
	close(capture);
	close(standardError);
	int mentions = 0;
	for (size_t at = text.find("no font"); at != std::string::npos;
		at = text.find("no font", at + 1)) {
		mentions++;
	}
	unlink(configuration.c_str());
	unlink(said.c_str());

	const bool sane = fabsf(plain.ascent - 10.21f) < 0.01f
		&& fabsf(plain.descent - 2.59f) < 0.01f && plain.leading == 0
		&& fabsf(doubled.ascent - 2 * plain.ascent) < 0.01f
		&& fabsf(doubled.descent - 2 * plain.descent) < 0.01f;
	fprintf(stderr, "said %d times: [%s]; ascent %g, descent %g, leading %g; at 22: %g, %g\n",
		mentions, text.c_str(), plain.ascent, plain.descent, plain.leading, doubled.ascent,
		doubled.descent);
	return sane && mentions == 1;
}

}  // namespace

// With a fontconfig configuration that lists no fonts, no text can be drawn:
// the kit says so on standard error, once however many fonts are asked for,
// and measures text with the plain font's proportions, so that rows and
// controls keep their height. In a fresh process, as fontconfig reads its
// configuration once.
TEST(FontDeathTest, WithNoFontsAtAllTheKitSaysSoOnceAndKeepsTheHeights)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(exit(MeasuresWithNoFontsAtAll() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
