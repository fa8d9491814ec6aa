// EngFillPath, EngStrokePath and EngStrokeAndFillPath: paths rasterised by
// FreeType into the surface, within the clip, with the brush's painter.
#include <algorithm>
#include <cmath>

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

// Fills `outline` within `area` with the painter.
bool FillArea(const Outline& outline, bool evenOdd, const Region& area, const Painter& painter) {
  // The rasteriser is limited only to the area's bounding rectangle, which can include pixels
  // outside a region of several rectangles. Each run is therefore cut against the region itself
  // before the painter gets it.
  return outline.Fill(evenOdd, area.Bounds(), [&](LONG y, LONG x0, LONG x1) {
    ForEachClippedRun(area, y, x0, x1, [&](LONG yy, LONG a, LONG b) { painter.Paint(yy, a, b); });
  });
}

// The pen in device pixels.
StrokeStyle PenOf(const LINEATTRS& attrs, XFORMOBJ* pxo) {
  // The flag LA_GEOMETRIC decides which union member is read throughout: geometric pens hold
  // floating-point lengths (`e`) that are scaled by the transform, the others hold integers (`l`)
  // taken as pixels already.
  StrokeStyle style{};
  const bool geometric = (attrs.fl & LA_GEOMETRIC) != 0;
  const double scale = geometric ? LengthScale(pxo) : 1;
  if (geometric) {
    style.width = std::max(0.0, double(attrs.elWidth.e) * scale);
    style.join = attrs.iJoin;
    style.endCap = attrs.iEndCap;
    style.miterLimit = attrs.eMiterLimit;
  } else {
    style.width = std::max<LONG>(1, attrs.elWidth.l);
    style.join = JOIN_ROUND;
    style.endCap = ENDCAP_BUTT;
    style.miterLimit = 10;
  }
  // The thinnest line the device can draw is one pixel.
  style.width = std::max(style.width, 1.0);
  // Even entries of the dash list are drawn and odd ones skipped, which AddDashes relies on.
  // Negative lengths become zero.
  if ((attrs.fl & LA_STYLED) && attrs.pstyle != nullptr && attrs.cstyle > 0) {
    for (ULONG i = 0; i < attrs.cstyle; ++i) {
      const double length = geometric ? double(attrs.pstyle[i].e) * scale : double(attrs.pstyle[i].l);
      style.dashes.push_back(std::max(0.0, length));
    }
    // An odd count runs twice, so that dashes and gaps alternate.
    if (style.dashes.size() % 2 == 1) style.dashes.insert(style.dashes.end(), style.dashes.begin(), style.dashes.end());
    style.dashOffset = geometric ? double(attrs.elStyleState.e) * scale : double(attrs.elStyleState.l);
    // Moving the start past the first dash makes the figure begin in a gap: with lengths 6 and 2
    // the offset grows by 6, exactly where the gap of 2 starts.
    if (attrs.fl & LA_STARTGAP) style.dashOffset += style.dashes[0];
  } else if (attrs.fl & LA_ALTERNATE) {
    // One pixel on, one pixel off; the offset stays zero from the initialisation above.
    style.dashes = {1, 1};
  }
  return style;
}

// Strokes the flattened path as filled outlines. Nothing is rasterised when the clip, the surface
// and the widened bounds share no pixel, and that counts as success.
bool Stroke(const SURFOBJ& so, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* origin,
            const LINEATTRS& attrs, MIX mix) {
  std::unique_ptr<Painter> painter = MakePainter(so, pbo, origin, mix);
  if (painter == nullptr) return false;
  const StrokeStyle pen = PenOf(attrs, pxo);
  // A mitred corner can stick out far beyond the line, so the bounds grow with the miter limit:
  // width 4 and limit 10 widen them by 40 pixels.
  const double reach = pen.width * std::max(1.0, pen.join == JOIN_MITER ? pen.miterLimit : 1.0);
  const Region area = DrawingArea(pco, so.sizlBitmap, PathPixels(ppo, reach));
  if (area.Empty()) return true;
  // Stroke outlines overlap themselves at joins and crossings. The winding rule keeps those
  // overlaps filled, where even-odd would punch holes.
  const bool stroked = StrokeFigures(FlattenPath(*PathOf(ppo)), pen,
                                     [&](const Outline& outline) { return FillArea(outline, false, area, *painter); });
  if (!stroked) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return stroked;
}

bool Fill(const SURFOBJ& so, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin, MIX mix, FLONG options) {
  std::unique_ptr<Painter> painter = MakePainter(so, pbo, origin, mix);
  if (painter == nullptr) return false;
  const Region area = DrawingArea(pco, so.sizlBitmap, PathPixels(ppo, 0));
  if (area.Empty()) return true;
  // Even-odd is the rule unless FP_WINDINGMODE is set. Curves go in unflattened here, since
  // FreeType rasterises cubics itself.
  if (!FillArea(OutlineOfPath(*PathOf(ppo)), (options & FP_WINDINGMODE) == 0, area, *painter)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

}  // namespace

PXWINAPI BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  SURFOBJ so{};
  if (ppo == nullptr || !TakeSurface(pso, true, so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Fill(so, ppo, pco, pbo, pptlBrushOrg, mix, flOptions) ? TRUE : FALSE;
}

PXWINAPI BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  SURFOBJ so{};
  if (ppo == nullptr || plineattrs == nullptr || !TakeSurface(pso, true, so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Stroke(so, ppo, pco, pxo, pbo, pptlBrushOrg, *plineattrs, mix) ? TRUE : FALSE;
}

PXWINAPI BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  SURFOBJ so{};
  // The checks run left to right, so the surface is taken only once both pointers are known to be
  // set. The fill goes first so that the outline lies on top, and a failed fill skips the stroke.
  if (ppo == nullptr || plineattrs == nullptr || !TakeSurface(pso, true, so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The outline is drawn with the fill's mix, as with one mix for both.
  const bool done = Fill(so, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
                    Stroke(so, ppo, pco, pxo, pboStroke, pptlBrushOrg, *plineattrs, mixFill);
  return done ? TRUE : FALSE;
}
