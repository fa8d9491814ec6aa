// Helpers of the engine's drawing tests: a locked bitmap, palettes and
// translations that go away at the end of a test, and pixel counts.
#pragma once

#include <memory>

#include "engine/surface_support.h"
#include "pxwin/ddi.h"
#include "pxwin/engine_draw.h"

// A bitmap, locked, filled with one value.
class DrawTarget {
 public:
  DrawTarget(SIZEL size, ULONG format, BYTE fill = 0xFF, FLONG flags = BMF_TOPDOWN)
      : bitmap_(size, format, flags), so_(EngLockSurface(bitmap_.surface())) {
    std::memset(so_->pvBits, fill, so_->cjBits);
  }
  ~DrawTarget() { EngUnlockSurface(so_); }
  SURFOBJ* so() const { return so_; }
  ULONG At(LONG x, LONG y) const { return Pixel(*so_, x, y); }
  // Pixels of the rectangle whose value is `value`.
  LONG Count(ULONG value, RECTL r = {0, 0, 0x7FFF, 0x7FFF}) const {
    LONG n = 0;
    for (LONG y = std::max(r.top, LONG{0}); y < std::min(r.bottom, LONG{so_->sizlBitmap.cy}); ++y) {
      for (LONG x = std::max(r.left, LONG{0}); x < std::min(r.right, LONG{so_->sizlBitmap.cx}); ++x) n += At(x, y) == value;
    }
    return n;
  }

 private:
  ScopedBitmap bitmap_;
  SURFOBJ* so_;
};

struct PaletteDeleter {
  void operator()(HPALETTE__* p) const { EngDeletePalette(p); }
};
using Palette = std::unique_ptr<HPALETTE__, PaletteDeleter>;

// Black at 0 and white at 1, as the driver's 1-bit surface has them.
inline Palette MonoPalette() {
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  return Palette(EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0));
}
inline Palette GreyPalette() {
  ULONG colors[256];
  for (ULONG i = 0; i < 256; ++i) colors[i] = i | i << 8 | i << 16;
  return Palette(EngCreatePalette(PAL_INDEXED, 256, colors, 0, 0, 0));
}
inline Palette RgbPalette() { return Palette(EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0)); }

struct XlateDeleter {
  void operator()(XLATEOBJ* x) const { PxDeleteXlateObj(x); }
};
using Xlate = std::unique_ptr<XLATEOBJ, XlateDeleter>;
inline Xlate MakeXlate(HPALETTE from, HPALETTE to) { return Xlate(PxCreateXlateObj(from, to)); }

struct BrushDeleter {
  void operator()(BRUSHOBJ* b) const { PxDeleteBrushObj(b); }
};
using Brush = std::unique_ptr<BRUSHOBJ, BrushDeleter>;

struct ClipDeleter {
  void operator()(CLIPOBJ* c) const { EngDeleteClip(c); }
};
using Clip = std::unique_ptr<CLIPOBJ, ClipDeleter>;

struct PathDeleter {
  void operator()(PATHOBJ* p) const { EngDeletePath(p); }
};
using PathObj = std::unique_ptr<PATHOBJ, PathDeleter>;

// A closed polygon through `points` (pixels).
inline PathObj Polygon(std::initializer_list<POINTL> points) {
  PathObj path(EngCreatePath());
  bool first = true;
  for (const POINTL& p : points) {
    POINTFIX fix = {p.x * 16, p.y * 16};
    if (first) {
      PATHOBJ_bMoveTo(path.get(), fix);
    } else {
      PATHOBJ_bPolyLineTo(path.get(), &fix, 1);
    }
    first = false;
  }
  PATHOBJ_bCloseFigure(path.get());
  return path;
}
