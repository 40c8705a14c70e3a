// SPDX-License-Identifier: MIT
// Randomized event streams over the demonstration's window: batches of 0 to 100
// items, clicks, drags past both edges with runner ticks, every key byte,
// resizes down to nothing, scroll bar moves, focus and activation changes, the
// timer switched on and off, and the window closed at random, a new one taking
// over. After every step the list's ring, selection, items and scroll bar are
// checked; now and then its pixels are compared with a repaint from scratch.
//
// QB_FUZZ_SEED picks the stream (else the clock does), QB_FUZZ_STEPS its
// length. The stream depends on the seed alone, so a failure is replayed by
// setting both; the runners' own ticks still come in real time.
#include "ReliabilitySupport.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <sstream>

namespace {

const int64 kStepsByDefault = kSanitizedBuild ? 10000 : 100000;
// Steps between two comparisons with a repaint from scratch.
const int64 kScreenCheckEvery = 25;

enum StepKind {
	kBatch,           // count items in one batch, count 0 to 100
	kAddButton,       // a click on "Add an entry"
	kScrollButton,    // a click on "ScrollToSelection"
	kTimerBox,        // a click on the "timer" check box
	kTimerMessage,    // 'timr' posted to the top view
	kAutoTicks,       // count 'auto' messages, as the timer sends them
	kScrollTicks,     // count 'scrl' messages, as the drag's runner sends them
	kPress,
	kMove,
	kRelease,
	kClick,
	kWheel,
	kKey,
	kResize,
	kBarValue,        // a scroll bar set to a value, in range or not
	kFocus,
	kActivation,
	kPause,           // lets the real runners tick
	kClose,
	kStepKinds
};

// Where a pointer event goes, relative to the current layout.
enum Place {
	kInList,      // x and y: fractions of the list's frame
	kAboveList,   // x: fraction; y: pixels above the top edge
	kBelowList,   // x: fraction; y: pixels below the bottom edge
	kBesideList,  // x: pixels left (negative) or right of it; y: fraction
	kOnBar,       // a fraction along the vertical bar, arrows included
	kAnywhere,    // fractions of the window
	kPlaces
};

struct Step {
	StepKind kind = kPause;
	int32 count = 0;
	Place place = kInList;
	float x = 0;
	float y = 0;
	uint32 buttons = B_PRIMARY_MOUSE_BUTTON;
	uint32 modifiers = 0;
	char bytes[5] = {0, 0, 0, 0, 0};
};

const char* const kPlaceNames[kPlaces] = {"in the list", "above the list", "below the list",
	"beside the list", "on the vertical bar", "anywhere"};

std::string Describe(const Step& step)
{
	std::ostringstream text;
	auto where = [&] {
		text << " " << kPlaceNames[step.place] << " (" << step.x << ", " << step.y << ")";
	};
	switch (step.kind) {
		case kBatch: text << "batch of " << step.count; break;
		case kAddButton: text << "click Add an entry"; break;
		case kScrollButton: text << "click ScrollToSelection"; break;
		case kTimerBox: text << "click the timer box"; break;
		case kTimerMessage: text << "post 'timr'"; break;
		case kAutoTicks: text << step.count << " x 'auto'"; break;
		case kScrollTicks: text << step.count << " x 'scrl'"; break;
		case kPress:
			text << "press buttons " << step.buttons << " x" << step.count << " modifiers "
				<< step.modifiers;
			where();
			break;
		case kMove: text << "move"; where(); break;
		case kRelease: text << "release"; where(); break;
		case kClick: text << "click"; where(); break;
		case kWheel: text << "wheel " << step.count; where(); break;
		case kKey:
		{
			text << "key";
			for (const char* byte = step.bytes; *byte != 0; byte++) {
				char hex[8];
				snprintf(hex, sizeof(hex), " %02x", unsigned(uint8(*byte)));
				text << hex;
			}
			text << " modifiers " << step.modifiers;
			break;
		}
		case kResize: text << "resize to " << step.x << " x " << step.y; break;
		case kBarValue:
			text << (step.count == 0 ? "vertical" : "horizontal") << " bar to " << step.x;
			break;
		case kFocus:
		{
			const char* const targets[] = {"focus the list", "unfocus the list",
				"focus the first button"};
			text << targets[step.count];
			break;
		}
		case kActivation: text << (step.count != 0 ? "activate" : "deactivate"); break;
		case kPause: text << "pause " << step.count << " ms"; break;
		case kClose: text << "close the window"; break;
		case kStepKinds: break;
	}
	return text.str();
}

// The stream of one seed: step n depends on the seed alone, never on what the
// window did, so a prefix replays the same steps.
class StepSource {
public:
	explicit StepSource(uint64 seed) : fState(seed) {}

	Step Next()
	{
		// Weights, in parts of the whole.
		static const struct {
			StepKind kind;
			uint32 weight;
		} kWeights[] = {{kBatch, 110}, {kAddButton, 25}, {kScrollButton, 20}, {kTimerBox, 8},
			{kTimerMessage, 4}, {kAutoTicks, 40}, {kScrollTicks, 40}, {kPress, 60}, {kMove, 170},
			{kRelease, 55}, {kClick, 70}, {kWheel, 30}, {kKey, 170}, {kResize, 40},
			{kBarValue, 45}, {kFocus, 30}, {kActivation, 30}, {kPause, 2}, {kClose, 3}};
		uint32 total = 0;
		for (const auto& entry : kWeights)
			total += entry.weight;
		uint32 pick = Below(total);
		Step step;
		for (const auto& entry : kWeights) {
			if (pick < entry.weight) {
				step.kind = entry.kind;
				break;
			}
			pick -= entry.weight;
		}

		switch (step.kind) {
			case kBatch:
				// Mostly the demonstration's sizes, and every size up to 100.
				step.count = Below(3) == 0 ? int32(Below(101)) : (Below(2) == 0 ? 1 : 5);
				break;
			case kAutoTicks:
			case kScrollTicks:
				step.count = int32(1 + Below(4));
				break;
			case kPress:
				step.count = int32(1 + Below(2));
				step.buttons = Below(6) == 0 ? B_SECONDARY_MOUSE_BUTTON : B_PRIMARY_MOUSE_BUTTON;
				step.modifiers = Below(5) == 0 ? B_SHIFT_KEY : 0;
				PickPlace(&step);
				break;
			case kMove:
			case kRelease:
			case kClick:
				PickPlace(&step);
				break;
			case kWheel:
				step.count = int32(Below(7)) - 3;
				PickPlace(&step);
				break;
			case kKey:
				PickKey(&step);
				break;
			case kResize:
			{
				const float widths[] = {0, 1, 60, 200, 450, 451, 800};
				const float heights[] = {0, 0, 1, 40, 89, 90, 91, 150, 300, 600};
				step.x = Below(3) == 0 ? float(Below(1000)) : widths[Below(7)];
				step.y = Below(3) == 0 ? float(Below(800)) : heights[Below(10)];
				break;
			}
			case kBarValue:
				step.count = Below(4) == 0 ? 1 : 0;
				// Fractions of the range, a little past both ends now and then.
				step.x = float(int32(Below(140)) - 20) / 100.0f;
				break;
			case kFocus:
				step.count = int32(Below(3));
				break;
			case kActivation:
				step.count = int32(Below(2));
				break;
			case kPause:
				step.count = int32(1 + Below(80));
				break;
			default:
				break;
		}
		return step;
	}

private:
	// splitmix64: the same numbers on every platform and library.
	uint64 NextBits()
	{
		uint64 z = (fState += 0x9e3779b97f4a7c15ULL);
		z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
		z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
		return z ^ (z >> 31);
	}

	uint32 Below(uint32 bound) { return uint32(NextBits() % bound); }
	float Fraction() { return float(Below(1001)) / 1000.0f; }

	void PickPlace(Step* step)
	{
		step->place = Place(Below(kPlaces));
		switch (step->place) {
			case kAboveList:
			case kBelowList:
				step->x = Fraction();
				// Less than a row, a few rows, far off, absurdly far off.
				if (Below(30) == 0) {
					const float absurd[] = {1e6f, 3e9f, 1e20f};
					step->y = absurd[Below(3)];
				} else {
					step->y = float(Below(4) == 0 ? 1 + Below(300) : 1 + Below(40));
				}
				break;
			case kBesideList:
				step->x = float(int32(Below(2) == 0 ? -1 : 1) * int32(1 + Below(30)));
				step->y = Fraction();
				break;
			case kOnBar:
				step->y = Fraction();
				break;
			default:
				step->x = Fraction();
				step->y = Fraction();
				break;
		}
	}

	void PickKey(Step* step)
	{
		const char listKeys[] = {B_UP_ARROW, B_DOWN_ARROW, B_PAGE_UP, B_PAGE_DOWN, B_LEFT_ARROW,
			B_RIGHT_ARROW};
		const char otherKeys[] = {B_HOME, B_END, B_TAB, B_ENTER, B_SPACE, B_ESCAPE, B_BACKSPACE,
			B_DELETE, B_FUNCTION_KEY, 'a', '7'};
		const uint32 modifiers[] = {0, 0, 0, B_SHIFT_KEY, B_CONTROL_KEY, B_COMMAND_KEY,
			B_OPTION_KEY};
		step->modifiers = modifiers[Below(7)];
		switch (Below(5)) {
			case 0:
			case 1:
				step->bytes[0] = listKeys[Below(sizeof(listKeys))];
				break;
			case 2:
				step->bytes[0] = otherKeys[Below(sizeof(otherKeys))];
				break;
			case 3:
				// Any single byte, 0x80 and above included.
				step->bytes[0] = char(1 + Below(255));
				break;
			default:
			{
				// A multi-byte character, or a stray lead or continuation byte.
				const int32 length = int32(1 + Below(4));
				const uint8 leads[] = {0x80, 0xc2, 0xe2, 0xf0};
				step->bytes[0] = char(leads[length - 1] + Below(length == 1 ? 0x40 : 0x10));
				for (int32 i = 1; i < length; i++)
					step->bytes[i] = char(0x80 + Below(0x40));
				break;
			}
		}
	}

	uint64 fState;
};

// Plays steps into the demonstration's window and checks it after each.
class StreamPlayer {
public:
	~StreamPlayer()
	{
		if (fDemo.window != NULL)
			fDemo.CloseAndWait();
	}

	// The first broken check, or an empty string.
	std::string Open()
	{
		if (!fDemo.Open())
			return "the window did not come up";
		fDemo.window->Lock();
		fFirstNumber = TestListItemInspector::NextNumber();
		fLastCount = 0;
		fRowHeight = Inspect::RowHeight(*fDemo.list);
		fDemo.window->Unlock();
		fAliveBefore = CountingItem::Alive();
		return std::string();
	}

	std::string Play(const Step& step)
	{
		if (step.kind == kClose)
			return CloseAndReopen();
		NoteSelection();
		Perform(step);
		if (!qb::testing::WaitForIdle(fDemo.window, 20000000))
			return "the window did not become idle";
		return CheckState(step);
	}

	// The list, then the whole window with its controls and scroll bars.
	std::string CheckScreen()
	{
		std::string difference = DifferenceFromRepaint(fDemo.window, fDemo.list);
		if (!difference.empty())
			return "the list differs from a repaint from scratch: " + difference;
		difference = DifferenceFromRepaint(fDemo.window, fDemo.top);
		if (!difference.empty())
			return "the window differs from a repaint from scratch: " + difference;
		return std::string();
	}

	// Closes the window at the end of a stream: every item goes, once.
	std::string Finish()
	{
		return CloseAndCount();
	}

private:
	std::string CloseAndReopen()
	{
		std::string failure = CloseAndCount();
		if (!failure.empty())
			return failure;
		return Open();
	}

	std::string CloseAndCount()
	{
		if (!fDemo.CloseAndWait())
			return "the window did not close";
		if (CountingItem::Alive() != fAliveBefore) {
			std::ostringstream text;
			text << CountingItem::Alive() - fAliveBefore << " items outlived their window";
			return text.str();
		}
		if (CountingItem::DestroyedTwice() != 0)
			return "an item was destroyed twice";
		return std::string();
	}

	BPoint PointFor(const Step& step) const
	{
		const BRect list = fDemo.FrameOf(fDemo.list);
		switch (step.place) {
			case kInList:
				return BPoint(list.left + step.x * list.Width(), list.top + step.y * list.Height());
			case kAboveList:
				return BPoint(list.left + step.x * list.Width(), list.top - step.y);
			case kBelowList:
				return BPoint(list.left + step.x * list.Width(), list.bottom + step.y);
			case kBesideList:
				return BPoint(step.x < 0 ? list.left + step.x : list.right + step.x,
					list.top + step.y * list.Height());
			case kOnBar:
			{
				const BRect bar = fDemo.FrameOf(fDemo.verticalBar);
				return BPoint((bar.left + bar.right) / 2, bar.top + step.y * bar.Height());
			}
			default:
			{
				fDemo.window->Lock();
				const BRect window = fDemo.window->Bounds();
				fDemo.window->Unlock();
				return BPoint(step.x * window.Width(), step.y * window.Height());
			}
		}
	}

	void Perform(const Step& step)
	{
		BWindow* window = fDemo.window;
		switch (step.kind) {
			case kBatch:
				fDemo.AddBatch<CountingItem>(step.count);
				break;
			case kAddButton:
				fDemo.Click(fDemo.CenterOf("101"));
				break;
			case kScrollButton:
				fDemo.Click(fDemo.CenterOf("102"));
				break;
			case kTimerBox:
				fDemo.Click(fDemo.CenterOf("timer"));
				break;
			case kTimerMessage:
				fDemo.PostToTop('timr');
				break;
			case kAutoTicks:
				for (int32 i = 0; i < step.count; i++)
					fDemo.PostToTop('auto');
				break;
			case kScrollTicks:
				for (int32 i = 0; i < step.count; i++)
					fDemo.PostToList('scrl');
				break;
			case kPress:
				qb::testing::MouseDown(window, PointFor(step), step.buttons, step.count,
					step.modifiers);
				break;
			case kMove:
				qb::testing::MouseMove(window, PointFor(step));
				break;
			case kRelease:
				qb::testing::MouseUp(window, PointFor(step));
				break;
			case kClick:
				fDemo.Click(PointFor(step));
				break;
			case kWheel:
				qb::testing::Wheel(window, PointFor(step), float(step.count));
				break;
			case kKey:
				qb::testing::KeyDown(window, step.bytes, step.modifiers);
				break;
			case kResize:
				qb::testing::ResizeWindow(window, step.x, step.y);
				break;
			case kBarValue:
			{
				window->Lock();
				BScrollBar* bar = step.count == 0 ? fDemo.verticalBar
					: Inspect::HorizontalBar(*fDemo.list);
				if (bar != NULL) {
					float min;
					float max;
					bar->GetRange(&min, &max);
					bar->SetValue(floorf(min + step.x * (max - min)));
				}
				window->Unlock();
				break;
			}
			case kFocus:
				window->Lock();
				if (step.count == 2)
					window->FindView("101")->MakeFocus(true);
				else
					fDemo.list->MakeFocus(step.count == 0);
				window->Unlock();
				break;
			case kActivation:
				qb::testing::SetWindowActive(window, step.count != 0);
				break;
			case kPause:
				snooze(bigtime_t(step.count) * 1000);
				break;
			case kClose:
			case kStepKinds:
				break;
		}
	}

	// What a batch must leave selected: read before each step.
	void NoteSelection()
	{
		fDemo.window->Lock();
		const TestListItem* selected = Inspect::SelectedItem(*fDemo.list);
		fSelectedBefore = selected != NULL ? int64(NumberOf(*selected)) : -1;
		fDraggingBefore = Inspect::Runner(*fDemo.list) != NULL;
		fDemo.window->Unlock();
	}

	// The list's invariants, read with the window locked.
	std::string CheckState(const Step& step)
	{
		fDemo.window->Lock();
		std::string failure = CheckRing();
		if (failure.empty())
			failure = CheckSelection(step);
		if (failure.empty())
			failure = CheckScrolling(step);
		fDemo.window->Unlock();
		return failure;
	}

	std::string CheckRing()
	{
		const DemoList& list = *fDemo.list;
		std::ostringstream text;
		const int32 capacity = Inspect::Capacity(list);
		const int32 count = Inspect::Count(list);
		const uint64 entered = TestListItemInspector::NextNumber() - fFirstNumber;
		const int32 expected = int32(std::min<uint64>(entered, uint64(capacity)));
		if (count != expected) {
			text << "the ring counts " << count << " items after " << entered << " entered";
			return text.str();
		}
		if (count < fLastCount) {
			text << "the count fell from " << fLastCount << " to " << count;
			return text.str();
		}
		fLastCount = count;
		if (Inspect::Queued(list) != 0)
			return "items are left in the queue between batches";

		for (int32 i = 0; i < capacity; i++) {
			if (Inspect::NextIndex(list, i) != (i + 1) % capacity
				|| Inspect::PrevIndex(list, i) != (i + capacity - 1) % capacity) {
				text << "the links of node " << i << " are broken";
				return text.str();
			}
		}

		const int32 head = Inspect::HeadIndex(list);
		if (entered < uint64(capacity) && head != (count == 0 ? capacity - 1 : count - 1)) {
			text << "the head is at " << head << " before the ring is first full, with "
				<< count << " items";
			return text.str();
		}
		// Every item made for this window entered the ring in order of making.
		const uint64 newest = TestListItemInspector::NextNumber() - 1;
		int64 countingItems = 0;
		for (int32 offset = 0; offset < capacity; offset++) {
			int32 index = head - offset;
			if (index < 0)
				index += capacity;
			if (Inspect::OffsetOf(*fDemo.list, index) != offset) {
				text << "ring index " << index << " maps to display offset "
					<< Inspect::OffsetOf(*fDemo.list, index) << ", not " << offset;
				return text.str();
			}
			const TestListItem* item = Inspect::ItemAtRingIndex(list, index);
			if (offset >= count) {
				if (item != NULL) {
					text << "display offset " << offset << " holds an item beyond the count "
						<< count;
					return text.str();
				}
				continue;
			}
			if (item == NULL) {
				text << "display offset " << offset << " is empty with " << count << " items";
				return text.str();
			}
			if (NumberOf(*item) != newest - uint64(offset)) {
				text << "display offset " << offset << " holds item " << NumberOf(*item)
					<< ", not " << newest - uint64(offset);
				return text.str();
			}
			if (dynamic_cast<const CountingItem*>(item) != NULL)
				countingItems++;
		}
		if (count > 0 && Inspect::TailIndex(*fDemo.list) != (head - count + 1 + capacity) % capacity)
			return "the tail is not the node of the oldest item";

		// Items that left the ring are gone, each once; those in it are alive.
		if (CountingItem::Alive() - fAliveBefore != countingItems) {
			text << CountingItem::Alive() - fAliveBefore << " counted items alive, "
				<< countingItems << " in the ring";
			return text.str();
		}
		if (CountingItem::DestroyedTwice() != 0)
			return "an item was destroyed twice";
		return std::string();
	}

	std::string CheckSelection(const Step& step)
	{
		const DemoList& list = *fDemo.list;
		const int32 selectedIndex = Inspect::SelectedIndex(list);
		const TestListItem* selected = Inspect::SelectedItem(list);
		std::ostringstream text;
		if (selectedIndex < 0) {
			if (selectedIndex != -1 || selected != NULL) {
				text << "nothing selected, yet index " << selectedIndex << " and an item";
				return text.str();
			}
		} else {
			if (selectedIndex >= Inspect::Capacity(list) || selected == NULL
				|| Inspect::ItemAtRingIndex(list, selectedIndex) != selected) {
				text << "the selected index " << selectedIndex << " is not the selected item's";
				return text.str();
			}
		}
		// The items agree: the selected one knows it, no other thinks so.
		for (int32 i = 0; i < Inspect::Capacity(list); i++) {
			const TestListItem* item = Inspect::ItemAtRingIndex(list, i);
			if (item != NULL && item->IsSelected() != (item == selected)) {
				text << "the item at ring index " << i << (item->IsSelected() ? " thinks it is"
					: " does not know it is") << " selected";
				return text.str();
			}
		}

		// A batch leaves the selection on its item, unless it overwrote it; only
		// a drag's runner, ticking meanwhile, could move it.
		if ((step.kind == kBatch || step.kind == kAutoTicks) && !fDraggingBefore) {
			const int64 oldest = int64(TestListItemInspector::NextNumber())
				- int64(Inspect::Count(list));
			const int64 expected = fSelectedBefore >= oldest ? fSelectedBefore : -1;
			const int64 now = selected != NULL ? int64(NumberOf(*selected)) : -1;
			if (now != expected) {
				text << "a batch moved the selection from item " << fSelectedBefore
					<< " to item " << now;
				return text.str();
			}
		}
		return std::string();
	}

	std::string CheckScrolling(const Step& step)
	{
		const DemoList& list = *fDemo.list;
		std::ostringstream text;
		if (Inspect::Runner(list) != NULL && !Inspect::Tracking(list))
			return "the auto-scroll runs without a drag";
		if (step.kind == kRelease && Inspect::Tracking(list))
			return "the drag goes on after the button was released";

		BScrollBar* bar = fDemo.verticalBar;
		const BRect bounds = fDemo.list->Bounds();
		float min;
		float max;
		bar->GetRange(&min, &max);
		if (bar->Value() != bounds.top) {
			text << "the vertical bar is at " << bar->Value() << ", the view at " << bounds.top;
			return text.str();
		}
		if (bar->Value() < min || bar->Value() > max) {
			text << "the vertical bar's value " << bar->Value() << " is outside " << min
				<< " to " << max;
			return text.str();
		}
		const float total = float(Inspect::Count(list) * fRowHeight);
		const float expectedMax = std::max(0.0f, total - bounds.Height() - 1);
		if (min != 0 || max != expectedMax) {
			text << "the vertical range is " << min << " to " << max << ", not 0 to "
				<< expectedMax;
			return text.str();
		}
		return std::string();
	}

	DemoWindow fDemo;
	uint64 fFirstNumber = 0;
	int64 fAliveBefore = 0;
	int32 fLastCount = 0;
	int32 fRowHeight = 0;
	int64 fSelectedBefore = -1;
	bool fDraggingBefore = false;
};

struct StreamResult {
	std::string failure;  // empty when every check held
	int64 failedAt = -1;  // the index of the step after which a check broke
};

// Plays the first length steps of the seed's stream in a fresh window.
StreamResult PlayStream(uint64 seed, int64 length)
{
	StreamResult result;
	StreamPlayer player;
	result.failure = player.Open();
	StepSource source(seed);
	for (int64 i = 0; result.failure.empty() && i < length; i++) {
		const Step step = source.Next();
		result.failure = player.Play(step);
		if (result.failure.empty() && ((i + 1) % kScreenCheckEvery == 0 || i + 1 == length))
			result.failure = player.CheckScreen();
		if (!result.failure.empty())
			result.failedAt = i;
	}
	if (result.failure.empty()) {
		result.failure = player.Finish();
		if (!result.failure.empty())
			result.failedAt = length - 1;
	}
	return result;
}

// The shortest prefix of the stream that still fails, found by bisection
// within a time budget; each try starts in a fresh window.
int64 ShortestFailingPrefix(uint64 seed, int64 failingLength, bigtime_t budget)
{
	const bigtime_t deadline = system_time() + budget;
	int64 passing = 0;
	int64 failing = failingLength;
	while (failing - passing > 1 && system_time() < deadline) {
		const int64 middle = passing + (failing - passing) / 2;
		if (PlayStream(seed, middle).failure.empty())
			passing = middle;
		else
			failing = middle;
	}
	return failing;
}

std::string Report(uint64 seed, const StreamResult& result, int64 prefix, bool replayed)
{
	std::ostringstream text;
	text << "seed " << seed << ": after step " << result.failedAt << ", " << result.failure
		<< "\n";
	if (!replayed) {
		text << "a replay of those steps did not fail again: the failure depends on when the"
			" runners ticked\n";
	}
	text << "shortest failing prefix found: " << prefix << " steps; replay with QB_FUZZ_SEED="
		<< seed << " QB_FUZZ_STEPS=" << prefix << "\n";
	StepSource source(seed);
	const int64 shown = 40;
	for (int64 i = 0; i < prefix; i++) {
		const Step step = source.Next();
		if (i >= prefix - shown)
			text << "  step " << i << ": " << Describe(step) << "\n";
	}
	return text.str();
}

class EventStreamTest : public HeadlessTest {};

TEST_F(EventStreamTest, KeepsTheListWholeWhateverArrivesInWhateverOrder)
{
	const uint64 seed = uint64(CountFromEnvironment("QB_FUZZ_SEED", system_time() % 1000000007));
	const int64 steps = CountFromEnvironment("QB_FUZZ_STEPS", kStepsByDefault);
	fprintf(stderr, "[ stream ] seed %llu, %lld steps\n", (unsigned long long)seed,
		(long long)steps);

	std::string report;
	{
		SilencedStandardOutput silence;
		const bigtime_t start = system_time();
		const StreamResult result = PlayStream(seed, steps);
		if (!result.failure.empty()) {
			const int64 length = result.failedAt + 1;
			const bool replayed = !PlayStream(seed, length).failure.empty();
			const int64 prefix = replayed ? ShortestFailingPrefix(seed, length,
				2 * (system_time() - start) + 60000000) : length;
			report = Report(seed, result, prefix, replayed);
		}
	}
	fprintf(stderr, "[ stream ] seed %llu, %lld steps, %d failed\n", (unsigned long long)seed,
		(long long)steps, report.empty() ? 0 : 1);
	if (!report.empty())
		ADD_FAILURE() << report;
}

}  // namespace
