// SPDX-License-Identifier: MIT
// The registry's faces: a bounded number kept, the held ones living on, and
// the characters no installed font draws remembered.
#include "CanvasTesting.h"

#include "interface/FontAccess.h"
#include "render/FontRegistry.h"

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

std::vector<uint32> Drawn(qb::render::FontFace* face, const std::string& text)
{
	Surface surface(200, 30);
	Clip all = Everything();
	qb::render::DrawString(surface, all, face, text.c_str(), int32(text.size()), 2, 20,
		MakePaint(kBlack));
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
