// SPDX-License-Identifier: MIT
#include <ScrollBar.h>

#include <AppDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <math.h>

#include "ControlLook.h"
#include "interface/InterfaceAccess.h"

namespace {

// The shortest thumb that can still be grabbed, whatever the proportion.
const float kMinThumbLength = 14;
// A held arrow or track first waits, then repeats, as keys do.
const bigtime_t kRepeatDelay = 300000;
// In microseconds. The runner ticks at this rate from the press on, and RepeatTick ignores the
// ticks that come before kRepeatDelay has passed, about the first five.
const bigtime_t kRepeatInterval = 50000;
// One notch of the wheel moves this many small steps.
const float kWheelSmallSteps = 3;

// Sent by the bar's own runner while an arrow or the track is held.
const uint32 kRepeatTick = 'SBrp';

}  // namespace

// Positions along the bar's axis, in view coordinates, all inclusive.
struct BScrollBar::Layout {
	float start;
	float end;
	// Zero when the bar is less than two pixels long; Draw then leaves the arrows out.
	float arrowLength;
	float trackStart;
	float trackEnd;
	bool canScroll;  // drawn enabled
	// When false, thumbEnd is one less than thumbStart, an empty span that no coordinate falls in.
	bool hasThumb;
	float thumbStart;
	float thumbEnd;
	// How far the thumb's start can move along the track.
	float thumbTravel;
};

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(NULL),
	  fOrientation(direction),
	  fMin(0),
	  fMax(0),
	  fValue(0),
	  fProportion(0),
	  fSmallStep(1),
	  fLargeStep(10),
	  fTracking(kNotTracking),
	  fThumbGrabOffset(0),
	  fPressTime(0),
	  fRepeater(NULL)
{
	// Draw paints every pixel of the bar.
	SetViewColor(B_TRANSPARENT_COLOR);
	// The range comes before the target, so clamping the value here cannot scroll a view.
	SetRange(min, max);
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	delete fRepeater;
	// Clears the target's link to this bar, which would otherwise point at a deleted object.
	SetTarget((BView*)NULL);
}

void BScrollBar::AttachedToWindow()
{
	// A name given while the bar had no window is looked up now. SetTarget forgets the name, so
	// this happens once, whether or not a view is found.
	if (!fTargetName.empty()) {
		std::string name = fTargetName;
		SetTarget(Window()->FindView(name.c_str()));
	}
	BView::AttachedToWindow();
}

void BScrollBar::DetachedFromWindow()
{
	// Ends a press still in progress, so that no runner goes on ticking for a bar without a
	// window.
	StopTracking();
	BView::DetachedFromWindow();
}

float BScrollBar::AxisCoordinate(BPoint point) const
{
	return fOrientation == B_VERTICAL ? point.y : point.x;
}

bool BScrollBar::CanScroll() const
{
	return fMax > fMin;
}

// Works everything out anew from the bounds, range, value and proportion. Nothing is cached, so
// setters can take one layout before a change and compare it with another after.
BScrollBar::Layout BScrollBar::ComputeLayout() const
{
	BRect bounds = Bounds();
	bool vertical = fOrientation == B_VERTICAL;
	Layout layout;
	layout.start = vertical ? bounds.top : bounds.left;
	layout.end = vertical ? bounds.bottom : bounds.right;
	// Edges are inclusive, so bounds from 0 to 199 are 200 pixels long.
	float length = layout.end - layout.start + 1;
	float thickness = (vertical ? bounds.Width() : bounds.Height()) + 1;

	// Square arrows, shrunk to half the bar each when it is too short for them.
	layout.arrowLength = fmaxf(0, fminf(thickness, floorf(length / 2)));
	// A bar 200 long and 15 thick has arrows of 15 and a track from 15 to 184, which is 170
	// pixels.
	layout.trackStart = layout.start + layout.arrowLength;
	layout.trackEnd = layout.end - layout.arrowLength;
	float trackLength = layout.trackEnd - layout.trackStart + 1;

	layout.canScroll = CanScroll();
	layout.hasThumb = layout.canScroll && trackLength > 0;
	layout.thumbStart = layout.trackStart;
	layout.thumbEnd = layout.trackStart - 1;
	layout.thumbTravel = 0;
	if (!layout.hasThumb)
		return layout;

	float proportion = fProportion;
	// Negated so that NaN becomes 0 as well as negative values.
	if (!(proportion >= 0))
		proportion = 0;
	if (proportion > 1)
		proportion = 1;
	// On a track of 170 that starts at 15, proportion 0.2 gives a thumb of 34 and a travel of 136.
	// A value halfway through the range puts it at 15 + 68 = 83, ending at 116. The outer fminf
	// lets a very short track hold less than the minimum thumb.
	float thumbLength = fminf(trackLength, fmaxf(kMinThumbLength, roundf(trackLength * proportion)));
	float fraction = (fValue - fMin) / (fMax - fMin);
	// TargetScrolledTo stores positions without clamping them, so the value may lie outside the
	// range; the thumb still stays on the track.
	fraction = fminf(1, fmaxf(0, fraction));
	layout.thumbTravel = trackLength - thumbLength;
	layout.thumbStart = layout.trackStart + roundf(layout.thumbTravel * fraction);
	layout.thumbEnd = layout.thumbStart + thumbLength - 1;
	return layout;
}

// The arrow covers the bar's full thickness; only its extent along the axis comes from the layout.
BRect BScrollBar::ArrowFrame(const Layout& layout, bool decrement) const
{
	BRect frame = Bounds();
	float first = decrement ? layout.start : layout.trackEnd + 1;
	float last = first + layout.arrowLength - 1;
	if (fOrientation == B_VERTICAL) {
		frame.top = first;
		frame.bottom = last;
	} else {
		frame.left = first;
		frame.right = last;
	}
	return frame;
}

void BScrollBar::Draw(BRect updateRect)
{
	Layout layout = ComputeLayout();
	bool vertical = fOrientation == B_VERTICAL;
	bool enabled = layout.canScroll;
	rgb_color arrowColor = qb::MarkColor(enabled);

	if (layout.arrowLength > 0) {
		BRect decrement = ArrowFrame(layout, true);
		BRect increment = ArrowFrame(layout, false);
		bool decrementPressed = fTracking == kTrackingDecrementArrow && decrement.Contains(fPointer);
		bool incrementPressed = fTracking == kTrackingIncrementArrow && increment.Contains(fPointer);
		qb::DrawBevel(this, decrement, decrementPressed, enabled);
		qb::DrawArrow(this, decrement, vertical ? qb::kArrowUp : qb::kArrowLeft, arrowColor);
		qb::DrawBevel(this, increment, incrementPressed, enabled);
		qb::DrawArrow(this, increment, vertical ? qb::kArrowDown : qb::kArrowRight, arrowColor);
	}

	// On a short bar the arrows can take everything: length 20 with arrows of 10 gives a track
	// from 10 to 9.
	if (layout.trackEnd < layout.trackStart)
		return;
	BRect track = Bounds();
	BRect thumb = Bounds();
	if (vertical) {
		track.top = layout.trackStart;
		track.bottom = layout.trackEnd;
		thumb.top = layout.thumbStart;
		thumb.bottom = layout.thumbEnd;
	} else {
		track.left = layout.trackStart;
		track.right = layout.trackEnd;
		thumb.left = layout.thumbStart;
		thumb.right = layout.thumbEnd;
	}
	SetHighColor(tint_color(qb::PanelColor(), B_DARKEN_2_TINT));
	FillRect(track);
	SetHighColor(qb::OutlineColor());
	StrokeRect(track);
	if (layout.hasThumb)
		qb::DrawBevel(this, thumb, false, true);
}

// The caller must take the layout before it changes any field. Thumb positions are rounded to
// pixels, so a change too small to move the thumb costs no redraw.
void BScrollBar::RedrawIfChanged(const Layout& before)
{
	const Layout after = ComputeLayout();
	if (after.canScroll != before.canScroll || after.hasThumb != before.hasThumb
		|| after.thumbStart != before.thumbStart || after.thumbEnd != before.thumbEnd) {
		Invalidate();
	}
}

void BScrollBar::FrameResized(float newWidth, float newHeight)
{
	Invalidate();
	BView::FrameResized(newWidth, newHeight);
}

void BScrollBar::MouseDown(BPoint where)
{
	if (!CanScroll())
		return;
	Layout layout = ComputeLayout();
	float coordinate = AxisCoordinate(where);
	fPointer = where;
	fPressTime = system_time();
	// Pointer events now reach the bar even outside its frame, so a drag can leave it and the
	// release is still seen. MouseUp ends this.
	SetEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);

	if (coordinate < layout.trackStart) {
		fTracking = kTrackingDecrementArrow;
		// The first step is immediate; the runner only supplies the later ones.
		StepBy(-fSmallStep);
		StartRepeating();
	} else if (coordinate > layout.trackEnd) {
		fTracking = kTrackingIncrementArrow;
		StepBy(fSmallStep);
		StartRepeating();
	} else if (layout.hasThumb && coordinate >= layout.thumbStart
		&& coordinate <= layout.thumbEnd) {
		fTracking = kTrackingThumb;
		// Remembers where on the thumb it was grabbed, so that it does not jump to put its start
		// under the pointer.
		fThumbGrabOffset = coordinate - layout.thumbStart;
	} else {
		fTracking = kTrackingPage;
		PageTowards(coordinate);
		StartRepeating();
	}
	// Needed even if the value did not change, as at the end of the range, to show the arrow
	// pressed.
	Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracking == kNotTracking)
		return;
	BPoint previous = fPointer;
	fPointer = where;
	if (fTracking == kTrackingThumb) {
		DragThumbTo(AxisCoordinate(where));
	} else if (fTracking != kTrackingPage) {
		// The held arrow looks pressed only while the pointer is on it.
		Layout layout = ComputeLayout();
		BRect arrow = ArrowFrame(layout, fTracking == kTrackingDecrementArrow);
		if (arrow.Contains(previous) != arrow.Contains(where))
			Invalidate(arrow);
	}
}

void BScrollBar::MouseUp(BPoint where)
{
	if (fTracking == kNotTracking)
		return;
	StopTracking();
	SetEventMask(0, 0);
}

void BScrollBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kRepeatTick:
			RepeatTick();
			break;
		case B_MOUSE_WHEEL_CHANGED: {
			float deltaX = 0;
			float deltaY = 0;
			message->FindFloat("be:wheel_delta_x", &deltaX);
			message->FindFloat("be:wheel_delta_y", &deltaY);
			// A horizontal bar takes the vertical wheel when there is no sideways one.
			float delta = deltaY;
			if (fOrientation == B_HORIZONTAL && deltaX != 0)
				delta = deltaX;
			// With a small step of 1, one notch moves the value by 3.
			if (delta != 0 && CanScroll())
				StepBy(delta * kWheelSmallSteps * fSmallStep);
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}

void BScrollBar::StepBy(float delta)
{
	SetValue(fValue + delta);
}

// Does nothing while the coordinate is on the thumb, so holding the track stops paging once the
// thumb is under the pointer.
void BScrollBar::PageTowards(float coordinate)
{
	Layout layout = ComputeLayout();
	if (coordinate < layout.thumbStart)
		SetValue(fValue - fLargeStep);
	else if (coordinate > layout.thumbEnd)
		SetValue(fValue + fLargeStep);
}

void BScrollBar::DragThumbTo(float coordinate)
{
	Layout layout = ComputeLayout();
	// A thumb that fills the track has no travel, and the division below would be by zero.
	if (!layout.hasThumb || layout.thumbTravel <= 0)
		return;
	// With the track at 15, travel 136 and grab offset 5, a pointer at 88 gives 68 / 136 = 0.5, or
	// 500 in a range of 0 to 1000. Beyond the track the fraction leaves 0 to 1, and SetValue
	// clamps the result.
	float fraction = (coordinate - fThumbGrabOffset - layout.trackStart) / layout.thumbTravel;
	// Scroll positions are whole pixels.
	SetValue(roundf(fMin + fraction * (fMax - fMin)));
}

void BScrollBar::StartRepeating()
{
	// Keeps to one runner at a time, so that steps never come at double rate.
	delete fRepeater;
	BMessage tick(kRepeatTick);
	fRepeater = new BMessageRunner(BMessenger(this), &tick, kRepeatInterval);
}

void BScrollBar::RepeatTick()
{
	// A tick already queued when the button is released can still arrive, and is dropped here.
	if (fTracking == kNotTracking || system_time() - fPressTime < kRepeatDelay)
		return;
	Layout layout = ComputeLayout();
	switch (fTracking) {
		case kTrackingDecrementArrow:
			// Repeating pauses while the pointer is off the arrow and goes on when it returns.
			if (ArrowFrame(layout, true).Contains(fPointer))
				StepBy(-fSmallStep);
			break;
		case kTrackingIncrementArrow:
			if (ArrowFrame(layout, false).Contains(fPointer))
				StepBy(fSmallStep);
			break;
		case kTrackingPage:
			PageTowards(AxisCoordinate(fPointer));
			break;
		default:
			break;
	}
}

void BScrollBar::StopTracking()
{
	delete fRepeater;
	fRepeater = NULL;
	if (fTracking == kNotTracking)
		return;
	fTracking = kNotTracking;
	Invalidate();
}

void BScrollBar::SetValue(float value)
{
	if (isnan(value))
		return;
	value = fminf(fMax, fmaxf(fMin, value));
	if (value == fValue)
		return;
	const Layout before = ComputeLayout();
	// Stored before ValueChanged scrolls the target, so if that position is reported back to
	// TargetScrolledTo, the equality test there ends the round trip.
	fValue = value;
	RedrawIfChanged(before);
	ValueChanged(value);
}

float BScrollBar::Value() const
{
	return fValue;
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == NULL)
		return;
	// Starts from the target's current position, so scrolling one axis leaves the other where it
	// was.
	BPoint where = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		where.y = newValue;
	else
		where.x = newValue;
	fTarget->ScrollTo(where);
}

// The view has already moved, so only the thumb follows. Calling ValueChanged here would scroll
// the view again.
void BScrollBar::TargetScrolledTo(float value)
{
	if (value == fValue)
		return;
	const Layout before = ComputeLayout();
	fValue = value;
	RedrawIfChanged(before);
}

void BScrollBar::SetProportion(float proportion)
{
	if (proportion == fProportion)
		return;
	const Layout before = ComputeLayout();
	fProportion = proportion;
	RedrawIfChanged(before);
}

float BScrollBar::Proportion() const
{
	return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
	if (!isfinite(min) || !isfinite(max))
		return;
	// An inverted range collapses to its minimum: 10 to 5 becomes 10 to 10, which cannot scroll.
	if (max < min)
		max = min;
	if (min == fMin && max == fMax)
		return;
	const Layout before = ComputeLayout();
	fMin = min;
	fMax = max;
	RedrawIfChanged(before);
	// Brings the value into the new range and scrolls the target if it had to move: 80 becomes 50
	// when the range shrinks to 0 to 50.
	SetValue(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	if (fTarget != NULL) {
		// A reference to the view's own slot for this axis, so assigning to it changes the view.
		// It is cleared only if it still names this bar, as another may have taken over.
		BScrollBar*& link = qb::InterfaceAccess::ScrollBarOf(fTarget, fOrientation);
		if (link == this)
			link = NULL;
	}
	fTarget = target;
	fTargetName.clear();
	if (fTarget == NULL)
		return;
	// A view has one bar per axis; the bar it had lets go of it.
	BScrollBar*& link = qb::InterfaceAccess::ScrollBarOf(fTarget, fOrientation);
	if (link != NULL && link != this)
		link->fTarget = NULL;
	link = this;
}

// The old target is released at once, even if the new name is NULL or finds no view.
void BScrollBar::SetTarget(const char* targetName)
{
	SetTarget((BView*)NULL);
	if (targetName == NULL)
		return;
	if (Window() != NULL)
		SetTarget(Window()->FindView(targetName));
	else
		fTargetName = targetName;
}

BView* BScrollBar::Target() const
{
	return fTarget;
}

orientation BScrollBar::Orientation() const
{
	return fOrientation;
}
