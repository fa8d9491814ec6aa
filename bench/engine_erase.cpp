// Erasing a band with EngEraseSurface, next to a memcpy of the same bytes: a
// 600 dpi Letter page width, 1 and 8 bits per pixel, whole rows and rows cut
// inside a byte.
#include <benchmark/benchmark.h>


#include "memcpy_baseline.h"
#include "pxwin/surface.h"

namespace {

constexpr LONG WIDTH = 5104;
constexpr LONG ROWS = 2200;

void BM_EraseBand(benchmark::State& state) {
  const auto format = static_cast<ULONG>(state.range(0));
  const auto left = static_cast<LONG>(state.range(1));
  HBITMAP bitmap = EngCreateBitmap({WIDTH, ROWS}, 0, format, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) {
    state.SkipWithError("no bitmap");
    return;
  }
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  RECTL area = {left, 0, WIDTH - left, ROWS};
  for (auto _ : state) {
    EngEraseSurface(so, &area, 0xFF);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * so->cjBits);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}
BENCHMARK(BM_EraseBand)->Args({BMF_1BPP, 0})->Args({BMF_1BPP, 3})->Args({BMF_8BPP, 0})->Args({BMF_8BPP, 3});

void BM_Memcpy(benchmark::State& state) { MemcpyPages(state, static_cast<std::size_t>(state.range(0))); }
BENCHMARK(BM_Memcpy)->Arg(WIDTH / 8 * ROWS)->Arg(WIDTH * ROWS);

}  // namespace
