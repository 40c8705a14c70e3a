// SPDX-License-Identifier: MIT
// A view that aims a button at itself and ticks with a message runner: each
// class comes with its own header, and messages with them.
#include <Button.h>
#include <MessageRunner.h>
#include <View.h>

class TickingView : public BView {
public:
	TickingView(BRect frame)
		: BView(frame, "ticking", B_FOLLOW_ALL, B_WILL_DRAW), fButton(NULL), fRunner(NULL), fTicks(0)
	{
		fButton = new BButton(BRect(10, 10, 90, 30), "reset", "Reset", new BMessage('rset'));
		AddChild(fButton);
	}

	~TickingView() override { delete fRunner; }

	void AttachedToWindow() override
	{
		fButton->SetTarget(this);
		BMessage tick('tick');
		tick.AddInt32("step", 1);
		fRunner = new BMessageRunner(BMessenger(this), &tick, 100000);
	}

	void MessageReceived(BMessage* message) override
	{
		int32 step = 0;
		switch (message->what) {
			case 'tick':
				if (message->FindInt32("step", &step) == B_OK)
					fTicks += step;
				Invalidate();
				break;
			case 'rset':
				fTicks = 0;
				break;
			default:
				BView::MessageReceived(message);
				break;
		}
	}

private:
	BButton* fButton;
	BMessageRunner* fRunner;
	int32 fTicks;
};

BView* MakeTickingView()
{
	return new TickingView(BRect(0, 0, 99, 99));
}
