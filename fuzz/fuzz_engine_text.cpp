// The engine's text through the document's glyph cache: transforms (turned,
// slanted, mirrored, tiny and larger than the cache takes), glyph numbers the
// font may not have, origins at any sixteenth of a pixel near and far from a
// small 1- or 8-bit surface, clip rectangles, solid and halftoned brushes and
// cache limits from the input, drawn twice so the second time comes from the
// cache. Each call must finish, leave the pixels outside the clip alone and
// keep the cache within its limit. The font is DejaVu Sans, as the tests have it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "pxwin/ddi.h"
#include "pxwin/engine_draw.h"
#include "pxwin/surface.h"

namespace {

struct Engine {
  std::vector<BYTE> font;
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  HPALETTE mono;
  HPALETTE grey;
  XLATEOBJ* toMono;
  XLATEOBJ* toGrey;
  Engine() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ULONG colors[256];
    for (ULONG i = 0; i < 256; ++i) colors[i] = i * 0x010101;
    grey = EngCreatePalette(PAL_INDEXED, 256, colors, 0, 0, 0);
    colors[1] = 0xFFFFFF;
    mono = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    toMono = PxCreateXlateObj(rgb, mono);
    toGrey = PxCreateXlateObj(rgb, grey);
  }
};

// The input's bytes in turn; zeros past its end.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::int16_t Short() { return static_cast<std::int16_t>(Byte() << 8 | Byte()); }
};

// Pixels of em, mostly of text sizes, sometimes beyond what the cache keeps.
FLOATL EmValue(Input& in) {
  const std::uint8_t kind = in.Byte();
  return static_cast<FLOATL>(in.Short()) / (kind < 0xE0 ? 256.0f : 8.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Engine engine;
  if (engine.font.empty()) return 0;
  Input in{data, size};
  const std::uint8_t flags = in.Byte();
  const bool grey8 = flags & 1;
  const SIZEL surfaceSize = {1 + in.Byte() % 96, 1 + in.Byte() % 96};
  const FD_XFORM em = {EmValue(in), EmValue(in), EmValue(in), EmValue(in)};
  FONTOBJ* font = PxCreateFontObj(engine.font.data(), static_cast<ULONG>(engine.font.size()), 0, &em);
  if (font == nullptr) return 0;
  const SIZE_T limit = flags & 2 ? SIZE_T{1} << (in.Byte() % 24) : 0;
  HANDLE cache = PxCreateGlyphCache(limit);
  PxUseGlyphCache(font, cache);

  std::vector<RECTL> rects(flags & 4 ? 1 + in.Byte() % 4 : 0);
  for (RECTL& r : rects) {
    r.left = static_cast<LONG>(in.Byte() % 104) - 4;
    r.top = static_cast<LONG>(in.Byte() % 104) - 4;
    r.right = r.left + in.Byte() % 104;
    r.bottom = r.top + in.Byte() % 104;
  }
  CLIPOBJ* clip = nullptr;
  if (!rects.empty()) {
    clip = EngCreateClip();
    PxSetClipRectangles(clip, rects.data(), static_cast<ULONG>(rects.size()));
  }
  std::vector<HGLYPH> glyphs;
  std::vector<POINTFIX> origins;
  for (int i = in.Byte() % 32; i > 0; --i) {
    glyphs.push_back(static_cast<HGLYPH>(static_cast<std::uint16_t>(in.Short()) % 7000));
    const bool far = in.Byte() >= 0xF0;
    const FIX x = far ? static_cast<FIX>(in.Short()) * 4096 : static_cast<FIX>(in.Short() % 2048);
    origins.push_back({x, static_cast<FIX>(in.Short() % 2048)});
  }
  STROBJ* string = PxCreateStrObj(font, glyphs.data(), origins.data(), static_cast<ULONG>(glyphs.size()), nullptr);
  BRUSHOBJ* brush = PxCreateBrushObj(flags & 8 ? 0x808080 : 0x000000, grey8 ? engine.toGrey : engine.toMono);

  HBITMAP bitmap = EngCreateBitmap(surfaceSize, 0, grey8 ? BMF_8BPP : BMF_1BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  std::memset(so->pvBits, 0xFF, so->cjBits);
  for (int pass = 0; pass < 2 && string != nullptr; ++pass) {
    EngTextOut(so, string, font, clip, nullptr, nullptr, brush, nullptr, nullptr, R2_COPYPEN);
  }
  PX_GLYPH_CACHE_INFO info{};
  if (!PxQueryGlyphCache(cache, &info) || info.cbUsed > info.cbLimit) std::abort();
  for (LONG y = 0; y < surfaceSize.cy && clip != nullptr; ++y) {
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
    for (LONG x = 0; x < surfaceSize.cx; ++x) {
      const bool painted = grey8 ? row[x] != 0xFF : (row[x / 8] >> (7 - x % 8) & 1) == 0;
      bool inside = false;
      for (const RECTL& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (painted && !inside) std::abort();
    }
  }
  // Nothing may be written past a row's last pixel.
  for (LONG y = 0; y < surfaceSize.cy && !grey8; ++y) {
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
    for (LONG x = surfaceSize.cx; x < so->lDelta * 8; ++x) {
      if ((row[x / 8] >> (7 - x % 8) & 1) == 0) std::abort();
    }
  }
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  PxDeleteBrushObj(brush);
  PxDeleteStrObj(string);
  EngDeleteClip(clip);
  PxDeleteFontObj(font);
  PxDeleteGlyphCache(cache);
  return 0;
}
