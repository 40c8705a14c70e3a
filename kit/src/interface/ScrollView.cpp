// SPDX-License-Identifier: MIT
#include <ScrollView.h>

#include "ControlLook.h"

namespace {

// Pixels the border takes on each side, used both to size the view around its target and to lay
// out the inside.
float BorderWidth(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}

// The target's frame grown by the border on every side and by the bars.
BRect FrameAround(const BView* target, bool horizontal, bool vertical, border_style border)
{
	BRect frame = target != NULL ? target->Frame() : BRect(0, 0, 0, 0);
	float width = BorderWidth(border);
	// A negative inset grows the frame, by 2 on every side for a fancy border.
	frame.InsetBy(-width, -width);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

// The frame is in the parent's coordinates. Width and Height are edge differences, as ResizeTo
// expects, not pixel counts.
void Place(BView* view, BRect frame)
{
	view->MoveTo(frame.LeftTop());
	view->ResizeTo(frame.Width(), frame.Height());
}

}  // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	: BView(FrameAround(target, horizontal, vertical, border), name, resizingMode,
		  flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target),
	  fHorizontalBar(NULL),
	  fVerticalBar(NULL),
	  fBorder(border),
	  fHighlighted(false)
{
	if (horizontal) {
		// The bar has no useful length yet; LayOutChildren gives it one. Passing the target here
		// already links the two.
		fHorizontalBar = new BScrollBar(BRect(0, 0, 0, B_H_SCROLL_BAR_HEIGHT), "_HSB_", target,
			0, 1000, B_HORIZONTAL);
		fHorizontalBar->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	}
	if (vertical) {
		fVerticalBar = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH, 0), "_VSB_", target,
			0, 1000, B_VERTICAL);
		fVerticalBar->SetResizingMode(B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT);
	}
	// Runs before the children are added, so that they join with their final frames and the
	// resizing modes start from those.
	LayOutChildren();

	if (fTarget != NULL)
		AddChild(fTarget);
	if (fHorizontalBar != NULL)
		AddChild(fHorizontalBar);
	if (fVerticalBar != NULL)
		AddChild(fVerticalBar);
	// Comes last, when the bars exist and all the children are in place.
	if (fTarget != NULL)
		fTarget->TargetedByScrollView(this);
}

BScrollView::~BScrollView()
{
	// The children go after this body; the bars must not reach a target deleted before them.
	if (fHorizontalBar != NULL)
		fHorizontalBar->SetTarget((BView*)NULL);
	if (fVerticalBar != NULL)
		fVerticalBar->SetTarget((BView*)NULL);
}

void BScrollView::LayOutChildren()
{
	// The bars overlap the innermost line of the border, which their own outline continues.
	BRect bounds = Bounds();
	float border = BorderWidth(fBorder);
	// The line the bars may cover: 1 pixel in from the edge for a fancy border, 0 for a plain one
	// or none.
	float outside = border > 0 ? border - 1 : 0;

	BRect inner = bounds.InsetByCopy(border, border);
	// Undoes what FrameAround added, so a target used to build the view keeps its size. With
	// bounds ending at 199 and a fancy border, the target ends at 197 less the bar width, and the
	// bar ends at 198.
	if (fVerticalBar != NULL)
		inner.right = bounds.right - border - B_V_SCROLL_BAR_WIDTH;
	if (fHorizontalBar != NULL)
		inner.bottom = bounds.bottom - border - B_H_SCROLL_BAR_HEIGHT;

	if (fTarget != NULL)
		Place(fTarget, inner);
	if (fVerticalBar != NULL) {
		// With both bars present each stops at the target's edge, leaving a corner that Draw
		// fills.
		float bottom = fHorizontalBar != NULL ? inner.bottom : bounds.bottom - outside;
		Place(fVerticalBar, BRect(inner.right + 1, bounds.top + outside, bounds.right - outside,
			bottom));
	}
	if (fHorizontalBar != NULL) {
		float right = fVerticalBar != NULL ? inner.right : bounds.right - outside;
		Place(fHorizontalBar, BRect(bounds.left + outside, inner.bottom + 1, right,
			bounds.bottom - outside));
	}
}

void BScrollView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	switch (fBorder) {
		case B_FANCY_BORDER:
			qb::DrawSunkenFrame(this, bounds, fHighlighted);
			break;
		case B_PLAIN_BORDER:
			SetHighColor(qb::OutlineColor());
			StrokeRect(bounds);
			break;
		default:
			break;
	}

	// Neither bar covers this square, so the view paints it itself, in the column of one bar and
	// the row of the other.
	if (fHorizontalBar != NULL && fVerticalBar != NULL) {
		BRect corner(fVerticalBar->Frame().left, fHorizontalBar->Frame().top,
			fVerticalBar->Frame().right, fHorizontalBar->Frame().bottom);
		SetHighColor(qb::PanelColor());
		FillRect(corner);
	}
}

void BScrollView::FrameResized(float newWidth, float newHeight)
{
	// The border moved with the edges; its old lines may show inside.
	Invalidate();
	BView::FrameResized(newWidth, newHeight);
}

// NULL when the view was built without a bar for that direction.
BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}

BView* BScrollView::Target() const
{
	return fTarget;
}

void BScrollView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	// Only a fancy border can be highlighted, so the state must not survive to reappear if that
	// border comes back.
	if (fBorder != B_FANCY_BORDER)
		fHighlighted = false;
	// The outer frame stays as it is; the target grows or shrinks by the difference in border
	// width.
	LayOutChildren();
	Invalidate();
}

border_style BScrollView::Border() const
{
	return fBorder;
}

status_t BScrollView::SetBorderHighlighted(bool highlighted)
{
	// Other borders refuse even a request to turn the highlight off, and nothing changes.
	if (fBorder != B_FANCY_BORDER)
		return B_ERROR;
	if (highlighted != fHighlighted) {
		fHighlighted = highlighted;
		Invalidate();
	}
	return B_OK;
}

bool BScrollView::IsBorderHighlighted() const
{
	return fHighlighted;
}
