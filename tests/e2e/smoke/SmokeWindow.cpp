// SPDX-License-Identifier: MIT
// A small program on the kit for the display smoke test: one window with
// known colours that answers a click and a key by painting a square, and
// ends the application when it is closed.
#include <AppDefs.h>
#include <Application.h>
#include <View.h>
#include <Window.h>

namespace {

class SmokeView : public BView {
public:
	explicit SmokeView(BRect frame)
		: BView(frame, "smoke", B_FOLLOW_ALL, B_WILL_DRAW), fClicked(false), fTyped(false)
	{
	}

	void AttachedToWindow() override { MakeFocus(true); }

	void Draw(BRect updateRect) override
	{
		BRect bounds = Bounds();
		SetHighColor(255, 0, 0);
		FillRect(BRect(bounds.left, bounds.top, 99, bounds.bottom));
		SetHighColor(0, 0, 255);
		FillRect(BRect(100, bounds.top, bounds.right, bounds.bottom));
		if (fClicked) {
			SetHighColor(0, 255, 0);
			FillRect(BRect(10, 10, 49, 49));
		}
		if (fTyped) {
			SetHighColor(255, 255, 0);
			FillRect(BRect(110, 10, 149, 49));
		}
	}

	void MouseDown(BPoint where) override
	{
		fClicked = true;
		Invalidate(BRect(10, 10, 49, 49));
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (bytes[0] != 'k') {
			BView::KeyDown(bytes, numBytes);
			return;
		}
		fTyped = true;
		Invalidate(BRect(110, 10, 149, 49));
	}

private:
	bool fClicked;
	bool fTyped;
};

class SmokeWindow : public BWindow {
public:
	SmokeWindow()
		: BWindow(BRect(40, 40, 239, 139), "Quellbrook display smoke test", B_TITLED_WINDOW, 0)
	{
		AddChild(new SmokeView(Bounds()));
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

}  // namespace

int main()
{
	BApplication application("application/x-vnd.quellbrook-display-smoke");
	(new SmokeWindow)->Show();
	application.Run();
	return 0;
}
