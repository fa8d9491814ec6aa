// The standard raster transfer on whole 600 dpi Letter pages (5100 x 6600
// dots, one band), a page of text and a halftoned page, in pages per second
// and as a multiple of the time a memcpy of the same page takes on the same
// run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "memcpy_baseline.h"
#include "raster_pages.h"
#include "raster/band_start.h"
#include "raster/raster_work.h"
#include "raster/transfer_standard.h"

namespace {

constexpr LONG WIDTH = 5100;
constexpr LONG HEIGHT = 6600;

enum Content { TEXT_PAGE, HALFTONE_PAGE };

// The page as the engine draws it (a set bit white), `stride` bytes a row.
std::vector<BYTE> MakePage(Content content, std::size_t stride) {
  std::vector<BYTE> page(stride * HEIGHT, 0xFF);
  std::mt19937 random(1);
  const std::size_t used = WIDTH / 8;
  if (content == TEXT_PAGE) {
    // Paragraphs of 12 point text with one-inch margins: lines every 120
    // rows, glyphs 7 bytes apart made of two strokes whose edges drift by a
    // dot now and then from row to row, as the outlines of letters do.
    auto black = [&](LONG x, LONG y) { page[y * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8))); };
    LONG line = 600;
    while (line + 100 < HEIGHT - 600) {
      const int lines = 4 + static_cast<int>(random() % 6);
      for (int l = 0; l < lines && line + 100 < HEIGHT - 600; ++l, line += 120) {
        const LONG end = l + 1 == lines ? 600 + static_cast<LONG>(random() % 3300) : WIDTH - 600;
        for (LONG x = 600; x + 56 < end; x += 56) {
          if (random() % 6 == 0) continue;  // a space
          const LONG top = line + (random() % 3 == 0 ? 0 : 25);
          const LONG bottom = line + (random() % 5 == 0 ? 95 : 75);
          for (int stroke = 0; stroke < 2; ++stroke) {
            LONG left = x + 4 + stroke * 24 + static_cast<LONG>(random() % 8);
            LONG right = left + 6 + static_cast<LONG>(random() % 8);
            for (LONG y = top; y < bottom; ++y) {
              const unsigned drift = random() % 16;
              left += drift == 0 ? -1 : drift == 1 ? 1 : 0;
              right += drift == 2 ? -1 : drift == 3 ? 1 : 0;
              left = std::clamp(left, x, x + 50);
              right = std::clamp(right, left + 2, x + 54);
              for (LONG dot = left; dot < right; ++dot) black(dot, y);
            }
          }
        }
      }
      line += 120;  // the space between paragraphs
    }
  } else {
    // A grey level per 16 x 16 cell, dithered by a 4 x 4 ordered pattern.
    const BYTE patterns[4] = {0x77, 0xDD, 0xBB, 0xEE};
    for (LONG y = 0; y < HEIGHT; ++y) {
      for (std::size_t b = 0; b < used; ++b) {
        const unsigned level = (static_cast<unsigned>(y / 16) * 7 + static_cast<unsigned>(b / 2) * 13) % 5;
        page[y * stride + b] =
            level == 0 ? 0xFF : static_cast<BYTE>(patterns[(y + level) % 4] | (level > 2 ? 0 : 0x88));
      }
    }
  }
  return page;
}

void BM_TransferPage(benchmark::State& state, Content content) {
  HBITMAP bitmap = EngCreateBitmap({WIDTH, HEIGHT}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) {
    state.SkipWithError("no bitmap");
    return;
  }
  SURFOBJ* band = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  const auto stride = static_cast<std::size_t>(band->lDelta);
  BenchDevice device(HEIGHT);
  if (!MakeRasterWork(device.record, static_cast<DWORD>(stride), false)) {
    state.SkipWithError("no work area");
    return;
  }
  const std::vector<BYTE> page = MakePage(content, stride);
  TimePageTransfers(state, band, page, [&] {
    StartBandRaster(device.record, *band);
    TransferBandStandard(device.record, band);
  });
  EngUnlockSurface(band);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}
BENCHMARK_CAPTURE(BM_TransferPage, text, TEXT_PAGE)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransferPage, halftone, HALFTONE_PAGE)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MemcpyPage(benchmark::State& state) { MemcpyPages(state, std::size_t{(WIDTH + 31) / 32 * 4} * HEIGHT); }
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond);

}  // namespace
