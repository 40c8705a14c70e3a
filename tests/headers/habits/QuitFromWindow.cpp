// SPDX-License-Identifier: MIT
// A window that ends the application when it closes, with the includes such a
// program has: the application's header and the window's.
#include <Application.h>
#include <Window.h>

class QuitWindow : public BWindow {
public:
	QuitWindow() : BWindow(BRect(50, 50, 249, 149), "Quit", B_TITLED_WINDOW, B_NOT_RESIZABLE) {}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case B_MOUSE_WHEEL_CHANGED:
				break;
			default:
				BWindow::MessageReceived(message);
				break;
		}
	}
};

int RunQuitWindow()
{
	BApplication application("application/x-vnd.Quellbrook-habit");
	(new QuitWindow)->Show();
	application.Run();
	return be_app_messenger.IsValid() ? 1 : 0;
}
