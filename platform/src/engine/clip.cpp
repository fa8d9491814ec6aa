// CLIPOBJ: clip regions the host makes and drivers and the engine enumerate.
#include "engine/clip.h"

#include <algorithm>
#include <new>

#include "engine/path_object.h"
#include "engine/raster.h"

namespace {

constexpr LONG PLANE = 0x3FFFFFFF;
// With the edges held to 0x3FFFFFFF, even the full width, 0x7FFFFFFE, fits in a signed 32-bit
// LONG.
constexpr RECTL WHOLE_PLANE = {-PLANE, -PLANE, PLANE, PLANE};

// Sets the CLIPOBJ fields the driver reads from the region.
void Describe(ClipObject& clip) {
  // Has to run after each change to `trivial` or `region`: DrawingArea and the enumeration go by
  // iDComplexity and rclBounds, not by `trivial`.
  clip.iMode = TC_RECTANGLES;
  if (clip.trivial) {
    clip.iDComplexity = DC_TRIVIAL;
    clip.iFComplexity = FC_RECT;
    clip.rclBounds = WHOLE_PLANE;
    return;
  }
  clip.rclBounds = clip.region.Bounds();
  // An empty region also counts as DC_RECT, so code that goes by rclBounds must test it for
  // emptiness, as CLIPOBJ_cEnumStart does.
  const bool rect = clip.region.Empty() || clip.region.IsRect();
  clip.iDComplexity = rect ? DC_RECT : DC_COMPLEX;
  clip.iFComplexity = rect ? FC_RECT : FC_COMPLEX;
  ++clip.iUniq;
}

// The rectangles in the order of a direction: rows down or up, each row's
// rectangles right or left.
void Order(std::vector<RECTL>& rects, ULONG direction) {
  // CD_ANY matches none of these tests and comes out as right and down.
  const bool up = direction == CD_RIGHTUP || direction == CD_LEFTUP;
  const bool left = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
  std::stable_sort(rects.begin(), rects.end(), [&](const RECTL& a, const RECTL& b) {
    if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
    return left ? a.left > b.left : a.left < b.left;
  });
}

}  // namespace

Region DrawingArea(const CLIPOBJ* pco, SIZEL size, const RECTL& bounds) {
  const RECTL surface = {std::max<LONG>(0, bounds.left), std::max<LONG>(0, bounds.top),
                         std::min<LONG>(size.cx, bounds.right), std::min<LONG>(size.cy, bounds.bottom)};
  // Trivial and rectangular clips are answered from the public fields alone. Only a complex one is
  // cast to ClipObject for its region, so it must really be one.
  if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) return Region::FromRect(surface);
  if (pco->iDComplexity == DC_RECT) {
    const RECTL& r = pco->rclBounds;
    return Region::FromRect({std::max(surface.left, r.left), std::max(surface.top, r.top),
                             std::min(surface.right, r.right), std::min(surface.bottom, r.bottom)});
  }
  return ClipOf(pco)->region.Intersect(surface);
}

PXWINAPI CLIPOBJ* EngCreateClip() {
  auto* clip = new (std::nothrow) ClipObject{};
  if (clip == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // `trivial` starts out true, so a new clip is DC_TRIVIAL until a region is set.
  Describe(*clip);
  return clip;
}

// The cast matters: `region` and `enumRects` are destroyed only if the delete goes through
// ClipObject. Null does nothing.
PXWINAPI void EngDeleteClip(CLIPOBJ* pco) { delete ClipOf(pco); }

// Takes a snapshot of the rectangles that CLIPOBJ_bEnum then hands out; a later change to the clip
// shows only after another start.
PXWINAPI ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  if (pco == nullptr || iType != CT_RECTANGLES || iDirection > CD_ANY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0xFFFFFFFF;
  }
  ClipObject& clip = *ClipOf(pco);
  if (pco->iDComplexity == DC_COMPLEX) {
    // Without bAll, a complex clip is cut to rclBounds as it stands now, which differs from the
    // region's own bounds only if someone has changed that field.
    clip.enumRects = bAll ? clip.region.Rects() : clip.region.Intersect(pco->rclBounds).Rects();
  } else {
    const RECTL& r = pco->rclBounds;
    clip.enumRects.clear();
    if (r.left < r.right && r.top < r.bottom) clip.enumRects.push_back(r);
  }
  Order(clip.enumRects, iDirection);
  clip.enumNext = 0;
  // Here 0xFFFFFFFF means "more than cLimit", not failure: with cLimit 10 and 25 rectangles, all
  // 25 are still ready to enumerate. A cLimit of 0 sets no limit.
  if (cLimit != 0 && clip.enumRects.size() > cLimit) return 0xFFFFFFFF;
  return static_cast<ULONG>(clip.enumRects.size());
}

PXWINAPI BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  auto* batch = reinterpret_cast<ENUMRECTS*>(pul);
  if (pco == nullptr || batch == nullptr || cj < offsetof(ENUMRECTS, arcl)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ClipObject& clip = *ClipOf(pco);
  // With arcl at offset 4 and 16-byte rectangles, a cj of 68 has room for 4, so 10 rectangles come
  // in batches of 4, 4 and 2.
  const size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  const size_t count = std::min(room, clip.enumRects.size() - clip.enumNext);
  // The batch's rectangles are as many as it has room for, from arcl on.
  RECTL* out = reinterpret_cast<RECTL*>(reinterpret_cast<BYTE*>(batch) + offsetof(ENUMRECTS, arcl));
  std::copy_n(clip.enumRects.begin() + static_cast<std::ptrdiff_t>(clip.enumNext), count, out);
  batch->c = static_cast<ULONG>(count);
  clip.enumNext += count;
  // The last batch comes with FALSE, so a caller must use the batch's rectangles before it acts on
  // the result.
  return clip.enumNext < clip.enumRects.size() ? TRUE : FALSE;
}

PXWINAPI PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  if (pco == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PATHOBJ* path = EngCreatePath();
  if (path == nullptr) return nullptr;
  const ClipObject& clip = *ClipOf(pco);
  const std::vector<RECTL> rects =
      pco->iDComplexity == DC_COMPLEX ? clip.region.Rects() : std::vector<RECTL>{pco->rclBounds};
  for (const RECTL& r : rects) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    // Path coordinates are in sixteenths of a pixel: the rectangle (1, 2)-(3, 5) starts at (16,
    // 32) and goes on through (48, 32), (48, 80) and (16, 80).
    POINTFIX corners[3] = {{r.right * 16, r.top * 16}, {r.right * 16, r.bottom * 16}, {r.left * 16, r.bottom * 16}};
    PATHOBJ_bMoveTo(path, {r.left * 16, r.top * 16});
    PATHOBJ_bPolyLineTo(path, corners, 3);
    PATHOBJ_bCloseFigure(path);
  }
  return path;
}

PXWINAPI BOOL PxSetClipRectangles(CLIPOBJ* pco, const RECTL* prcl, ULONG c) {
  if (pco == nullptr || (prcl == nullptr && c != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ClipObject& clip = *ClipOf(pco);
  // Cleared even when c is 0: no rectangles means that nothing may be drawn, not that there is no
  // clipping.
  clip.trivial = false;
  clip.region = Region::FromRects(std::vector<RECTL>(prcl, prcl + c));
  Describe(clip);
  return TRUE;
}

PXWINAPI BOOL PxIntersectClipRect(CLIPOBJ* pco, const RECTL* prcl) {
  if (pco == nullptr || prcl == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ClipObject& clip = *ClipOf(pco);
  // A trivial clip's region does not describe the whole plane, so the rectangle is taken as it is
  // instead of intersected. `trivial` must be read here before it is cleared.
  clip.region = clip.trivial ? Region::FromRect(*prcl) : clip.region.Intersect(*prcl);
  clip.trivial = false;
  Describe(clip);
  return TRUE;
}

PXWINAPI BOOL PxIntersectClipPath(CLIPOBJ* pco, PATHOBJ* ppo, FLONG flOptions) {
  if (pco == nullptr || ppo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ClipObject& clip = *ClipOf(pco);
  RECTFX bounds;
  PATHOBJ_vGetBounds(ppo, &bounds);
  // Only where both the path and the region can be.
  RECTL area = {bounds.xLeft >> 4, bounds.yTop >> 4, (bounds.xRight >> 4) + 1, (bounds.yBottom >> 4) + 1};
  // Narrowing to the region's bounds keeps `rows` no taller than the clip, however tall the path
  // is.
  if (!clip.trivial) {
    const RECTL r = clip.region.Bounds();
    area = {std::max(area.left, r.left), std::max(area.top, r.top), std::min(area.right, r.right),
            std::min(area.bottom, r.bottom)};
  }
  // One list of spans per row, with row area.top at index 0; the callback relies on Fill reporting
  // only rows within `area`. Where path and region are apart the height is held at 0.
  std::vector<std::vector<Span>> rows(static_cast<size_t>(std::max<LONG>(0, area.bottom - area.top)));
  const DWORD error = OutlineOfPath(*PathOf(ppo)).Fill((flOptions & FP_WINDINGMODE) == 0, area,
                                                       [&](LONG y, LONG x0, LONG x1) {
                                                         rows[static_cast<size_t>(y - area.top)].push_back({x0, x1});
                                                       });
  // The clip has not been touched yet, so a failed fill leaves it as it was.
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  const Region inside = Region::FromRows(area.top, rows);
  clip.region = clip.trivial ? inside : clip.region.Intersect(inside);
  clip.trivial = false;
  Describe(clip);
  return TRUE;
}

PXWINAPI BOOL PxCopyClip(CLIPOBJ* pcoTo, const CLIPOBJ* pcoFrom) {
  if (pcoTo == nullptr || pcoFrom == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ClipObject& to = *ClipOf(pcoTo);
  const ClipObject& from = *ClipOf(pcoFrom);
  // Only the clipping itself is copied. The target's running enumeration stays, and its public
  // fields are worked out afresh, so an rclBounds altered in the source does not carry over.
  to.trivial = from.trivial;
  to.region = from.region;
  Describe(to);
  return TRUE;
}
