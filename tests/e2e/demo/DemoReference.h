// SPDX-License-Identifier: MIT
// What the demonstration should show, worked out with the kit in this process:
// where its controls and its list sit (the documented layout with the kit's
// preferred sizes) and how its list looks in a given state, painted from
// scratch in a headless window. Free of kit headers, so Xlib code can use it.
#ifndef QB_DEMO_REFERENCE_H
#define QB_DEMO_REFERENCE_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace qb {
namespace e2e {

// Pixels as 0xRRGGBB, row-major.
struct Image {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;

	uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
	bool operator==(const Image& other) const
	{
		return width == other.width && height == other.height && pixels == other.pixels;
	}
	// The part from top to bottom (exclusive), full width.
	Image Rows(int top, int bottom) const;
	// Where two images differ: a count and the first place, for failure messages.
	std::string Difference(const Image& other) const;
};

// A rectangle in window coordinates, edges included.
struct Box {
	int left = 0;
	int top = 0;
	int right = 0;
	int bottom = 0;

	int Width() const { return right - left + 1; }
	int Height() const { return bottom - top + 1; }
	int CenterX() const { return (left + right) / 2; }
	int CenterY() const { return (top + bottom) / 2; }
};

struct DemoLayout {
	int windowWidth = 0;
	int windowHeight = 0;
	Box addButton;
	Box scrollButton;
	Box timerBox;
	Box list;
	Box verticalBar;
	Box horizontalBar;
};

// A headless list of the demonstration's kind and place, fed the same
// entries as the program, so that its items carry the same numbers.
class DemoReference {
public:
	// Needs the process's application object to exist.
	DemoReference();
	~DemoReference();

	const DemoLayout& Layout() const;
	// The row height, read off the painted rows.
	int RowHeight();

	void AddBatch(int count);
	void Select(int offset);
	// Through the scroll bars, which keep the position within their range.
	void ScrollTo(float x, float y);

	// The list's area, repainted from scratch.
	Image ListPixels();

private:
	DemoReference(const DemoReference&) = delete;
	DemoReference& operator=(const DemoReference&) = delete;

	struct Parts;
	std::unique_ptr<Parts> fParts;
};

// The application object of this process, which the reference's window needs.
void CreateApplication();
void DeleteApplication();

}  // namespace e2e
}  // namespace qb

#endif
