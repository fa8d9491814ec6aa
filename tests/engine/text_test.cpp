/*
 * Loads a TrueType font from the system, draws a short string with EngTextOut and measures the
 * glyphs by counting pixels. A font object is made from the file's bytes and a transform, a string
 * object from that font with glyph handles and origins, and both go into the drawing call. The
 * last test checks that bad font data is refused.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/draw_support.h"

namespace {

// A missing file gives an empty vector, not an error. The stream buffer iterators read the bytes
// raw, without skipping whitespace.
std::vector<BYTE> DejaVu() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Text : public testing::Test {
 protected:
  void SetUp() override {
    font = DejaVu();
    // A fatal failure here keeps the test body from running without a font.
    ASSERT_FALSE(font.empty()) << "DejaVu Sans is installed with the test fonts";
  }
  std::vector<BYTE> font;
  Palette rgb = RgbPalette(), mono = MonoPalette();
  Xlate toDevice = MakeXlate(rgb.get(), mono.get());
  Brush black{PxCreateBrushObj(0x000000, toDevice.get())};
};

TEST_F(Text, DrawsGlyphOutlinesAtTheirOrigins) {
  // 100 pixels an em; the glyph of "l" is a bar from the baseline up.
  const FD_XFORM em = {100, 0, 0, -100};
  FONTOBJ* fo = PxCreateFontObj(font.data(), static_cast<ULONG>(font.size()), 0, &em);
  ASSERT_NE(fo, nullptr);
  ULONG size = 0;
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(fo, &size) != nullptr, true);
  EXPECT_EQ(size, font.size());
  XFORML design;
  EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(fo), &design), GX_SCALE);
  // The font has 2048 design units to the em, so one unit is 100 / 2048 pixels.
  EXPECT_NEAR(design.eM11, 100.0 / 2048, 1e-6);

  const HGLYPH l = 79;  // "l" in DejaVu Sans
  // In sixteenths of a pixel: 20 * 16 + 8 is 20.5, and the baseline is row 120.
  const POINTFIX origins[2] = {{20 * 16 + 8, 120 * 16}, {60 * 16, 120 * 16}};
  const HGLYPH glyphs[2] = {l, l};
  STROBJ* string = PxCreateStrObj(fo, glyphs, origins, 2, u"ll");
  ASSERT_NE(string, nullptr);
  ULONG count = 0;
  GLYPHPOS* positions = nullptr;
  STROBJ_vEnumStart(string);
  // FALSE means that no batch follows; both glyphs are already in this one.
  EXPECT_FALSE(STROBJ_bEnum(string, &count, &positions));
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(positions[0].ptl.x, 21) << "rounded from 20.5";
  EXPECT_EQ(positions[1].hg, l);

  DrawTarget target({100, 140}, BMF_1BPP, 0xFF);
  ASSERT_TRUE(EngTextOut(target.so(), string, fo, nullptr, nullptr, nullptr, black.get(), nullptr, nullptr, R2_COPYPEN));
  // Each bar is about 9 pixels wide and 76 high (the font's ascender), above the baseline.
  const LONG first = target.Count(0, {20, 0, 50, 140});
  const LONG second = target.Count(0, {60, 0, 90, 140});
  EXPECT_NEAR(first, 9 * 76, 80);
  // The first bar starts at a half pixel and the second at a whole one, so their edges may differ.
  EXPECT_NEAR(second, first, 20);
  EXPECT_EQ(target.Count(0, {0, 120, 100, 140}), 0) << "nothing below the baseline";
  EXPECT_GT(string->rclBkGround.right, 60);

  // The opaque rectangle goes first, the glyphs over it.
  Brush white(PxCreateBrushObj(0xFFFFFF, toDevice.get()));
  RECTL opaque = {0, 0, 100, 140};
  ASSERT_TRUE(EngTextOut(target.so(), string, fo, nullptr, nullptr, &opaque, white.get(), black.get(), nullptr, R2_COPYPEN));
  // The target was not cleared: the count matches only if the black rectangle covers the earlier
  // white and the white glyphs hit the same pixels as before.
  EXPECT_EQ(target.Count(1), first + second);
  // The string was made from the font object, so it goes first.
  PxDeleteStrObj(string);
  PxDeleteFontObj(fo);
}

TEST_F(Text, RefusesBytesThatAreNoFont) {
  const FD_XFORM em = {10, 0, 0, -10};
  const BYTE junk[64] = {1, 2, 3};
  EXPECT_EQ(PxCreateFontObj(junk, sizeof junk, 0, &em), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  // A face the file does not have.
  EXPECT_EQ(PxCreateFontObj(font.data(), static_cast<ULONG>(font.size()), 5, &em), nullptr);
}

}  // namespace
