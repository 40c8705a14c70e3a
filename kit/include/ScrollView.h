// SPDX-License-Identifier: MIT
// A view that frames a target view with a border and scroll bars.
#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include <ScrollBar.h>
#include <View.h>

class BScrollView : public BView {
public:
	// Grows around target, which keeps its place: the scroll view takes the
	// target's frame extended by the border and the bars, and adopts the target.
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const;

	// Keeps the scroll view's frame; the target and the bars are refitted inside.
	virtual void SetBorder(border_style border);
	border_style Border() const;

	// Draws the fancy border in the keyboard-navigation colour; B_ERROR for the
	// other borders.
	virtual status_t SetBorderHighlighted(bool highlighted);
	bool IsBorderHighlighted() const;

private:
	BScrollView(const BScrollView&);
	BScrollView& operator=(const BScrollView&);

	void LayOutChildren();

	BView* fTarget;
	BScrollBar* fHorizontalBar;
	BScrollBar* fVerticalBar;
	border_style fBorder;
	bool fHighlighted;
};

#endif
