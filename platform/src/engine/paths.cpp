// EngFillPath, EngStrokePath and EngStrokeAndFillPath: paths rasterised by
// FreeType into the surface, within the clip, with the brush's painter.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/brush.h"
#include "engine/clip.h"
#include "engine/draw_target.h"
#include "engine/path_object.h"
#include "engine/raster.h"
#include "engine/xform.h"
#include "pxwin/engine_draw.h"

namespace {

// The pixels a path's points reach, widened by `margin` pixels.
RECTL PathPixels(PATHOBJ* ppo, double margin) {
  // Bounds come in 28.4 fixed point, sixteen units to a pixel. With no margin, a coordinate of 40
  // is 2.5 pixels, so floorPx gives 2 and ceilPx gives 3 + 1 = 4. The right and bottom edges are
  // exclusive and keep one spare pixel.
  RECTFX bounds;
  PATHOBJ_vGetBounds(ppo, &bounds);
  auto floorPx = [&](FIX v) { return static_cast<LONG>(std::floor(v / 16.0 - margin)); };
  auto ceilPx = [&](FIX v) { return static_cast<LONG>(std::ceil(v / 16.0 + margin)) + 1; };
  return {floorPx(bounds.xLeft), floorPx(bounds.yTop), ceilPx(bounds.xRight), ceilPx(bounds.yBottom)};
}

// Fills `outline` within `area` with the painter; the error as Outline::Fill's.
DWORD FillArea(const Outline& outline, bool evenOdd, const Region& area, const Painter& painter) {
  return outline.Fill(evenOdd, area.Bounds(), [&](LONG y, LONG x0, LONG x1) {
    ForEachClippedRun(area, y, x0, x1, [&](LONG yy, LONG a, LONG b) { painter.Paint(yy, a, b); });
  });
}

// The pen in device pixels.
StrokeStyle PenOf(const LINEATTRS& attrs, XFORMOBJ* pxo) {
  StrokeStyle style{};
  const bool geometric = (attrs.fl & LA_GEOMETRIC) != 0;
  const double scale = geometric ? LengthScale(pxo) : 1;
  if (geometric) {
    style.width = std::max(0.0, double(attrs.elWidth.e) * scale);
    style.join = attrs.iJoin;
    style.endCap = attrs.iEndCap;
    const double miter = attrs.eMiterLimit;
    style.miterLimit = std::isnan(miter) ? 1 : std::clamp(miter, 1.0, MOST_MITER_LIMIT);
  } else {
    style.width = std::max<LONG>(1, attrs.elWidth.l);
    style.join = JOIN_ROUND;
    style.endCap = ENDCAP_BUTT;
    style.miterLimit = 10;
  }
  // The thinnest line the device can draw is one pixel; the widest is as wide
  // as coordinates reach.
  style.width = std::clamp(style.width, 1.0, FARTHEST);
  if ((attrs.fl & LA_STYLED) && attrs.pstyle != nullptr && attrs.cstyle > 0) {
    for (ULONG i = 0; i < attrs.cstyle; ++i) {
      const double length = geometric ? double(attrs.pstyle[i].e) * scale : double(attrs.pstyle[i].l);
      style.dashes.push_back(std::max(0.0, length));
    }
    // An odd count runs twice, so that dashes and gaps alternate.
    if (style.dashes.size() % 2 == 1) style.dashes.insert(style.dashes.end(), style.dashes.begin(), style.dashes.end());
    style.dashOffset = geometric ? double(attrs.elStyleState.e) * scale : double(attrs.elStyleState.l);
    if (attrs.fl & LA_STARTGAP) style.dashOffset += style.dashes[0];
    if (!std::isfinite(style.dashOffset)) style.dashOffset = 0;
  } else if (attrs.fl & LA_ALTERNATE) {
    style.dashes = {1, 1};
  }
  return style;
}

// Sets the error of a drawing that failed.
bool Drawn(DWORD error) {
  if (error != ERROR_SUCCESS) SetLastError(error);
  return error == ERROR_SUCCESS;
}

bool Stroke(const SURFOBJ& so, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* origin,
            const LINEATTRS& attrs, MIX mix) {
  std::unique_ptr<Painter> painter = MakePainter(so, pbo, origin, mix);
  if (painter == nullptr) return false;
  const StrokeStyle pen = PenOf(attrs, pxo);
  const Region area = DrawingArea(pco, so.sizlBitmap, PathPixels(ppo, StrokeReach(pen)));
  if (area.Empty()) return true;
  return Drawn(StrokeFigures(FlattenPath(*PathOf(ppo)), pen, area.Bounds(),
                             [&](const Outline& outline) { return FillArea(outline, false, area, *painter); }));
}

bool Fill(const SURFOBJ& so, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin, MIX mix, FLONG options) {
  std::unique_ptr<Painter> painter = MakePainter(so, pbo, origin, mix);
  if (painter == nullptr) return false;
  const Region area = DrawingArea(pco, so.sizlBitmap, PathPixels(ppo, 0));
  if (area.Empty()) return true;
  return Drawn(FillArea(OutlineOfPath(*PathOf(ppo)), (options & FP_WINDINGMODE) == 0, area, *painter));
}

// Runs a drawing; memory running out fails it with ERROR_NOT_ENOUGH_MEMORY.
template <class Draw>
BOOL Guarded(Draw draw) {
  try {
    return draw() ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace

PXWINAPI BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  SURFOBJ so{};
  if (ppo == nullptr || !TakeSurface(pso, true, so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded([&] { return Fill(so, ppo, pco, pbo, pptlBrushOrg, mix, flOptions); });
}

PXWINAPI BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  SURFOBJ so{};
  if (ppo == nullptr || plineattrs == nullptr || !TakeSurface(pso, true, so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded([&] { return Stroke(so, ppo, pco, pxo, pbo, pptlBrushOrg, *plineattrs, mix); });
}

PXWINAPI BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  SURFOBJ so{};
  if (ppo == nullptr || plineattrs == nullptr || !TakeSurface(pso, true, so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The outline is drawn with the fill's mix, as with one mix for both.
  return Guarded([&] {
    return Fill(so, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
           Stroke(so, ppo, pco, pxo, pboStroke, pptlBrushOrg, *plineattrs, mixFill);
  });
}
