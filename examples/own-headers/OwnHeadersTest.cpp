// SPDX-License-Identifier: MIT
// A program whose own View.h and Message.h come first on its include path
// (src/): it includes them by those names, and the kit's headers still reach
// only one another. Its messages are shown in a list view in the headless
// display.
#include "Message.h"
#include "View.h"

#include <Application.h>
#include <FastListView.h>
#include <KitTesting.h>
#include <Window.h>

#include <string>

#include "../Check.h"

namespace {

// One of the program's messages as a row of the list view.
class MessageItem {
public:
	explicit MessageItem(const Message& message) : fText(Describe(message)), fSelected(false) {}

	void DrawItem(BView* owner, BRect bounds, BRect*, int32, bool)
	{
		owner->SetHighColor(fSelected ? make_color(0, 0, 160) : make_color(255, 255, 255));
		owner->FillRect(bounds);
		owner->SetHighColor(fSelected ? make_color(255, 255, 255) : make_color(0, 0, 0));
		owner->DrawString(fText.c_str(), BPoint(bounds.left + 4, bounds.bottom - 4));
	}
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }

private:
	std::string fText;
	bool fSelected;
};

}  // namespace

int main()
{
	BApplication application("application/x-vnd.example-own-headers");
	qb::testing::UseHeadlessDisplay();
	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "Messages", B_TITLED_WINDOW, 0);
	FastListView<MessageItem>* list = new FastListView<MessageItem>(window->Bounds(), "messages",
		10, B_FOLLOW_ALL, B_WILL_DRAW);
	window->AddChild(list);
	window->Show();

	const Message messages[] = {{"disk almost full", true}, {"backup done", false}};
	window->Lock();
	list->DisableForAdd(true);
	for (const Message& message : messages)
		list->AddItem(new MessageItem(message));
	list->DisableForAdd(false);
	list->Select(0);
	window->Unlock();
	CHECK(qb::testing::WaitForIdle(window));

	// The newest message is the top row, selected; the one before it is not.
	CHECK(qb::testing::PixelAt(window, 190, 2) == make_color(0, 0, 160));
	CHECK(qb::testing::PixelAt(window, 190, 20) == make_color(255, 255, 255));

	window->Lock();
	window->Quit();
	return CheckResult("own-headers");
}
