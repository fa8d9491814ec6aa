#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw_support.h"

namespace {

std::vector<BYTE> FontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const LIBERATION = "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf";
const char* const NIMBUS = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";

struct FontDeleter {
  void operator()(FONTOBJ* f) const { PxDeleteFontObj(f); }
};
using Font = std::unique_ptr<FONTOBJ, FontDeleter>;
struct CacheDeleter {
  void operator()(void* c) const { PxDeleteGlyphCache(c); }
};
using Cache = std::unique_ptr<void, CacheDeleter>;

// A line of `count` glyphs an em apart, each origin a different fraction of
// a pixel along the line's direction, as a proportional font sets them.
// Glyphs that overlap may differ where their edges meet: the outline route
// adds up their coverage, the cache takes each glyph's own.
struct Line {
  std::vector<HGLYPH> glyphs;
  std::vector<POINTFIX> origins;
};
Line LineOf(const FD_XFORM& em, POINTFIX start, int count) {
  Line line;
  const double advance = std::hypot(double(em.eXX), double(em.eXY));
  const double angle = std::atan2(double(em.eXY), double(em.eXX));
  for (int i = 0; i < count; ++i) {
    line.glyphs.push_back(static_cast<HGLYPH>(20 + (i * 7) % 60));
    const double along = i * advance * 16 + i * 5;  // 28.4 units, a new sixteenth each time
    line.origins.push_back({static_cast<FIX>(start.x + std::lround(along * std::cos(angle))),
                            static_cast<FIX>(start.y + std::lround(along * std::sin(angle)))});
  }
  return line;
}

// The line as the cache places it: origins to the nearest quarter of a pixel
// across and the nearest pixel down.
Line CachePlaced(Line line) {
  auto nearest = [](FIX v, FIX step) { return static_cast<FIX>(std::floor((v + step / 2.0) / step) * step); };
  for (POINTFIX& origin : line.origins) origin = {nearest(origin.x, 4), nearest(origin.y, 16)};
  return line;
}

class GlyphCacheTest : public testing::Test {
 protected:
  Palette rgb = RgbPalette(), mono = MonoPalette(), grey = GreyPalette();
  Xlate toMono = MakeXlate(rgb.get(), mono.get());
  Xlate toGrey = MakeXlate(rgb.get(), grey.get());

  Font MakeFont(const std::vector<BYTE>& file, const FD_XFORM& em) {
    return Font(PxCreateFontObj(file.data(), static_cast<ULONG>(file.size()), 0, &em));
  }

  // Draws the line in `color` into a fresh white target, through the font's cache when it has one.
  static void Draw(DrawTarget& target, FONTOBJ* font, const Line& line, BRUSHOBJ* brush, CLIPOBJ* clip = nullptr) {
    STROBJ* string = PxCreateStrObj(font, line.glyphs.data(), line.origins.data(),
                                    static_cast<ULONG>(line.glyphs.size()), nullptr);
    ASSERT_NE(string, nullptr);
    EXPECT_TRUE(EngTextOut(target.so(), string, font, clip, nullptr, nullptr, brush, nullptr, nullptr, R2_COPYPEN));
    PxDeleteStrObj(string);
  }

  // Pixels that differ between the two targets, and the ink (non-white pixels) of the first.
  static std::pair<LONG, LONG> Compare(const DrawTarget& a, const DrawTarget& b, ULONG white) {
    LONG differing = 0, ink = 0;
    const SIZEL size = a.so()->sizlBitmap;
    for (LONG y = 0; y < size.cy; ++y) {
      for (LONG x = 0; x < size.cx; ++x) {
        differing += a.At(x, y) != b.At(x, y);
        ink += a.At(x, y) != white;
      }
    }
    return {differing, ink};
  }
};

struct Case {
  const char* name;
  const char* font;
  FD_XFORM em;
  ULONG format;
  ULONG color;
};

// The cache against the outline route: the same glyphs at the cache's origins,
// upright, turned, slanted and mirrored, small and large (beyond the cache's
// largest glyph), solid and halftoned, on 1- and 8-bit surfaces.
TEST_F(GlyphCacheTest, DrawsWhatTheOutlinesCover) {
  const double c = std::cos(0.5), s = std::sin(0.5);
  const Case cases[] = {
      {"small upright", DEJAVU, {11, 0, 0, -11}, BMF_1BPP, 0x000000},
      {"body text at 600 dpi", NIMBUS, {83, 0, 0, -83}, BMF_1BPP, 0x000000},
      {"heading", LIBERATION, {200, 0, 0, -200}, BMF_1BPP, 0x000000},
      {"turned", DEJAVU, {FLOATL(60 * c), FLOATL(60 * s), FLOATL(60 * s), FLOATL(-60 * c)}, BMF_1BPP, 0x000000},
      {"slanted", NIMBUS, {70, 0, -20, -70}, BMF_1BPP, 0x000000},
      {"mirrored", LIBERATION, {-50, 0, 0, 50}, BMF_1BPP, 0x000000},
      {"too large to cache", DEJAVU, {1400, 0, 0, -1400}, BMF_1BPP, 0x000000},
      {"grey surface", NIMBUS, {83, 0, 0, -83}, BMF_8BPP, 0x404040},
      {"turned on the grey surface", DEJAVU, {FLOATL(40 * c), FLOATL(-40 * s), FLOATL(-40 * s), FLOATL(-40 * c)},
       BMF_8BPP, 0x000000},
      {"halftoned", LIBERATION, {90, 0, 0, -90}, BMF_1BPP, 0x808080},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<BYTE> file = FontFile(test.font);
    ASSERT_FALSE(file.empty()) << test.font << " is installed with the test fonts";
    const bool grey8 = test.format == BMF_8BPP;
    Brush brush(PxCreateBrushObj(test.color, grey8 ? toGrey.get() : toMono.get()));
    const SIZEL size = {2400, 1600};
    const double em = std::hypot(double(test.em.eXX), double(test.em.eXY));
    const Line line = LineOf(test.em, {1200 * 16 + 3, 800 * 16 + 9}, std::clamp(int(1100 / em), 3, 60));
    Font outlines = MakeFont(file, test.em);
    Font cached = MakeFont(file, test.em);
    ASSERT_NE(cached, nullptr);
    Cache cache(PxCreateGlyphCache(0));
    ASSERT_TRUE(PxUseGlyphCache(cached.get(), cache.get()));
    const ULONG white = grey8 ? 0xFF : 1;
    DrawTarget expected(size, test.format, 0xFF), drawn(size, test.format, 0xFF);
    Draw(expected, outlines.get(), CachePlaced(line), brush.get());
    Draw(drawn, cached.get(), line, brush.get());
    // Twice: the second time every glyph comes from the cache.
    Draw(drawn, cached.get(), line, brush.get());
    const auto [differing, ink] = Compare(expected, drawn, white);
    EXPECT_GT(ink, 500);
    EXPECT_LE(differing, ink / 200) << differing << " of " << ink << " pixels of ink differ";
    PX_GLYPH_CACHE_INFO info{};
    ASSERT_TRUE(PxQueryGlyphCache(cache.get(), &info));
    EXPECT_GT(info.cGlyphs, 0u);
  }
}

// A clip of rectangles cutting through the glyphs, one of them to the
// surface's right edge, within a byte: a cached glyph draws only within the
// clip and the surface.
TEST_F(GlyphCacheTest, StaysWithinTheClip) {
  const std::vector<BYTE> file = FontFile(DEJAVU);
  ASSERT_FALSE(file.empty());
  const FD_XFORM em = {90, 0, 0, -90};
  Brush black(PxCreateBrushObj(0x000000, toMono.get()));
  const Line line = LineOf(em, {-20 * 16 + 7, 40 * 16 + 2}, 16);
  Font outlines = MakeFont(file, em), cached = MakeFont(file, em);
  Cache cache(PxCreateGlyphCache(0));
  PxUseGlyphCache(cached.get(), cache.get());
  const RECTL rects[] = {{13, 0, 301, 25}, {333, 10, 517, 90}, {560, 30, 693, 60}};
  Clip clip(EngCreateClip());
  ASSERT_TRUE(PxSetClipRectangles(clip.get(), rects, 3));
  DrawTarget expected({693, 60}, BMF_1BPP, 0xFF), drawn({693, 60}, BMF_1BPP, 0xFF);
  Draw(expected, outlines.get(), CachePlaced(line), black.get(), clip.get());
  Draw(drawn, cached.get(), line, black.get(), clip.get());
  const auto [differing, ink] = Compare(expected, drawn, 1);
  EXPECT_GT(ink, 1000);
  EXPECT_LE(differing, ink / 200);
  EXPECT_EQ(drawn.Count(0, {0, 0, 13, 60}) + drawn.Count(0, {301, 0, 333, 60}) + drawn.Count(0, {517, 0, 560, 60}) +
                drawn.Count(0, {13, 25, 333, 60}) + drawn.Count(0, {560, 0, 693, 30}),
            0);
  EXPECT_GT(drawn.Count(0, {560, 30, 693, 60}), 0);
  // The row's padding past the last pixel stays as it was.
  EXPECT_EQ(Row(*drawn.so(), 45)[86] & 0x07, 0x07);
}

// Every page makes its own fonts: a font of the same bytes, face and
// transform finds the glyphs an earlier one drew; another size, transform or
// font file does not.
TEST_F(GlyphCacheTest, SharesGlyphsBetweenFontsOfOneFace) {
  const std::vector<BYTE> dejavu = FontFile(DEJAVU), nimbus = FontFile(NIMBUS);
  ASSERT_FALSE(dejavu.empty());
  ASSERT_FALSE(nimbus.empty());
  Brush black(PxCreateBrushObj(0x000000, toMono.get()));
  Cache cache(PxCreateGlyphCache(0));
  DrawTarget target({800, 200}, BMF_1BPP, 0xFF);
  const FD_XFORM em = {40, 0, 0, -40}, larger = {41, 0, 0, -41}, slanted = {40, 0, -8, -40};
  const Line line = LineOf(em, {10 * 16, 100 * 16}, 12);
  auto glyphsAfter = [&](const std::vector<BYTE>& file, const FD_XFORM& xform) {
    Font font = MakeFont(file, xform);  // with a copy of its own of the bytes
    PxUseGlyphCache(font.get(), cache.get());
    Draw(target, font.get(), line, black.get());
    PX_GLYPH_CACHE_INFO info{};
    PxQueryGlyphCache(cache.get(), &info);
    return info.cGlyphs;
  };
  const ULONG first = glyphsAfter(dejavu, em);
  EXPECT_EQ(first, 12u);
  EXPECT_EQ(glyphsAfter(dejavu, em), first);
  EXPECT_EQ(glyphsAfter(dejavu, larger), 2 * first);
  EXPECT_EQ(glyphsAfter(dejavu, slanted), 3 * first);
  EXPECT_EQ(glyphsAfter(nimbus, em), 4 * first);
}

// However many glyphs a document draws, the cache keeps within its limit and
// draws the same; a limit below one glyph keeps none and still draws.
TEST_F(GlyphCacheTest, KeepsWithinItsLimit) {
  const std::vector<BYTE> file = FontFile(NIMBUS);
  ASSERT_FALSE(file.empty());
  Brush black(PxCreateBrushObj(0x000000, toMono.get()));
  for (const SIZE_T limit : {SIZE_T{40000}, SIZE_T{100}}) {
    SCOPED_TRACE(limit);
    Cache cache(PxCreateGlyphCache(limit));
    DrawTarget expected({1200, 900}, BMF_1BPP, 0xFF), drawn({1200, 900}, BMF_1BPP, 0xFF);
    for (int size = 30; size <= 90; size += 20) {
      const FD_XFORM em = {FLOATL(size), 0, 0, FLOATL(-size)};
      Font outlines = MakeFont(file, em), cached = MakeFont(file, em);
      PxUseGlyphCache(cached.get(), cache.get());
      const Line line = LineOf(em, {20 * 16, (size * 9) * 16}, 30);
      Draw(expected, outlines.get(), CachePlaced(line), black.get());
      Draw(drawn, cached.get(), line, black.get());
      PX_GLYPH_CACHE_INFO info{};
      ASSERT_TRUE(PxQueryGlyphCache(cache.get(), &info));
      EXPECT_EQ(info.cbLimit, limit);
      EXPECT_LE(info.cbUsed, limit);
      if (limit < 1000) {
        EXPECT_EQ(info.cGlyphs, 0u);
      }
    }
    const auto [differing, ink] = Compare(expected, drawn, 1);
    EXPECT_LE(differing, ink / 200);
  }
}

}  // namespace
