// SPDX-License-Identifier: MIT
// A window of tiles for the X11 display's tests (ProbePattern.h):
//   qb_x11_probe_window WIDTH HEIGHT
// Keys: r repaints the whole window, m only finishes what is pending; each is
// answered with "done r" or "done m" on standard output once its pixels are
// on the display. The window's moves and resizes are told as "moved X Y" and
// "resized WIDTH HEIGHT" (the Bounds' width and height).
#include <AppDefs.h>
#include <Application.h>
#include <View.h>
#include <Window.h>

#include "ProbePattern.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

class ProbeView : public BView {
public:
	explicit ProbeView(BRect frame) : BView(frame, "probe", B_FOLLOW_ALL, B_WILL_DRAW) {}

	void AttachedToWindow() override { MakeFocus(true); }

	void Draw(BRect update) override
	{
		const int tile = qb::e2e::kProbeTile;
		for (int top = (int)update.top / tile * tile; top <= (int)update.bottom; top += tile) {
			for (int left = (int)update.left / tile * tile; left <= (int)update.right;
					left += tile) {
				uint32_t color = qb::e2e::ProbeColor(left, top);
				SetHighColor((uint8)(color >> 16), (uint8)(color >> 8), (uint8)color);
				FillRect(BRect(left, top, left + tile - 1, top + tile - 1));
			}
		}
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (bytes[0] == 'r')
			Invalidate();
		else if (bytes[0] != 'm')
			return BView::KeyDown(bytes, numBytes);
		Window()->UpdateIfNeeded();
		Sync();
		printf("done %c\n", bytes[0]);
		fflush(stdout);
	}
};

class ProbeWindow : public BWindow {
public:
	ProbeWindow(float width, float height)
		: BWindow(BRect(0, 0, width - 1, height - 1), "Quellbrook X11 probe", B_TITLED_WINDOW,
			  B_QUIT_ON_WINDOW_CLOSE)
	{
		AddChild(new ProbeView(Bounds()));
	}

	void FrameMoved(BPoint where) override
	{
		printf("moved %g %g\n", where.x, where.y);
		fflush(stdout);
	}

	void FrameResized(float width, float height) override
	{
		printf("resized %g %g\n", width, height);
		fflush(stdout);
	}
};

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: qb_x11_probe_window WIDTH HEIGHT\n");
		return 2;
	}
	BApplication application("application/x-vnd.Quellbrook-X11-Probe");
	(new ProbeWindow(atoi(argv[1]), atoi(argv[2])))->Show();
	application.Run();
	return 0;
}
