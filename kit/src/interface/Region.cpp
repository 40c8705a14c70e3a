// SPDX-License-Identifier: MIT
#include <Region.h>

#include "interface/RegionAccess.h"

#include <math.h>
#include <stdio.h>


namespace qb {

// Far beyond any surface, and far from int32 overflow in pixman's arithmetic.
static const int32 kCoordinateLimit = 1 << 28;

// Reads the raw fStorage bytes of a BRegion as the pixman region that lives in them. Each
// constructor initialises that region before anything else uses it.
struct RegionAccess {
	static pixman_region32_t* Data(BRegion& region)
	{
		return reinterpret_cast<pixman_region32_t*>(region.fStorage);
	}
	static const pixman_region32_t* Data(const BRegion& region)
	{
		return reinterpret_cast<const pixman_region32_t*>(region.fStorage);
	}
};

// The pixman region is built in place inside fStorage, so it must fit in four pointers and need no
// stricter alignment than one.
static_assert(sizeof(pixman_region32_t) <= sizeof(void* [4]), "BRegion storage too small");
static_assert(alignof(pixman_region32_t) <= alignof(void*), "BRegion storage misaligned");

const pixman_region32_t& RegionData(const BRegion& region)
{
	return *RegionAccess::Data(region);
}

pixman_region32_t& RegionData(BRegion& region)
{
	return *RegionAccess::Data(region);
}

// Rounds to the nearest pixel with halves going up: 2.5 gives 3 and -2.5 gives -2. The limits are
// tested while the value is still a double, since casting one that int32 cannot hold is undefined.
// NaN would slip through both tests, so callers reject it first.
static int32 PixelOf(float coordinate)
{
	double rounded = floor((double)coordinate + 0.5);
	if (rounded < -kCoordinateLimit)
		return -kCoordinateLimit;
	if (rounded > kCoordinateLimit)
		return kCoordinateLimit;
	return (int32)rounded;
}

bool PixelRect(BRect rect, render::IntRect* pixels)
{
	// Written so that NaN fails: every comparison with it is false.
	if (!(rect.left <= rect.right && rect.top <= rect.bottom))
		return false;
	render::IntRect result = {PixelOf(rect.left), PixelOf(rect.top), PixelOf(rect.right),
		PixelOf(rect.bottom)};
	if (!result.IsValid())
		return false;
	*pixels = result;
	return true;
}

bool PixelPoint(BPoint point, int32* x, int32* y)
{
	if (isnan(point.x) || isnan(point.y))
		return false;
	*x = PixelOf(point.x);
	*y = PixelOf(point.y);
	return true;
}

// Turns inclusive edges into pixman's box, whose far edges are exclusive: 0 to 9 becomes x1 0, x2
// 10. False means there is nothing to cover, and the box must not be used then.
static bool BoxOf(const clipping_rect& rect, pixman_box32_t* box)
{
	if (rect.left > rect.right || rect.top > rect.bottom)
		return false;
	auto clamp = [](int64 value) {
		return (int32)(value < -kCoordinateLimit ? -kCoordinateLimit
			: value > kCoordinateLimit ? kCoordinateLimit : value);
	};
	box->x1 = clamp(rect.left);
	box->y1 = clamp(rect.top);
	// Widened before the addition, because a right edge at the top of int32 would overflow.
	box->x2 = clamp((int64)rect.right + 1);
	box->y2 = clamp((int64)rect.bottom + 1);
	// A rectangle wholly beyond a limit collapses here: 2^28 + 5 to 2^28 + 9 clamps to 2^28 on
	// both sides and is dropped.
	return box->x1 < box->x2 && box->y1 < box->y2;
}

static bool BoxOf(BRect rect, pixman_box32_t* box)
{
	render::IntRect pixels;
	if (!PixelRect(rect, &pixels))
		return false;
	box->x1 = pixels.left;
	box->y1 = pixels.top;
	// PixelRect has clamped the edges, so adding 1 stays well within int32.
	box->x2 = pixels.right + 1;
	box->y2 = pixels.bottom + 1;
	return true;
}

// Goes back from exclusive to inclusive far edges, so a box from 0 to 10 reads as 0 to 9.
static BRect RectOf(const pixman_box32_t& box)
{
	return BRect(box.x1, box.y1, box.x2 - 1, box.y2 - 1);
}

static clipping_rect ClippingRectOf(const pixman_box32_t& box)
{
	return clipping_rect{box.x1, box.y1, box.x2 - 1, box.y2 - 1};
}

// Stands for "no rectangle": the far edges lie before the near ones. An empty region's frame and
// an index out of range both give it.
static const clipping_rect kInvalidClippingRect = {0, 0, -1, -1};

}  // namespace qb

using qb::RegionAccess;

BRegion::BRegion()
{
	pixman_region32_init(RegionAccess::Data(*this));
}

BRegion::BRegion(const BRegion& other)
{
	// pixman's copy looks at what the destination already holds, so the storage must be a valid
	// empty region first.
	pixman_region32_init(RegionAccess::Data(*this));
	pixman_region32_copy(RegionAccess::Data(*this), RegionAccess::Data(other));
}

BRegion::BRegion(BRect rect)
{
	pixman_region32_init(RegionAccess::Data(*this));
	Set(rect);
}

BRegion::BRegion(const clipping_rect& rect)
{
	pixman_region32_init(RegionAccess::Data(*this));
	Set(rect);
}

BRegion::~BRegion()
{
	// Frees the rectangle list that pixman allocates once a region needs more than one box.
	pixman_region32_fini(RegionAccess::Data(*this));
}

BRegion& BRegion::operator=(const BRegion& other)
{
	if (this != &other)
		pixman_region32_copy(RegionAccess::Data(*this), RegionAccess::Data(other));
	return *this;
}

bool BRegion::operator==(const BRegion& other) const
{
	const pixman_region32_t* data = RegionAccess::Data(*this);
	const pixman_region32_t* otherData = RegionAccess::Data(other);
	// A region that became empty keeps a corner of its old extents, which
	// pixman compares: empty equals empty, whatever emptied it.
	const bool empty = !pixman_region32_not_empty(data);
	const bool otherEmpty = !pixman_region32_not_empty(otherData);
	if (empty || otherEmpty)
		return empty && otherEmpty;
	return pixman_region32_equal(data, otherData);
}

// Replaces the whole region. A rectangle that BoxOf rejects leaves it empty, not as it was.
void BRegion::Set(BRect rect)
{
	pixman_box32_t box;
	if (qb::BoxOf(rect, &box))
		pixman_region32_reset(RegionAccess::Data(*this), &box);
	else
		MakeEmpty();
}

void BRegion::Set(clipping_rect rect)
{
	pixman_box32_t box;
	if (qb::BoxOf(rect, &box))
		pixman_region32_reset(RegionAccess::Data(*this), &box);
	else
		MakeEmpty();
}

BRect BRegion::Frame() const
{
	const pixman_region32_t* data = RegionAccess::Data(*this);
	// The extents of an emptied region are not meaningful, so emptiness is tested before they are
	// read.
	if (!pixman_region32_not_empty(data))
		return BRect();
	return qb::RectOf(data->extents);
}

clipping_rect BRegion::FrameInt() const
{
	const pixman_region32_t* data = RegionAccess::Data(*this);
	if (!pixman_region32_not_empty(data))
		return qb::kInvalidClippingRect;
	return qb::ClippingRectOf(data->extents);
}

int32 BRegion::CountRects() const
{
	return pixman_region32_n_rects(RegionAccess::Data(*this));
}

// Indexes follow pixman's order, in bands from top to bottom and left to right within a band.
// Changing the region can renumber them.
BRect BRegion::RectAt(int32 index) const
{
	int count = 0;
	const pixman_box32_t* boxes = pixman_region32_rectangles(RegionAccess::Data(*this), &count);
	if (index < 0 || index >= count)
		return BRect();
	return qb::RectOf(boxes[index]);
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
	int count = 0;
	const pixman_box32_t* boxes = pixman_region32_rectangles(RegionAccess::Data(*this), &count);
	if (index < 0 || index >= count)
		return qb::kInvalidClippingRect;
	return qb::ClippingRectOf(boxes[index]);
}

bool BRegion::Intersects(BRect rect) const
{
	pixman_box32_t box;
	// pixman answers out, in or partly in; the last two both count as intersecting.
	return qb::BoxOf(rect, &box)
		&& pixman_region32_contains_rectangle(RegionAccess::Data(*this), &box)
			!= PIXMAN_REGION_OUT;
}

bool BRegion::Intersects(clipping_rect rect) const
{
	pixman_box32_t box;
	return qb::BoxOf(rect, &box)
		&& pixman_region32_contains_rectangle(RegionAccess::Data(*this), &box)
			!= PIXMAN_REGION_OUT;
}

bool BRegion::Contains(BPoint point) const
{
	int32 x;
	int32 y;
	// A NaN coordinate lies in no region, and the short circuit keeps the unset x and y from being
	// read.
	return qb::PixelPoint(point, &x, &y) && Contains(x, y);
}

bool BRegion::Contains(int32 x, int32 y) const
{
	return pixman_region32_contains_point(RegionAccess::Data(*this), x, y, NULL);
}

void BRegion::PrintToStream() const
{
	int count = 0;
	const pixman_box32_t* boxes = pixman_region32_rectangles(RegionAccess::Data(*this), &count);
	BRect frame = Frame();
	printf("BRegion: %d rects, frame = BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", count,
		frame.left, frame.top, frame.right, frame.bottom);
	for (int i = 0; i < count; i++) {
		printf("  BRect(l:%d, t:%d, r:%d, b:%d)\n", boxes[i].x1, boxes[i].y1, boxes[i].x2 - 1,
			boxes[i].y2 - 1);
	}
}

void BRegion::OffsetBy(int32 dx, int32 dy)
{
	pixman_region32_t* data = RegionAccess::Data(*this);
	if (!pixman_region32_not_empty(data) || (dx == 0 && dy == 0))
		return;
	// Keep only what stays within the coordinate limits once moved, so the
	// translation cannot overflow.
	const int64 limit = qb::kCoordinateLimit;
	// Finds the span that is still within the limits after the move. With delta 100 it runs from
	// -2^28 to 2^28 - 100; with delta -100, from -2^28 + 100 to 2^28.
	auto keep = [](int64 delta, int64* low, int64* high) {
		*low = -limit - delta;
		*high = limit - delta;
		if (*low < -limit)
			*low = -limit;
		if (*high > limit)
			*high = limit;
	};
	int64 left;
	int64 right;
	int64 top;
	int64 bottom;
	keep(dx, &left, &right);
	keep(dy, &top, &bottom);
	// A shift of 2^29 or more, either way, leaves no such span, so the whole region would move out
	// of range.
	if (left >= right || top >= bottom) {
		MakeEmpty();
		return;
	}
	const pixman_box32_t& extents = data->extents;
	// The extents bound every box, so the costlier intersection is needed only when they stick out
	// of the span.
	if (extents.x1 < left || extents.x2 > right || extents.y1 < top || extents.y2 > bottom) {
		pixman_region32_intersect_rect(data, data, (int)left, (int)top, (unsigned)(right - left),
			(unsigned)(bottom - top));
	}
	pixman_region32_translate(data, dx, dy);
}

void BRegion::OffsetBy(const BPoint& delta)
{
	int32 dx;
	int32 dy;
	// Fractions round to whole pixels, so 2.5 moves by 3. A NaN delta leaves the region where it
	// is.
	if (qb::PixelPoint(delta, &dx, &dy))
		OffsetBy(dx, dy);
}

void BRegion::MakeEmpty()
{
	pixman_region32_clear(RegionAccess::Data(*this));
}

// Unlike Set, a rejected rectangle changes nothing here.
void BRegion::Include(BRect rect)
{
	pixman_box32_t box;
	if (qb::BoxOf(rect, &box)) {
		pixman_region32_union_rect(RegionAccess::Data(*this), RegionAccess::Data(*this), box.x1,
			box.y1, box.x2 - box.x1, box.y2 - box.y1);
	}
}

void BRegion::Include(const clipping_rect& rect)
{
	pixman_box32_t box;
	if (qb::BoxOf(rect, &box)) {
		pixman_region32_union_rect(RegionAccess::Data(*this), RegionAccess::Data(*this), box.x1,
			box.y1, box.x2 - box.x1, box.y2 - box.y1);
	}
}

void BRegion::Include(const BRegion* region)
{
	if (region != NULL) {
		pixman_region32_union(RegionAccess::Data(*this), RegionAccess::Data(*this),
			RegionAccess::Data(*region));
	}
}

void BRegion::Exclude(BRect rect)
{
	// An invalid rectangle makes an empty region, and subtracting that removes nothing.
	BRegion other(rect);
	Exclude(&other);
}

void BRegion::Exclude(const clipping_rect& rect)
{
	BRegion other(rect);
	Exclude(&other);
}

void BRegion::Exclude(const BRegion* region)
{
	if (region != NULL) {
		pixman_region32_subtract(RegionAccess::Data(*this), RegionAccess::Data(*this),
			RegionAccess::Data(*region));
	}
}

// NULL leaves the region uncut; an empty region, by contrast, empties it.
void BRegion::IntersectWith(const BRegion* region)
{
	if (region != NULL) {
		pixman_region32_intersect(RegionAccess::Data(*this), RegionAccess::Data(*this),
			RegionAccess::Data(*region));
	}
}

void BRegion::ExclusiveInclude(const BRegion* region)
{
	if (region == NULL)
		return;
	// The overlap must be taken before Include merges the two. For 0 to 9 and 5 to 14, the union 0
	// to 14 loses 5 to 9 and leaves 0 to 4 and 10 to 14. Given itself, the region ends up empty.
	BRegion both(*this);
	both.IntersectWith(region);
	Include(region);
	Exclude(&both);
}
