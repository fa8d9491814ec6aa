// Filling a large path into a band with EngFillPath, next to a memcpy of the
// band: a 600 dpi Letter page width, black and a halftoned grey, a disc of
// Béziers and a star of many points that crosses itself, on 1 and 8 bits
// per pixel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "memcpy_baseline.h"
#include "pxwin/ddi.h"
#include "pxwin/engine_draw.h"
#include "pxwin/surface.h"

namespace {

constexpr LONG WIDTH = 5104;
constexpr LONG ROWS = 2200;

// A disc filling most of the band, as four Béziers, and a star of 41 points
// over it; 28.4 coordinates.
PATHOBJ* LargePath() {
  PATHOBJ* path = EngCreatePath();
  auto fix = [](double v) { return static_cast<FIX>(std::lround(v * 16)); };
  const double cx = WIDTH / 2.0, cy = ROWS / 2.0, r = ROWS * 0.48, k = 0.5523 * r;
  PATHOBJ_bMoveTo(path, {fix(cx + r), fix(cy)});
  POINTFIX disc[12] = {{fix(cx + r), fix(cy + k)}, {fix(cx + k), fix(cy + r)}, {fix(cx), fix(cy + r)},
                       {fix(cx - k), fix(cy + r)}, {fix(cx - r), fix(cy + k)}, {fix(cx - r), fix(cy)},
                       {fix(cx - r), fix(cy - k)}, {fix(cx - k), fix(cy - r)}, {fix(cx), fix(cy - r)},
                       {fix(cx + k), fix(cy - r)}, {fix(cx + r), fix(cy - k)}, {fix(cx + r), fix(cy)}};
  PATHOBJ_bPolyBezierTo(path, disc, 12);
  PATHOBJ_bCloseFigure(path);
  std::vector<POINTFIX> star;
  for (int i = 0; i < 41; ++i) {
    const double a = 2 * M_PI * 20 * i / 41;
    star.push_back({fix(cx + WIDTH * 0.45 * std::cos(a)), fix(cy + ROWS * 0.45 * std::sin(a))});
  }
  PATHOBJ_bMoveTo(path, star[0]);
  PATHOBJ_bPolyLineTo(path, star.data() + 1, static_cast<ULONG>(star.size() - 1));
  PATHOBJ_bCloseFigure(path);
  return path;
}

void BM_FillLargePath(benchmark::State& state) {
  const auto format = static_cast<ULONG>(state.range(0));
  const ULONG rgb = static_cast<ULONG>(state.range(1));
  HBITMAP bitmap = EngCreateBitmap({WIDTH, ROWS}, 0, format, BMF_TOPDOWN, nullptr);
  std::vector<ULONG> colors;
  for (ULONG i = 0; i < (format == BMF_1BPP ? 2u : 256u); ++i) colors.push_back(format == BMF_1BPP ? i * 0xFFFFFF : i * 0x010101);
  HPALETTE rgbPalette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  HPALETTE device = EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colors.size()), colors.data(), 0, 0, 0);
  XLATEOBJ* toDevice = PxCreateXlateObj(rgbPalette, device);
  BRUSHOBJ* brush = PxCreateBrushObj(rgb, toDevice);
  if (bitmap == nullptr || brush == nullptr) {
    state.SkipWithError("no bitmap or brush");
    return;
  }
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  PATHOBJ* path = LargePath();
  for (auto _ : state) {
    if (!EngFillPath(so, path, nullptr, brush, nullptr, R2_COPYPEN, FP_ALTERNATEMODE)) {
      state.SkipWithError("the fill failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * so->cjBits);
  EngDeletePath(path);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  PxDeleteBrushObj(brush);
  PxDeleteXlateObj(toDevice);
  EngDeletePalette(device);
  EngDeletePalette(rgbPalette);
}
// Black, and a grey that the 1-bit surface halftones (the 8-bit one has it).
BENCHMARK(BM_FillLargePath)
    ->Args({BMF_1BPP, 0x000000})
    ->Args({BMF_1BPP, 0x2070B0})
    ->Args({BMF_8BPP, 0x000000})
    ->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) { MemcpyPages(state, static_cast<std::size_t>(state.range(0))); }
BENCHMARK(BM_Memcpy)->Arg(WIDTH / 8 * ROWS)->Arg(WIDTH * ROWS);

}  // namespace
