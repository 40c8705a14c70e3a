// SPDX-License-Identifier: MIT
// A view: a rectangle of a window that draws itself and takes input. Views
// form a tree; a view's coordinate system has its origin where its bounds say.
#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>
#include <Region.h>

class BMessage;
class BScrollBar;
class BScrollView;
class BWindow;

namespace qb {
struct InterfaceAccess;
struct ViewClipping;
class WindowState;
}

// Resizing modes: each view edge follows the parent's left/top, right/bottom
// or centre when the parent is resized. Four nibbles: left, top, right, bottom.
#define _VIEW_TOP_ 1UL
#define _VIEW_LEFT_ 2UL
#define _VIEW_BOTTOM_ 3UL
#define _VIEW_RIGHT_ 4UL
#define _VIEW_CENTER_ 5UL
#define _rule_(l, t, r, b) (((l) << 12) | ((t) << 8) | ((r) << 4) | (b))

enum {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_ALL_SIDES = _rule_(_VIEW_LEFT_, _VIEW_TOP_, _VIEW_RIGHT_, _VIEW_BOTTOM_),
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,

	B_FOLLOW_LEFT = _rule_(_VIEW_LEFT_, 0, _VIEW_LEFT_, 0),
	B_FOLLOW_RIGHT = _rule_(_VIEW_RIGHT_, 0, _VIEW_RIGHT_, 0),
	B_FOLLOW_LEFT_RIGHT = _rule_(_VIEW_LEFT_, 0, _VIEW_RIGHT_, 0),
	B_FOLLOW_H_CENTER = _rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0),

	B_FOLLOW_TOP = _rule_(0, _VIEW_TOP_, 0, _VIEW_TOP_),
	B_FOLLOW_BOTTOM = _rule_(0, _VIEW_BOTTOM_, 0, _VIEW_BOTTOM_),
	B_FOLLOW_TOP_BOTTOM = _rule_(0, _VIEW_TOP_, 0, _VIEW_BOTTOM_),
	B_FOLLOW_V_CENTER = _rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_)
};

// View flags.
enum {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000UL,
	B_WILL_DRAW = 0x20000000UL,
	B_PULSE_NEEDED = 0x10000000UL,
	B_NAVIGABLE_JUMP = 0x08000000UL,
	B_FRAME_EVENTS = 0x04000000UL,
	B_NAVIGABLE = 0x02000000UL,
	B_SUBPIXEL_PRECISE = 0x01000000UL,
	B_DRAW_ON_CHILDREN = 0x00800000UL,
	B_INPUT_METHOD_AWARE = 0x00400000UL
};

// SetEventMask: which events reach the view wherever they happen.
enum {
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002
};

// SetEventMask options.
enum {
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004,
	B_FULL_POINTER_HISTORY = 0x00000008
};

// The transit argument of MouseMoved.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	// Hooks, called on the window's thread.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();

	virtual void MessageReceived(BMessage* message);

	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);

	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	// The default moves the focus on B_TAB (Shift-Tab backwards).
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();

	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void TargetedByScrollView(BScrollView* scrollView);

	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;

	// The tree.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const;
	BWindow* Window() const;
	// Searches this view's subtree, this view included.
	BView* FindView(const char* name) const;

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;

	// Geometry: the frame in the parent's coordinates, the bounds in the view's own.
	BRect Bounds() const;
	BRect Frame() const;

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;

	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);

	// Moves the bounds' left-top to where; what stays in sight is moved by a
	// pixel copy and only what comes into sight is drawn.
	virtual void ScrollTo(BPoint where);
	void ScrollTo(float x, float y);
	void ScrollBy(float dx, float dy);

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual void SetResizingMode(uint32 mode);
	uint32 ResizingMode() const;
	virtual void SetFlags(uint32 flags);
	uint32 Flags() const;

	// Input.
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask();
	// Like SetEventMask, but only until the buttons are released.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

	// Drawing state.
	void SetHighColor(rgb_color color);
	void SetHighColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color LowColor() const;
	// The colour updates erase to; B_TRANSPARENT_COLOR: no erase.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color ViewColor() const;

	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;

	// The mask says which attributes to take; the default (B_FONT_ALL) takes all.
	virtual void SetFont(const BFont* font, uint32 mask = 0x000001FF);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	void MovePenTo(BPoint where);
	void MovePenTo(float x, float y);
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const;

	// Drawing, in view coordinates, clipped to the visible part of the view.
	void StrokeLine(BPoint end, pattern stipple = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern stipple = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern stipple = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern stipple = B_SOLID_HIGH);
	void FillRegion(BRegion* region, pattern stipple = B_SOLID_HIGH);
	void InvertRect(BRect rect);
	// The point is the start of the baseline; the pen ends after the string.
	void DrawString(const char* string);
	void DrawString(const char* string, BPoint where);
	void DrawString(const char* string, int32 length);
	void DrawString(const char* string, int32 length, BPoint where);

	// Narrows drawing to region (view coordinates) until lifted with NULL.
	void ConstrainClippingRegion(BRegion* region);
	// Where drawing lands now, in view coordinates.
	void GetClippingRegion(BRegion* region) const;

	void Invalidate();
	void Invalidate(BRect rect);
	void Invalidate(const BRegion* region);

	// Moves drawn pixels of the view from source to destination; what could
	// not be filled from visible pixels is invalidated.
	void CopyBits(BRect source, BRect destination);

	// Sync waits until what was drawn is on the display; Flush does not wait.
	void Sync() const;
	void Flush() const;

private:
	friend struct qb::InterfaceAccess;

	BView(const BView&);
	BView& operator=(const BView&);

	enum AttachStage {
		kDetached,
		kAwaitingAttached,
		kAwaitingAllAttached,
		kAttached
	};

	qb::WindowState* State() const;
	void AttachSubtree(BWindow* window);
	void RunAttachedHooks();
	void RunAllAttachedHooks();
	void RunDetachedHooks();
	void RunAllDetachedHooks();
	void DetachSubtree();
	void SetFrame(BRect frame);
	void ParentResized(float dx, float dy);
	void InvalidateFrame();
	// Pre-order walk of the tree below top, top excluded.
	BView* NextInTree(const BView* top) const;
	BView* PreviousInTree(const BView* top) const;

	BWindow* fWindow;
	BView* fParent;
	BView* fFirstChild;
	BView* fLastChild;
	BView* fNextSibling;
	BView* fPreviousSibling;
	AttachStage fAttachStage;

	BRect fFrame;
	BPoint fScrollOffset;
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHideLevel;

	rgb_color fHighColor;
	rgb_color fLowColor;
	rgb_color fViewColor;
	drawing_mode fDrawingMode;
	BFont fFont;
	BPoint fPenLocation;

	uint32 fEventMask;
	uint32 fEventOptions;
	uint32 fMouseEventMask;
	uint32 fMouseEventOptions;

	qb::ViewClipping* fClipping;

	BScrollBar* fVerScroller;
	BScrollBar* fHorScroller;
};

#endif
