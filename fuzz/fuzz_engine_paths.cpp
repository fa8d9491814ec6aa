// The engine's path drawing: hostile paths (far, repeated and degenerate
// points, Béziers, closes), pens (widths, joins, caps, miter limits, dash
// patterns and offsets, transforms) and clip rectangles from the input, filled
// and stroked on a small 1-bit surface. Each call must finish, report a lack of
// memory only when memory ran out, and leave the pixels outside the clip alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pxwin/ddi.h"
#include "pxwin/engine_draw.h"
#include "pxwin/kernel.h"
#include "pxwin/surface.h"

namespace {

// The input as a stream of values; past its end every value is zero.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return v;
  }
  // Mostly lengths of everyday sizes, sometimes any float at all.
  FLOATL Length() {
    const std::uint8_t kind = Byte();
    if (kind < 0xF0) return static_cast<FLOATL>(Word() % 100000) / 1000.0f;
    const std::uint32_t bits = Word();
    FLOATL v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // A coordinate (28.4) near the surface, or anywhere a FIX reaches.
  FIX Coordinate() {
    const std::uint8_t kind = Byte();
    const std::uint32_t word = Word();
    if (kind < 0xE0) return static_cast<FIX>(word % 2048) - 512;
    return static_cast<FIX>(word);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Engine {
  HPALETTE rgb;
  HPALETTE mono;
  XLATEOBJ* xlate;
  BRUSHOBJ* black;
  Engine() {
    ULONG colors[2] = {0x000000, 0xFFFFFF};
    rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    mono = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    xlate = PxCreateXlateObj(rgb, mono);
    black = PxCreateBrushObj(0x000000, xlate);
  }
};

const ULONG JOINS[] = {JOIN_ROUND, JOIN_BEVEL, JOIN_MITER};
const ULONG CAPS[] = {ENDCAP_ROUND, ENDCAP_SQUARE, ENDCAP_BUTT};
constexpr ULONG MOST_PATH_POINTS = 4096;

PATHOBJ* MakePath(Bytes& in) {
  PATHOBJ* path = EngCreatePath();
  ULONG points = 0;
  while (in.More() && points < MOST_PATH_POINTS) {
    const std::uint8_t op = in.Byte();
    POINTFIX p[3];
    switch (op % 4) {
      case 0:
        PATHOBJ_bMoveTo(path, {in.Coordinate(), in.Coordinate()});
        points += 1;
        break;
      case 1: {
        // A run of lines, or one point again and again.
        const ULONG count = 1 + op / 4 % 8;
        const bool repeat = op >= 0x80;
        std::vector<POINTFIX> run;
        for (ULONG i = 0; i < count; ++i) {
          run.push_back(repeat && i > 0 ? run.back() : POINTFIX{in.Coordinate(), in.Coordinate()});
        }
        PATHOBJ_bPolyLineTo(path, run.data(), count);
        points += count;
        break;
      }
      case 2:
        for (POINTFIX& c : p) c = {in.Coordinate(), in.Coordinate()};
        PATHOBJ_bPolyBezierTo(path, p, 3);
        points += 3;
        break;
      default:
        PATHOBJ_bCloseFigure(path);
        break;
    }
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Engine engine;
  Bytes in(data, size);
  const SIZEL surfaceSize = {1 + in.Byte() % 64, 1 + in.Byte() % 64};
  const std::uint8_t flags = in.Byte();
  const std::uint8_t style = in.Byte();

  LINEATTRS pen{};
  pen.fl = (flags & 1 ? LA_GEOMETRIC : 0) | (flags & 2 ? LA_STYLED : 0) | (flags & 4 ? LA_ALTERNATE : 0) |
           (flags & 8 ? LA_STARTGAP : 0);
  pen.iJoin = JOINS[style % 3];
  pen.iEndCap = CAPS[style / 3 % 3];
  if (pen.fl & LA_GEOMETRIC) {
    pen.elWidth.e = in.Length();
  } else {
    pen.elWidth.l = static_cast<LONG>(in.Word() % 64);
  }
  pen.eMiterLimit = in.Length();
  std::vector<FLOAT_LONG> dashes(in.Byte() % 8);
  for (FLOAT_LONG& d : dashes) {
    if (pen.fl & LA_GEOMETRIC) {
      d.e = in.Length();
    } else {
      d.l = static_cast<LONG>(in.Word() % 32);
    }
  }
  pen.cstyle = static_cast<ULONG>(dashes.size());
  pen.pstyle = dashes.empty() ? nullptr : dashes.data();
  if (pen.fl & LA_GEOMETRIC) {
    pen.elStyleState.e = in.Length();
  } else {
    pen.elStyleState.l = static_cast<LONG>(in.Word());
  }
  XFORML scale{};
  scale.eM11 = scale.eM22 = flags & 16 ? in.Length() : 1.0f;
  XFORMOBJ* xform = PxCreateXformObj(&scale);

  CLIPOBJ* clip = nullptr;
  std::vector<RECTL> rects(flags & 32 ? 1 + in.Byte() % 4 : 0);
  for (RECTL& r : rects) {
    r.left = static_cast<LONG>(in.Byte() % 72) - 4;
    r.top = static_cast<LONG>(in.Byte() % 72) - 4;
    r.right = r.left + in.Byte() % 72;
    r.bottom = r.top + in.Byte() % 72;
  }
  if (!rects.empty()) {
    clip = EngCreateClip();
    PxSetClipRectangles(clip, rects.data(), static_cast<ULONG>(rects.size()));
  }
  PATHOBJ* path = MakePath(in);

  HBITMAP bitmap = EngCreateBitmap(surfaceSize, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  std::memset(so->pvBits, 0xFF, so->cjBits);
  const FLONG mode = flags & 64 ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  BOOL done = FALSE;
  switch (flags >> 7 | (style >= 0x80 ? 2 : 0)) {
    case 0: done = EngStrokePath(so, path, clip, xform, engine.black, nullptr, &pen, R2_COPYPEN); break;
    case 1: done = EngFillPath(so, path, clip, engine.black, nullptr, R2_COPYPEN, mode); break;
    default:
      done = EngStrokeAndFillPath(so, path, clip, xform, engine.black, &pen, engine.black, nullptr, R2_COPYPEN, mode);
      break;
  }
  // Nothing here runs out of memory: such a report hides another failure.
  if (!done && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) std::abort();
  for (LONG y = 0; y < surfaceSize.cy && clip != nullptr; ++y) {
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
    for (LONG x = 0; x < surfaceSize.cx; ++x) {
      const bool painted = (row[x / 8] >> (7 - x % 8) & 1) == 0;
      bool inside = false;
      for (const RECTL& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (painted && !inside) std::abort();
    }
  }
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  EngDeletePath(path);
  EngDeleteClip(clip);
  PxDeleteXformObj(xform);
  return 0;
}
