// EngTextOut into a band of a 600 dpi Letter page, next to a memcpy of the
// band: seven lines of 10-point body text (90 glyphs each, at every
// sixteenth of a pixel), 1 and 8 bits per pixel, through the document's
// glyph cache once it holds the glyphs, and from the outlines every time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "memcpy_baseline.h"
#include "pxwin/ddi.h"
#include "pxwin/engine_draw.h"

namespace {

// Times repeated text drawing into one locked band surface. The font, the optional glyph cache,
// the palettes, the brush and the positioned strings are all built before the timed loop, so an
// iteration holds only the EngTextOut calls, one per line. The two benchmark arguments choose the
// surface format and whether the font gets a cache. The memcpy benchmark at the end moves
// band-sized blocks for comparison.
constexpr LONG WIDTH = 5104;
constexpr LONG ROWS = 660;
constexpr int LINES = 7;
constexpr int GLYPHS = 90;
constexpr FLOATL EM = 83;  // 10 points at 600 dpi

// An unreadable or absent file gives an empty vector, which the caller turns into a skipped
// benchmark.
std::vector<BYTE> FontFile() {
  std::ifstream in("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1", std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_EngTextOut(benchmark::State& state) {
  const auto format = static_cast<ULONG>(state.range(0));
  const bool cached = state.range(1) != 0;
  const std::vector<BYTE> file = FontFile();
  // The negative last term flips the glyphs, since outline y grows upwards while rows of a
  // top-down surface grow downwards.
  const FD_XFORM em = {EM, 0, 0, -EM};
  FONTOBJ* font = file.empty() ? nullptr : PxCreateFontObj(file.data(), static_cast<ULONG>(file.size()), 0, &em);
  HBITMAP bitmap = EngCreateBitmap({WIDTH, ROWS}, 0, format, BMF_TOPDOWN, nullptr);
  if (font == nullptr || bitmap == nullptr) {
    state.SkipWithError("no font (URW base 35) or no bitmap");
    return;
  }
  HANDLE cache = cached ? PxCreateGlyphCache(0) : nullptr;
  PxUseGlyphCache(font, cache);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  ULONG greys[256];
  for (ULONG i = 0; i < 256; ++i) greys[i] = i * 0x010101;
  // The grey ramp would leave entry 1 at 0x010101, nearly black; a two-entry palette needs white
  // there.
  if (format == BMF_1BPP) greys[1] = 0xFFFFFF;
  HPALETTE device = EngCreatePalette(PAL_INDEXED, format == BMF_1BPP ? 2 : 256, greys, 0, 0, 0);
  XLATEOBJ* toDevice = PxCreateXlateObj(rgb, device);
  BRUSHOBJ* black = PxCreateBrushObj(0x000000, toDevice);
  std::vector<STROBJ*> lines;
  for (int line = 0; line < LINES; ++line) {
    std::vector<HGLYPH> glyphs;
    std::vector<POINTFIX> origins;
    for (int i = 0; i < GLYPHS; ++i) {
      // Indices stay within 30 to 79. As 11 and 50 share no factor, a line repeats a glyph only
      // after 50 others.
      glyphs.push_back(static_cast<HGLYPH>(30 + (i * 11 + line) % 50));
      // Coordinates are 28.4 fixed point. Each step is 45 pixels plus 7/16, so 16 successive
      // glyphs meet all 16 horizontal phases: 0, 7, 14, 5 and so on.
      origins.push_back(
          {static_cast<FIX>(300 * 16 + i * 45 * 16 + i * 7), static_cast<FIX>((80 + line * 96) * 16 + line * 5)});
    }
    lines.push_back(PxCreateStrObj(font, glyphs.data(), origins.data(), GLYPHS, nullptr));
  }
  for (auto _ : state) {
    for (STROBJ* line : lines) {
      EngTextOut(so, line, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, R2_COPYPEN);
    }
    benchmark::ClobberMemory();
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * LINES * GLYPHS, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * so->cjBits);
  // Strings go before their font, and the brush before the translation and palettes beneath it.
  for (STROBJ* line : lines) PxDeleteStrObj(line);
  PxDeleteBrushObj(black);
  PxDeleteXlateObj(toDevice);
  EngDeletePalette(device);
  EngDeletePalette(rgb);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  PxDeleteFontObj(font);
  PxDeleteGlyphCache(cache);
}
BENCHMARK(BM_EngTextOut)
    ->ArgNames({"format", "cached"})
    ->Args({BMF_1BPP, 1})
    ->Args({BMF_8BPP, 1})
    ->Args({BMF_1BPP, 0})
    ->Args({BMF_8BPP, 0});

void BM_MemcpyOfTheBand(benchmark::State& state) { MemcpyPages(state, static_cast<std::size_t>(state.range(0))); }
// The sizes are 638 * 660 = 421,080 bytes for 1 bit per pixel and 5104 * 660 = 3,368,640 for 8.
BENCHMARK(BM_MemcpyOfTheBand)->Arg(WIDTH / 8 * ROWS)->Arg(WIDTH * ROWS);

}  // namespace
