// Grey bands to one bit per pixel: a 600 dpi Letter page of grey (5104 x
// 6600 pixels, one band) dithered with the standard screen, in pages per
// second, next to a memcpy of the same grey page.
#include "job/dither.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "memcpy_baseline.h"
#include "pxwin/surface.h"

namespace {

constexpr LONG WIDTH = 5104;
constexpr LONG HEIGHT = 6600;

SURFOBJ* LockedBitmap(ULONG format, HSURF& handle) {
  handle = reinterpret_cast<HSURF>(EngCreateBitmap({WIDTH, HEIGHT}, 0, format, BMF_TOPDOWN, nullptr));
  return handle == nullptr ? nullptr : EngLockSurface(handle);
}

void BM_DitherPage(benchmark::State& state) {
  HSURF greyHandle = nullptr;
  HSURF bitsHandle = nullptr;
  SURFOBJ* grey = LockedBitmap(BMF_8BPP, greyHandle);
  SURFOBJ* bits = LockedBitmap(BMF_1BPP, bitsHandle);
  if (grey == nullptr || bits == nullptr) {
    state.SkipWithError("no bitmaps");
    return;
  }
  // A ramp across the page, so that every threshold decides some pixels.
  for (LONG y = 0; y < HEIGHT; ++y) {
    BYTE* row = static_cast<BYTE*>(grey->pvScan0) + std::ptrdiff_t{y} * grey->lDelta;
    for (LONG x = 0; x < WIDTH; ++x) row[x] = static_cast<BYTE>((x + y) & 0xFF);
  }
  auto device = std::make_unique<DeviceRecord>();
  for (auto _ : state) {
    DitherGrey(device.get(), *grey, *bits, StandardScreen());
    benchmark::DoNotOptimize(bits->pvBits);
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  EngUnlockSurface(grey);
  EngUnlockSurface(bits);
  EngDeleteSurface(greyHandle);
  EngDeleteSurface(bitsHandle);
}
BENCHMARK(BM_DitherPage)->Unit(benchmark::kMillisecond);

void BM_MemcpyGreyPage(benchmark::State& state) { MemcpyPages(state, std::size_t{WIDTH} * HEIGHT); }
BENCHMARK(BM_MemcpyGreyPage)->Unit(benchmark::kMillisecond);

}  // namespace
