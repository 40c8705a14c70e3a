// SPDX-License-Identifier: MIT
// The headless display: windows with no screen. The pixel buffer is all there
// is; input comes from the testing interface. As a window manager would, it
// activates a window when it is shown and deactivates the one before.
#include "display/Display.h"

#include <AppDefs.h>
#include <Message.h>

#include "display/WindowLink.h"

#include <mutex>

namespace qb {
namespace display {

namespace {

class HeadlessWindow;

std::mutex sActiveLock;
HeadlessWindow* sActive = NULL;

void PostActivation(WindowLink& link, bool active)
{
	BMessage activation(B_WINDOW_ACTIVATED);
	activation.AddBool("active", active);
	link.PostEvent(&activation);
}

class HeadlessWindow : public NativeWindow {
public:
	explicit HeadlessWindow(const std::shared_ptr<WindowLink>& link) : fLink(link), fShown(false) {}

	void SetTitle(const char* title) override {}
	void SetFrame(BRect frame) override {}

	void SetVisible(bool visible) override
	{
		if (visible && !fShown) {
			fShown = true;
			Activate();
		}
	}

	void Activate() override
	{
		std::lock_guard<std::mutex> guard(sActiveLock);
		if (sActive == this)
			return;
		if (sActive != NULL)
			PostActivation(*sActive->fLink, false);
		sActive = this;
		PostActivation(*fLink, true);
	}

	void Present(const render::Surface& surface, const render::IntRect* rects,
		int32 count) override
	{
	}

	void WaitPresented() override {}

	void Close() override
	{
		{
			std::lock_guard<std::mutex> guard(sActiveLock);
			if (sActive == this)
				sActive = NULL;
		}
		delete this;
	}

private:
	std::shared_ptr<WindowLink> fLink;
	bool fShown;
};

class Headless : public Backend {
public:
	NativeWindow* CreateWindow(const std::shared_ptr<WindowLink>& link, const char* title,
		BRect frame, bool resizable) override
	{
		return new HeadlessWindow(link);
	}
};

}  // namespace

Backend* HeadlessBackend()
{
	static Headless backend;
	return &backend;
}

}  // namespace display
}  // namespace qb
