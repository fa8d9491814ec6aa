// Shapes: rectangles, frames, 3D edges, focus rectangles, lines, polygons
// and ellipses (filled through the engine's rasteriser), single pixels.
#include <algorithm>
#include <cmath>

#include "engine/raster.h"
#include "gdi/gdi_objects.h"

namespace pxgdi {
namespace {

// Turns drawing calls in a DC's logical coordinates into clipped pixel writes on its target
// bitmap. Most calls resolve the handle, add the viewport offset once and then work in device
// pixels: lines step through Plot, boxes go to FillBox, and filled outlines become spans coloured
// by BrushAt. InvertRect and Ellipse pass logical coordinates on instead, because the functions
// they call add the offset themselves. Boxes leave out their right and bottom edges and lines
// leave out their last point, so shapes are built from sides that meet without overlap. The
// current position, viewport and clip live in the DC's state and carry over from call to call.
RECT ToDevice(const Dc& dc, const RECT& r) {
  const POINT v = dc.state.viewport;
  return RECT{r.left + v.x, r.top + v.y, r.right + v.x, r.bottom + v.y};
}

// A line of the pen's colour from (x0, y0) to (x1, y1) in device pixels,
// the last point left out.
void Line(Dc& dc, const Pen& pen, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (pen.style == PS_NULL) return;
  // Bresenham's method with dy kept negative, so one error term serves both axes. From (0, 0) to
  // (3, 1) the error starts at 3 - 1 = 2 and the pixels are (0, 0), (1, 0) and (2, 1). Equal end
  // points draw nothing.
  const LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  LONG error = dx + dy, step = 0;
  const LONG half = (pen.width - 1) / 2;
  while (x0 != x1 || y0 != y1) {
    // A dot pen draws every second step and a dash pen six steps out of nine; other styles draw
    // solid. Steps are counted from the start of this line, so the pattern begins anew at each
    // side of a shape.
    const bool on = pen.style == PS_DOT ? (step % 2 == 0) : pen.style == PS_DASH ? (step % 9 < 6) : true;
    if (on) {
      // A wide pen stamps a square at each step: width 3 covers offsets -1 to 1, width 2 covers 0
      // to 1, the extra pixel going right and down.
      for (LONG oy = -half; oy < pen.width - half; ++oy)
        for (LONG ox = -half; ox < pen.width - half; ++ox) Plot(dc, x0 + ox, y0 + oy, pen.color);
    }
    ++step;
    const LONG twice = 2 * error;
    if (twice >= dy) { error += dy; x0 += sx; }
    if (twice <= dx) { error += dx; y0 += sy; }
  }
}

// Falls back to the black stock pen when the state's handle no longer names a live pen, so callers
// get a usable reference. The object table owns the pen.
Pen& PenIn(Dc& dc) {
  if (Pen* pen = PenOf(dc.state.pen)) return *pen;
  return *PenOf(GetStockObject(BLACK_PEN));
}

// The same fallback as PenIn, with the white stock brush.
Brush& BrushIn(Dc& dc) {
  if (Brush* brush = BrushOf(dc.state.brush)) return *brush;
  return *BrushOf(GetStockObject(WHITE_BRUSH));
}

// Fills an outline given in device pixels with the DC's brush.
void FillOutline(Dc& dc, const Outline& outline) {
  const Brush& brush = BrushIn(dc);
  if (brush.hollow || dc.target == nullptr) return;
  // The spans are written straight to the target without the clip test of Plot, so the clip has to
  // be handed to the rasteriser here. A span runs from x0 up to but not including x1.
  outline.Fill(false, dc.state.clip, [&](LONG y, LONG x0, LONG x1) {
    for (LONG x = x0; x < x1; ++x) dc.target->Write(x, y, BrushAt(dc, brush, x, y));
  });
}

// Draws one ring, a pixel wide, and then shrinks r on the flagged sides, so that the next call
// draws just inside it. The bottom and right sides come last and therefore own the corners they
// share with the top and left. The pens are plain locals, not registered objects, and keep the
// default solid style and width 1.
void EdgeSide(Dc& dc, RECT& r, COLORREF topLeft, COLORREF bottomRight, UINT flags) {
  Pen a, b;
  a.color = topLeft;
  b.color = bottomRight;
  if (flags & BF_TOP) Line(dc, a, r.left, r.top, r.right, r.top);
  if (flags & BF_LEFT) Line(dc, a, r.left, r.top, r.left, r.bottom);
  if (flags & BF_BOTTOM) Line(dc, b, r.left, r.bottom - 1, r.right, r.bottom - 1);
  if (flags & BF_RIGHT) Line(dc, b, r.right - 1, r.top, r.right - 1, r.bottom);
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

}  // namespace
}  // namespace pxgdi

using namespace pxgdi;

PXWINAPI INT FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  Dc* dc = DcOf(handle);
  // Windows takes a brush handle below 32 as a system colour index + 1.
  const auto index = reinterpret_cast<ULONG_PTR>(brushHandle);
  // COLOR_WINDOW + 1 arrives as 6 and picks system brush 5. The limit of 31 matches the 31 entries
  // of the system colour table. A null handle takes the other branch, finds no brush and makes the
  // call return 0.
  const Brush* brush = index > 0 && index <= 31 ? BrushOf(GetSysColorBrush(static_cast<INT>(index - 1))) : BrushOf(brushHandle);
  if (dc == nullptr || rect == nullptr || brush == nullptr) return 0;
  FillBox(*dc, ToDevice(*dc, *rect), *brush);
  return 1;
}

PXWINAPI INT FrameRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  Dc* dc = DcOf(handle);
  const Brush* brush = BrushOf(brushHandle);
  if (dc == nullptr || rect == nullptr || brush == nullptr) return 0;
  const RECT r = ToDevice(*dc, *rect);
  // An empty rectangle counts as success with nothing drawn. Without this test the one-pixel
  // strips below would still paint.
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  FillBox(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *brush);
  FillBox(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *brush);
  FillBox(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, *brush);
  FillBox(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, *brush);
  return 1;
}

PXWINAPI BOOL InvertRect(HDC handle, const RECT* rect) {
  // Passes the logical rectangle unchanged, since the transfer behind PatBlt adds the viewport;
  // converting it here would shift it twice.
  return rect != nullptr && PatBlt(handle, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

PXWINAPI BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || rect == nullptr || dc->target == nullptr) return FALSE;
  const RECT r = ToDevice(*dc, *rect);
  const RECT& c = dc->state.clip;
  // Inverts every second pixel, chosen by the parity of its device coordinates. On a target that
  // stores full colours, drawing the same rectangle again restores the picture. It writes to the
  // target directly, so it must test the clip itself.
  auto flip = [&](LONG x, LONG y) {
    if (((x + y) & 1) || x < c.left || y < c.top || x >= c.right || y >= c.bottom) return;
    dc->target->Write(x, y, dc->target->Read(x, y) ^ 0xFFFFFF);
  };
  // Each pixel may be flipped just once, as a second flip would undo the first. The rows therefore
  // take the corners, the columns below start one pixel in, and the inner tests skip a far side
  // that coincides with the near one.
  for (LONG x = r.left; x < r.right; ++x) {
    flip(x, r.top);
    if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
  }
  for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
    flip(r.left, y);
    if (r.right - 1 > r.left) flip(r.right - 1, y);
  }
  return TRUE;
}

PXWINAPI BOOL DrawEdge(HDC handle, RECT* rect, UINT edge, UINT flags) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || rect == nullptr) return FALSE;
  RECT r = ToDevice(*dc, *rect);
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  // BF_MONO wins over BF_FLAT, and both draw a single ring whatever the edge argument says.
  if (flags & BF_MONO) {
    EdgeSide(*dc, r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME), flags);
  } else if (flags & BF_FLAT) {
    EdgeSide(*dc, r, shadow, shadow, flags);
  } else {
    // The outer ring must come before the inner one, because EdgeSide moves r inward. With both
    // rings on all four sides, a box of {0, 0, 10, 10} ends as {2, 2, 8, 8}, which is what
    // BF_MIDDLE fills and BF_ADJUST returns.
    if (edge & BDR_RAISEDOUTER) EdgeSide(*dc, r, light, dark, flags);
    else if (edge & BDR_SUNKENOUTER) EdgeSide(*dc, r, shadow, highlight, flags);
    if (edge & BDR_RAISEDINNER) EdgeSide(*dc, r, highlight, shadow, flags);
    else if (edge & BDR_SUNKENINNER) EdgeSide(*dc, r, dark, light, flags);
  }
  if (flags & BF_MIDDLE) {
    Brush face;
    face.color = GetSysColor(COLOR_BTNFACE);
    FillBox(*dc, r, face);
  }
  if (flags & BF_ADJUST) {
    // The remaining box is in device pixels, so the viewport is taken off again before the caller
    // gets it.
    const POINT v = dc->state.viewport;
    *rect = RECT{r.left - v.x, r.top - v.y, r.right - v.x, r.bottom - v.y};
  }
  return TRUE;
}

PXWINAPI BOOL Rectangle(HDC handle, INT left, INT top, INT right, INT bottom) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return FALSE;
  const RECT r = ToDevice(*dc, RECT{left, top, right, bottom});
  FillBox(*dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, BrushIn(*dc));
  const Pen& pen = PenIn(*dc);
  if (pen.style != PS_NULL) {
    // The four sides run clockwise, each starting at the point the one before left out. A 4 by 4
    // box gets 3 pixels per side, 12 in all, with no corner missing or drawn twice by a one-pixel
    // pen.
    Line(*dc, pen, r.left, r.top, r.right - 1, r.top);
    Line(*dc, pen, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    Line(*dc, pen, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    Line(*dc, pen, r.left, r.bottom - 1, r.left, r.top);
  } else {
    // Without a pen there is no border to draw, so the brush covers the whole box, edge pixels
    // included.
    FillBox(*dc, r, BrushIn(*dc));
  }
  return TRUE;
}

PXWINAPI BOOL Polygon(HDC handle, const POINT* points, INT count) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  const POINT v = dc->state.viewport;
  Outline outline;
  for (INT i = 0; i < count; ++i) {
    // Through the pixels' centres.
    const double x = points[i].x + v.x + 0.5, y = points[i].y + v.y + 0.5;
    if (i == 0) outline.MoveTo(x, y); else outline.LineTo(x, y);
  }
  outline.EndContour();
  FillOutline(*dc, outline);
  const Pen& pen = PenIn(*dc);
  // The outline is drawn after the fill so that it stays on top. The remainder joins the last
  // corner back to the first, which closes the figure even if the caller did not repeat the first
  // point.
  for (INT i = 0; i < count; ++i) {
    const POINT& a = points[i];
    const POINT& b = points[(i + 1) % count];
    Line(*dc, pen, a.x + v.x, a.y + v.y, b.x + v.x, b.y + v.y);
  }
  return TRUE;
}

PXWINAPI BOOL Polyline(HDC handle, const POINT* points, INT count) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  const POINT v = dc->state.viewport;
  // Unlike Polygon this does not close the figure, so the very last point stays undrawn. The DC's
  // current position is neither used nor moved.
  for (INT i = 0; i + 1 < count; ++i) Line(*dc, PenIn(*dc), points[i].x + v.x, points[i].y + v.y, points[i + 1].x + v.x, points[i + 1].y + v.y);
  return TRUE;
}

PXWINAPI BOOL Ellipse(HDC handle, INT left, INT top, INT right, INT bottom) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || right <= left || bottom <= top) return FALSE;
  // A polygon of 64 corners on the ellipse inside the box.
  constexpr INT CORNERS = 64;
  // The centre and radii refer to pixels, with the right and bottom edges left out. For left 0 and
  // right 9 the centre is 4 and the radius 4, so the corners span pixels 0 to 8. In a small box
  // neighbouring corners may round to the same point, which Line treats as nothing to draw.
  const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
  const double rx = (right - left - 1) / 2.0, ry = (bottom - top - 1) / 2.0;
  POINT points[CORNERS];
  for (INT i = 0; i < CORNERS; ++i) {
    const double angle = 2 * 3.14159265358979323846 * i / CORNERS;
    points[i] = POINT{static_cast<LONG>(std::lround(cx + rx * std::cos(angle))), static_cast<LONG>(std::lround(cy + ry * std::sin(angle)))};
  }
  return Polygon(handle, points, CORNERS);
}

PXWINAPI BOOL MoveToEx(HDC handle, INT x, INT y, POINT* previous) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return FALSE;
  if (previous != nullptr) *previous = dc->state.position;
  // The position is kept in logical coordinates; LineTo adds the viewport that is in force when it
  // draws.
  dc->state.position = POINT{x, y};
  return TRUE;
}

PXWINAPI BOOL LineTo(HDC handle, INT x, INT y) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return FALSE;
  const POINT v = dc->state.viewport;
  const POINT from = dc->state.position;
  Line(*dc, PenIn(*dc), from.x + v.x, from.y + v.y, x + v.x, y + v.y);
  // The position moves even when the pen draws nothing. The end point left out here is the first
  // pixel of the next LineTo.
  dc->state.position = POINT{x, y};
  return TRUE;
}

PXWINAPI COLORREF SetPixel(HDC handle, INT x, INT y, COLORREF color) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return CLR_INVALID;
  // Plot drops a pixel outside the clip, yet the call still answers the colour it was given, not
  // the one a palette target would store.
  Plot(*dc, x + dc->state.viewport.x, y + dc->state.viewport.y, color);
  return color;
}

PXWINAPI COLORREF GetPixel(HDC handle, INT x, INT y) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || dc->target == nullptr) return CLR_INVALID;
  const LONG dx = x + dc->state.viewport.x, dy = y + dc->state.viewport.y;
  const RECT& c = dc->state.clip;
  // Reading obeys the clip as drawing does, which also keeps Read within the bitmap as long as the
  // clip lies inside it.
  if (dx < c.left || dy < c.top || dx >= c.right || dy >= c.bottom) return CLR_INVALID;
  return dc->target->Read(dx, dy);
}

PXWINAPI INT GetClipBox(HDC handle, RECT* rect) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || rect == nullptr) return ERROR_REGION;
  const POINT v = dc->state.viewport;
  const RECT& c = dc->state.clip;
  *rect = RECT{c.left - v.x, c.top - v.y, c.right - v.x, c.bottom - v.y};
  return c.right > c.left && c.bottom > c.top ? SIMPLEREGION : NULLREGION;
}

PXWINAPI INT IntersectClipRect(HDC handle, INT left, INT top, INT right, INT bottom) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return ERROR_REGION;
  const RECT r = ToDevice(*dc, RECT{left, top, right, bottom});
  RECT& c = dc->state.clip;
  // The clip can only shrink here; a wider one comes back through RestoreDC if it was saved
  // before.
  c = RECT{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right), std::min(c.bottom, r.bottom)};
  // Boxes that do not meet give crossed edges. A clip of 0 to 10 cut with 20 to 30 yields left 20
  // and right 10, and is stored as the empty range 20 to 20.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c.right > c.left && c.bottom > c.top ? SIMPLEREGION : NULLREGION;
}

PXWINAPI BOOL SetViewportOrgEx(HDC handle, INT x, INT y, POINT* previous) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return FALSE;
  // The caller sees origins relative to the DC's base. With a base of (100, 50), setting (5, 5)
  // stores (105, 55), and the next call reports (5, 5) as the previous origin.
  if (previous != nullptr) *previous = POINT{dc->state.viewport.x - dc->base.x, dc->state.viewport.y - dc->base.y};
  dc->state.viewport = POINT{dc->base.x + x, dc->base.y + y};
  return TRUE;
}
