// SPDX-License-Identifier: MIT
// The registry's faces: a bounded number kept, the held ones living on, each
// face's glyphs within a budget, and the characters no installed font draws
// remembered.
#include "CanvasTesting.h"

#include "interface/FontAccess.h"
#include "render/FontRegistry.h"
#include "support/Utf8.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace canvas_testing;
using qb::render::FaceHold;
using qb::render::FindFace;
using qb::render::TheRegistry;

namespace {

size_t LiveFaces()
{
	qb::render::Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	return registry.liveFaces;
}

uint64 FallbackLookups()
{
	qb::render::Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	return registry.fallbackLookups;
}

// Whether the registry has found that no installed font draws codePoint.
bool KnownUndrawable(uint32 codePoint)
{
	qb::render::Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	return codePoint < registry.uncovered.size() && registry.uncovered[codePoint];
}

// Count CJK ideographs from U+4E00 + first on, which an installed fallback
// font draws; at the sizes below, each inks a few thousand pixels.
std::string Ideographs(uint32 first, uint32 count)
{
	std::string text;
	for (uint32 codePoint = 0x4e00 + first; codePoint < 0x4e00 + first + count; codePoint++) {
		char bytes[4];
		text.append(bytes, qb::support::EncodeUtf8(codePoint, bytes));
	}
	return text;
}

// Tall enough for the ideographs at the sizes below.
const int32 kTall = 120;

// Drawn into a surface tall enough for the text, on a baseline 10 pixels up from its foot.
std::vector<uint32> Drawn(qb::render::FontFace* face, const std::string& text, int32 height = 30)
{
	Surface surface(200, height);
	Clip all = Everything();
	qb::render::DrawString(surface, all, face, text.c_str(), int32(text.size()), 2,
		float(height - 10), MakePaint(kBlack));
	return PixelsOf(surface);
}

}  // namespace

TEST(FaceCacheTest, ZoomingThroughTwentyThousandSizesKeepsABoundedNumberOfFaces)
{
	ASSERT_NE(nullptr, qb::FaceOf(*be_plain_font));
	const size_t before = LiveFaces();
	BFont font;
	size_t most = 0;
	for (int i = 0; i < 20000; i++) {
		font.SetSize(10.0f + i * 0.01f);
		font_height height;
		font.GetHeight(&height);
		if (i % 50 == 0)
			most = std::max(most, LiveFaces());
	}
	// At most the kept ones, those held before, and the font's own.
	EXPECT_LE(most, before + qb::render::kRecentFaces + 1);
	EXPECT_GT(most, before);
}

TEST(FaceCacheTest, AHeldFaceOutlivesItsPlaceInTheRegistry)
{
	const std::string text = "Held \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe6\x97\xa5";
	FaceHold held = FindFace("DejaVu Sans", "Book", 17.25f);
	ASSERT_NE(nullptr, held.Get());
	const std::vector<uint32> first = Drawn(held.Get(), text);
	// A font keeps its face the same way.
	BFont font;
	font.SetSize(17.75f);
	qb::render::FontFace* fontFace = qb::FaceOf(font);
	const std::vector<uint32> fontFirst = Drawn(fontFace, text);
	for (size_t i = 0; i < 2 * qb::render::kRecentFaces; i++)
		FindFace("DejaVu Sans", "Book", 30.0f + i);

	EXPECT_EQ(first, Drawn(held.Get(), text));
	EXPECT_EQ(fontFace, qb::FaceOf(font));
	EXPECT_EQ(fontFirst, Drawn(fontFace, text));
	// Asked for again, the size is made anew and draws the same.
	FaceHold again = FindFace("DejaVu Sans", "Book", 17.25f);
	EXPECT_NE(held.Get(), again.Get());
	EXPECT_EQ(first, Drawn(again.Get(), text));
}

TEST(FaceCacheTest, ThreadsZoomingAtOnceDrawWithTheFacesTheyHold)
{
	// Each thread zooms its own font through sizes the others also ask for,
	// so faces are made, shared, let go of and destroyed under the drawing.
	const std::string text = "Zoom \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12";
	const int kThreads = 4;
	const int kSizes = 3 * int(qb::render::kRecentFaces);
	std::vector<int> mismatches(kThreads, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			BFont font;
			for (int i = 0; i < kSizes; i++) {
				const float size = 40.0f + float((i + 7 * t) % kSizes) / 4;
				font.SetSize(size);
				BFont copy(font);
				const std::vector<uint32> drawn = Drawn(qb::FaceOf(copy), text);
				// The registry's face for the size now, maybe another one.
				FaceHold now = FindFace("DejaVu Sans", "Book", size);
				if (drawn != Drawn(now.Get(), text))
					mismatches[t]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < kThreads; t++)
		EXPECT_EQ(0, mismatches[t]) << "thread " << t;
}

TEST(FaceCacheTest, MeasuringTextRendersNoGlyphs)
{
	// At this size a thousand ideographs' pixels would take well past the budget.
	FaceHold face = FindFace("DejaVu Sans", "Book", 101.5f);
	ASSERT_NE(nullptr, face.Get());
	const std::string text = Ideographs(0, 1000);
	const float width = qb::render::StringWidth(face.Get(), text.c_str(), int32(text.size()));
	EXPECT_GT(width, 1000 * 50);
	// Their measures are kept, and take a few dozen bytes each.
	EXPECT_GE(face.Get()->CachedBytes(), 1000 * sizeof(qb::render::Glyph));
	EXPECT_LT(face.Get()->CachedBytes(), 1000 * 256);
	int32 offsets[] = {3, 3 * 500, int32(text.size())};
	float widths[3];
	qb::render::PrefixWidths(face.Get(), text.c_str(), int32(text.size()), offsets, 3, widths);
	EXPECT_EQ(width, widths[2]);
	EXPECT_LT(face.Get()->CachedBytes(), 1000 * 256);
}

TEST(FaceCacheTest, DrawingAFaceThroughEveryGlyphKeepsItsCacheWithinTheBudget)
{
	FaceHold face = FindFace("DejaVu Sans", "Book", 102.5f);
	ASSERT_NE(nullptr, face.Get());
	// A glyph at a time, each one inside the surface, so each is rendered.
	const std::string first = Ideographs(0, 1);
	const std::vector<uint32> firstDrawn = Drawn(face.Get(), first, kTall);
	ASSERT_NE(firstDrawn, Drawn(face.Get(), " ", kTall));
	size_t most = 0;
	bool letGo = false;
	for (uint32 i = 1; i < 1000; i++) {
		const size_t before = face.Get()->CachedBytes();
		Drawn(face.Get(), Ideographs(i, 1), kTall);
		most = std::max(most, face.Get()->CachedBytes());
		letGo |= face.Get()->CachedBytes() < before;
	}
	EXPECT_LE(most, qb::render::kFaceCacheBytes);
	EXPECT_TRUE(letGo);
	// The first glyph, let go with the rest, is rendered again the same.
	EXPECT_EQ(firstDrawn, Drawn(face.Get(), first, kTall));
}

TEST(FaceCacheTest, ThreadsDrawingOneFaceThroughMoreThanItsBudgetDrawAlike)
{
	FaceHold face = FindFace("DejaVu Sans", "Book", 103.5f);
	ASSERT_NE(nullptr, face.Get());
	const int kThreads = 4;
	const uint32 kGlyphs = 400;
	// Drawn before, one thread alone; the cache lets them go on the way.
	std::vector<std::vector<uint32>> expected;
	for (uint32 i = 0; i < kGlyphs; i++)
		expected.push_back(Drawn(face.Get(), Ideographs(i, 2), kTall));
	std::vector<int> mismatches(kThreads, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			for (uint32 n = 0; n < kGlyphs; n++) {
				const uint32 i = (n * 7 + uint32(t) * 101) % kGlyphs;
				if (Drawn(face.Get(), Ideographs(i, 2), kTall) != expected[i])
					mismatches[t]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < kThreads; t++)
		EXPECT_EQ(0, mismatches[t]) << "thread " << t;
	EXPECT_LE(face.Get()->CachedBytes(), qb::render::kFaceCacheBytes);
}

TEST(FaceCacheTest, AScriptNoFontDrawsIsLookedForOnce)
{
	struct Case {
		const char* name;
		uint32 first;
		std::string text;
	};
	// Shaped scripts; where no installed font has them, the first draw finds
	// that out and the later ones do not ask again.
	const Case cases[] = {
		{"Thai", 0x0e2a, "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5"},
		{"Khmer", 0x179f, "\xe1\x9e\x9f\xe1\x9e\xbd\xe1\x9e\x9f\xe1\x9f\x92\xe1\x9e\x8a\xe1\x9e\xb8"},
		{"Syriac", 0x072b, "\xdc\xab\xdc\xa0\xdc\xa1\xdc\x90"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		qb::render::FontFace* face = qb::FaceOf(*be_plain_font);
		ASSERT_NE(nullptr, face);
		const std::string line = "line 1: " + test.text + " " + test.text;
		const std::vector<uint32> first = Drawn(face, line);
		const uint64 lookups = FallbackLookups();
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(first, Drawn(face, line));
			qb::render::StringWidth(face, line.c_str(), int32(line.size()));
		}
		EXPECT_EQ(lookups, FallbackLookups());
		// Another face asks no more: no font has the characters at any size.
		if (!KnownUndrawable(test.first))
			continue;
		FaceHold other = FindFace("DejaVu Sans", "Bold", 23.0f);
		Drawn(other.Get(), line);
		EXPECT_EQ(lookups, FallbackLookups());
	}
}
