// SPDX-License-Identifier: MIT
// Shows a list of colour swatches that grows by three every half second and
// keeps the newest twelve. Click a swatch or use the arrow keys to select one.
#include <Application.h>
#include <MessageRunner.h>

#include "Swatches.h"

int main()
{
	BApplication application("application/x-vnd.Quellbrook-swatches");
	SwatchWindow* window = new SwatchWindow(BRect(100, 100, 339, 379), 12);
	window->Show();

	BMessage more(SwatchWindow::kAddMore);
	BMessageRunner runner(BMessenger(window), &more, 500000);
	application.Run();
	return 0;
}
