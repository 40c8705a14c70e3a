// SPDX-License-Identifier: MIT
// A scroll bar: two arrows, a track and a thumb; its value is the scroll
// position of the target view on the bar's axis.
#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include "View.h"

#include <string>

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BMessageRunner;

namespace qb {
struct InterfaceAccess;
}

class QB_EXPORT BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	virtual ~BScrollBar();

	// Resolves a target given by name before the bar was in a window.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	// Arrows step by the small step and repeat while held, the track pages by
	// the large step towards the pointer, the thumb is dragged.
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	// Handles the mouse wheel and the bar's own repeat ticks.
	virtual void MessageReceived(BMessage* message);

	// Kept within the range; a change redraws the bar and calls ValueChanged.
	virtual void SetValue(float value);
	float Value() const;
	// Scrolls the target on the bar's axis, keeping its other coordinate.
	virtual void ValueChanged(float newValue);

	// The visible part of the content, 0 to 1; stored as given, clamped for drawing.
	virtual void SetProportion(float proportion);
	float Proportion() const;

	// Keeps the value within the new range, which may scroll the target.
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;

	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;

	void SetTarget(BView* target);
	// Finds the target by name in the bar's window, now or once attached.
	void SetTarget(const char* targetName);
	BView* Target() const;

	orientation Orientation() const;

private:
	friend struct qb::InterfaceAccess;

	BScrollBar(const BScrollBar&);
	BScrollBar& operator=(const BScrollBar&);

	enum Tracking {
		kNotTracking,
		kTrackingDecrementArrow,
		kTrackingIncrementArrow,
		kTrackingPage,
		kTrackingThumb
	};

	struct Layout;

	// Called by the target when it was scrolled: records the value and redraws
	// without scrolling the target again.
	void TargetScrolledTo(float value);

	Layout ComputeLayout() const;
	// Repaints the bar when a change shows in it: the thumb moved or resized
	// by a pixel, or the bar came to scroll or stopped. A list growing by a
	// row at a time changes its range every time, its thumb seldom.
	void RedrawIfChanged(const Layout& before);
	float AxisCoordinate(BPoint point) const;
	BRect ArrowFrame(const Layout& layout, bool decrement) const;
	bool CanScroll() const;
	void StepBy(float delta);
	void PageTowards(float coordinate);
	void DragThumbTo(float coordinate);
	void RepeatTick();
	void StartRepeating();
	void StopTracking();

	BView* fTarget;
	std::string fTargetName;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue;
	float fProportion;
	float fSmallStep;
	float fLargeStep;

	Tracking fTracking;
	BPoint fPointer;
	float fThumbGrabOffset;
	bigtime_t fPressTime;
	BMessageRunner* fRepeater;
};

#endif
