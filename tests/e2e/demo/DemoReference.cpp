// SPDX-License-Identifier: MIT
#include "DemoReference.h"

#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <View.h>
#include <Window.h>

#include <KitTesting.h>

#include "FastListView.h"
#include "TestListItem.h"
#include "TestSupport.h"

#include <stdio.h>

using qbtest::ScopedLock;

// The list view lets a class of this name read its row height.
class FastListViewInspector {
public:
	template <class T>
	static int32 RowHeight(const FastListView<T>& view) { return view.m_thTotal; }
};

namespace qb {
namespace e2e {

namespace {

typedef FastListView<TestListItem> ItemList;

// The demonstration's frame, layout, colours and flags.
const BRect kWindowFrame(50, 50, 500, 200);
const rgb_color kTopViewColor = {255, 128, 128, 255};
// Also used as the left edge of the first button, so the row of controls starts at (10, 10).
const float kControlTop = 10;
const float kControlGap = 20;
const uint32 kControlResizing = B_FOLLOW_LEFT | B_FOLLOW_TOP;
const uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

// Casting drops any fraction. Both kinds of rectangle count their right and bottom edges as
// inside, so a BRect from 10 to 84 becomes a Box whose Width() is 75.
Box BoxOf(BRect rect)
{
	Box box;
	box.left = int(rect.left);
	box.top = int(rect.top);
	box.right = int(rect.right);
	box.bottom = int(rect.bottom);
	return box;
}

// Its preferred size, with its left-top where the layout puts it.
template <class Control>
Control* PlaceControl(BView* parent, float left, const char* name, const char* label,
	uint32 what)
{
	// The rectangle has no valid right or bottom yet; ResizeToPreferred() sets them and leaves the
	// left-top corner alone.
	Control* control = new Control(BRect(left, kControlTop, 0, 0), name, label,
		new BMessage(what), kControlResizing, kControlFlags);
	control->ResizeToPreferred();
	parent->AddChild(control);
	return control;
}

// A view's area in its window's coordinates.
BRect WindowRectOf(const BView* view)
{
	// Going through screen coordinates takes in every parent's offset and the view's own
	// scrolling, so the view must already be attached to a window.
	BRect rect = view->ConvertToScreen(view->Bounds());
	BRect frame = view->Window()->Frame();
	rect.OffsetBy(-frame.left, -frame.top);
	return rect;
}

}  // namespace

Image Image::Rows(int top, int bottom) const
{
	Image part;
	part.width = width;
	part.height = bottom - top;
	// Nothing is checked: the caller keeps 0 <= top <= bottom <= height. With a width of 4,
	// Rows(1, 3) copies pixels 4 to 11.
	part.pixels.assign(pixels.begin() + size_t(top) * width, pixels.begin() + size_t(bottom) * width);
	return part;
}

std::string Image::Difference(const Image& other) const
{
	char text[160];
	// Unequal sizes return here, because the loop below uses one index for both pixel arrays.
	if (width != other.width || height != other.height) {
		snprintf(text, sizeof(text), "sizes differ: %dx%d and %dx%d", width, height, other.width,
			other.height);
		return text;
	}
	size_t count = 0;
	// The size stands for "none found yet", as no index reaches it.
	size_t first = pixels.size();
	for (size_t i = 0; i < pixels.size(); i++) {
		if (pixels[i] != other.pixels[i]) {
			count++;
			if (first == pixels.size())
				first = i;
		}
	}
	if (count == 0)
		return "no difference";
	// The index turns back into a place by the row-major order: at width 440, index 885 is (5, 2).
	snprintf(text, sizeof(text), "%zu pixels differ, the first at (%zu, %zu): %06x and %06x",
		count, first % width, first / width, (unsigned)pixels[first],
		(unsigned)other.pixels[first]);
	return text;
}

void CreateApplication()
{
	if (be_app == NULL)
		new BApplication("application/x-vnd.Harrowmont-Quellbrook-e2e");
	qb::testing::UseHeadlessDisplay();
}

void DeleteApplication()
{
	delete be_app;
}

// The window owns the views, so these pointers are good only until it quits.
struct DemoReference::Parts {
	BWindow* window = NULL;
	ItemList* list = NULL;
	BScrollView* scroller = NULL;
	DemoLayout layout;
	BRect listRect;
};

DemoReference::DemoReference()
	: fParts(new Parts)
{
	BWindow* window = new BWindow(kWindowFrame, "reference", B_DOCUMENT_WINDOW,
		B_ASYNCHRONOUS_CONTROLS, 0);
	BRect bounds = window->Bounds();
	BView* top = new BView(bounds, "top", B_FOLLOW_ALL_SIDES, 0);
	top->SetViewColor(kTopViewColor);
	window->AddChild(top);

	// The window's bounds are (0, 0, 450, 150), which leaves the list (10, 50, 410, 110).
	BRect listFrame = bounds;
	listFrame.left += 10;
	listFrame.top += 50;
	listFrame.right -= 40;
	listFrame.bottom -= 40;
	ItemList* list = new ItemList(listFrame, "a FastListView", 35, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	BScrollView* scroller = new BScrollView("scroll_view", list, B_FOLLOW_ALL_SIDES, 0, true,
		true, B_FANCY_BORDER);
	top->AddChild(scroller);
	scroller->SetViewColor(0, 0, 255, 255);

	BButton* add = PlaceControl<BButton>(top, kControlTop, "101", "Add an entry", 'adde');
	// Frame().right is the button's last column, so a right edge of 84 puts the next control at
	// 104, with 19 columns between them.
	BButton* scroll = PlaceControl<BButton>(top, add->Frame().right + kControlGap, "102",
		"ScrollToSelection", 'scts');
	BCheckBox* timer = PlaceControl<BCheckBox>(top, scroll->Frame().right + kControlGap,
		"timer", "timer", 'timr');

	window->Show();
	// From Show() on the window's own thread runs, so the views are measured under its lock.
	ScopedLock lock(window);
	DemoLayout& layout = fParts->layout;
	layout.windowWidth = bounds.IntegerWidth() + 1;
	layout.windowHeight = bounds.IntegerHeight() + 1;
	// The top view fills the window from its origin, so its children's frames are already window
	// coordinates. The list and the bars sit inside the scroll view and need WindowRectOf().
	layout.addButton = BoxOf(add->Frame());
	layout.scrollButton = BoxOf(scroll->Frame());
	layout.timerBox = BoxOf(timer->Frame());
	fParts->listRect = WindowRectOf(list);
	layout.list = BoxOf(fParts->listRect);
	layout.verticalBar = BoxOf(WindowRectOf(scroller->ScrollBar(B_VERTICAL)));
	layout.horizontalBar = BoxOf(WindowRectOf(scroller->ScrollBar(B_HORIZONTAL)));

	fParts->window = window;
	fParts->list = list;
	fParts->scroller = scroller;
}

DemoReference::~DemoReference()
{
	// Quit() needs the lock and destroys the window with its views, so there is nothing left to
	// unlock.
	if (fParts->window->Lock())
		fParts->window->Quit();
}

const DemoLayout& DemoReference::Layout() const
{
	return fParts->layout;
}

int DemoReference::RowHeight()
{
	// Taken from the list's m_thTotal, not measured in a picture.
	return FastListViewInspector::RowHeight(*fParts->list);
}

void DemoReference::AddBatch(int count)
{
	ScopedLock lock(fParts->window);
	fParts->list->DisableForAdd(true);
	for (int i = 0; i < count; i++)
		fParts->list->AddItem(new TestListItem);
	fParts->list->DisableForAdd(false);
}

void DemoReference::Select(int offset)
{
	ScopedLock lock(fParts->window);
	fParts->list->Select(offset);
}

void DemoReference::ScrollTo(float x, float y)
{
	ScopedLock lock(fParts->window);
	fParts->scroller->ScrollBar(B_HORIZONTAL)->SetValue(x);
	fParts->scroller->ScrollBar(B_VERTICAL)->SetValue(y);
}

Image DemoReference::ListPixels()
{
	{
		// The lock ends with this block, before the wait: the window's thread needs it to draw.
		ScopedLock lock(fParts->window);
		fParts->list->Invalidate();
	}
	qb::testing::WaitForIdle(fParts->window);
	qb::testing::Snapshot snapshot = qb::testing::Capture(fParts->window, fParts->listRect);
	Image image;
	image.width = snapshot.width;
	image.height = snapshot.height;
	image.pixels.reserve(snapshot.pixels.size());
	// Dropping the top byte leaves 0xRRGGBB, so 0xffc0c0c0 becomes 0xc0c0c0 and compares equal to
	// a screen pixel masked the same way.
	for (uint32 pixel : snapshot.pixels)
		image.pixels.push_back(pixel & 0xffffff);
	return image;
}

}  // namespace e2e
}  // namespace qb
