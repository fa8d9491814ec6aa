/*
 * Draws text from real fonts with the engine and checks the result pixel by pixel. Font bytes
 * become a font object, glyph handles and origins become a string object, and EngTextOut paints
 * both into a one-bit target whose cleared pixels are then counted. The glyph bits handed to
 * drivers are compared with that same drawing, so the two routes must agree exactly. Other tests
 * cover the font's metrics and character sets, the refusal of bad data, and fonts with CFF
 * outlines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/draw_support.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error, so callers check for
// emptiness.
std::vector<BYTE> DejaVu() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Text : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test builds a font object from an
  // empty vector.
  void SetUp() override {
    font = DejaVu();
    ASSERT_FALSE(font.empty()) << "DejaVu Sans is installed with the test fonts";
  }
  std::vector<BYTE> font;
  // Declaration order matters: the translation is made from both palettes and the brush from the
  // translation, so each must be initialised before its user.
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
  // The font's transform goes from design units to pixels: at 2048 units an em and 100 pixels an
  // em, one unit is about 0.0488 pixels.
  EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(fo), &design), GX_SCALE);
  EXPECT_NEAR(design.eM11, 100.0 / 2048, 1e-6);

  const HGLYPH l = 79;  // "l" in DejaVu Sans
  // Origins are in sixteenths of a pixel: 20 * 16 + 8 = 328 is 20.5 pixels, and 120 * 16 puts the
  // baseline at row 120.
  const POINTFIX origins[2] = {{20 * 16 + 8, 120 * 16}, {60 * 16, 120 * 16}};
  const HGLYPH glyphs[2] = {l, l};
  STROBJ* string = PxCreateStrObj(fo, glyphs, origins, 2, u"ll");
  ASSERT_NE(string, nullptr);
  ULONG count = 0;
  GLYPHPOS* positions = nullptr;
  STROBJ_vEnumStart(string);
  // FALSE means that no glyphs are left after this batch, so both must have come in the one call.
  EXPECT_FALSE(STROBJ_bEnum(string, &count, &positions));
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(positions[0].ptl.x, 21) << "rounded from 20.5";
  EXPECT_EQ(positions[1].hg, l);

  // All bits start as 1, which is white, so the pixels counted as 0 are the ink.
  DrawTarget target({100, 140}, BMF_1BPP, 0xFF);
  ASSERT_TRUE(EngTextOut(target.so(), string, fo, nullptr, nullptr, nullptr, black.get(), nullptr, nullptr, R2_COPYPEN));
  // Each bar is about 9 pixels wide and 76 high (the font's ascender), above the baseline.
  const LONG first = target.Count(0, {20, 0, 50, 140});
  const LONG second = target.Count(0, {60, 0, 90, 140});
  EXPECT_NEAR(first, 9 * 76, 80);
  // The tolerance is below one column of about 76 pixels, so both bars must be equally wide
  // although one origin lies on a half pixel.
  EXPECT_NEAR(second, first, 20);
  EXPECT_EQ(target.Count(0, {0, 120, 100, 140}), 0) << "nothing below the baseline";
  EXPECT_GT(string->rclBkGround.right, 60);

  // The opaque rectangle goes first, the glyphs over it.
  Brush white(PxCreateBrushObj(0xFFFFFF, toDevice.get()));
  RECTL opaque = {0, 0, 100, 140};
  // The brushes are swapped: black fills the rectangle and white draws the glyphs, so the pixels
  // set to 1 must number the same as the ink before.
  ASSERT_TRUE(EngTextOut(target.so(), string, fo, nullptr, nullptr, &opaque, white.get(), black.get(), nullptr, R2_COPYPEN));
  EXPECT_EQ(target.Count(1), first + second);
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

// The glyph bits the engine gives a driver are the pixels it draws itself,
// placed from the glyph's origin, with the advance along the baseline.
TEST_F(Text, GlyphBitsAreTheGlyphAsDrawn) {
  const FD_XFORM em = {100, 0, 0, -100};
  FONTOBJ* fo = PxCreateFontObj(font.data(), static_cast<ULONG>(font.size()), 0, &em);
  ASSERT_NE(fo, nullptr);
  EXPECT_EQ(fo->flFontType & (FO_TYPE_TRUETYPE | FO_TYPE_OPENTYPE), FO_TYPE_TRUETYPE);
  // Without a buffer the call only returns the number of glyphs, which sizes the vector for the
  // second call.
  const ULONG count = FONTOBJ_cGetAllGlyphHandles(fo, nullptr);
  EXPECT_GT(count, 3000u);
  std::vector<HGLYPH> handles(count);
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(fo, handles.data()), count);
  EXPECT_EQ(handles[36], 36u);

  for (HGLYPH glyph : {HGLYPH{36}, HGLYPH{79}, HGLYPH{3}}) {  // "A", "l", the space
    HGLYPH asked = glyph;
    PVOID answer = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &asked, &answer), 1u) << glyph;
    const GLYPHDATA& data = *static_cast<const GLYPHDATA*>(answer);
    const GLYPHBITS& bits = *data.gdf.pgb;
    const POINTFIX origin = {40 * 16, 110 * 16};
    STROBJ* string = PxCreateStrObj(fo, &glyph, &origin, 1, nullptr);
    DrawTarget target({160, 160}, BMF_1BPP, 0xFF);
    ASSERT_TRUE(EngTextOut(target.so(), string, fo, nullptr, nullptr, nullptr, black.get(), nullptr, nullptr, R2_COPYPEN));
    PxDeleteStrObj(string);
    // Rows are padded to whole bytes, so 9 pixels take (9 + 7) / 8 = 2 bytes; the leftmost pixel
    // is the highest bit of its byte.
    const LONG rowBytes = (bits.sizlBitmap.cx + 7) / 8;
    LONG inked = 0;
    for (LONG y = 0; y < bits.sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < bits.sizlBitmap.cx; ++x) {
        const bool set = (bits.aj[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
        inked += set;
        // ptlOrigin leads from the glyph's origin to the bitmap's top left corner; adding the
        // drawing origin (40, 110) gives the target pixel. Ink is 1 in the bits but 0 in the
        // target.
        EXPECT_EQ(target.At(40 + bits.ptlOrigin.x + x, 110 + bits.ptlOrigin.y + y), set ? 0u : 1u) << glyph << " " << x << "," << y;
      }
    }
    // The loop looks only inside the bitmap's rectangle; equal totals show that nothing was drawn
    // outside it.
    EXPECT_EQ(target.Count(0), inked) << "every drawn pixel is in the bits";
    EXPECT_GT(data.fxD, 0);
  }
  HGLYPH space = 3;
  PVOID answer = nullptr;
  FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &space, &answer);
  // 651 of 2048 units at 100 pixels an em is about 31.79 pixels; the tolerance leaves room for
  // rounding to sixteenths.
  EXPECT_NEAR(static_cast<const GLYPHDATA*>(answer)->fxD / 16.0, 100.0 * 651 / 2048, 0.1);  // the space's advance
  // Handles run from 0 to count - 1, so count itself is the first one the font lacks.
  HGLYPH beyond = count;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &beyond, &answer), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(fo, FO_PATHOBJ, 1, &space, &answer), 0u);

  // The font's character sets end with the default set; cap height from OS/2.
  const IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  ASSERT_GT(ifi->dpCharSets, 0);
  // dpCharSets is a byte offset from the start of the structure, hence the cast before the
  // addition.
  const BYTE* sets = reinterpret_cast<const BYTE*>(ifi) + ifi->dpCharSets;
  EXPECT_EQ(sets[0], ANSI_CHARSET);
  EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
  // The search stops after 16 entries, so a list without its end marker fails the check below
  // instead of running on through memory.
  size_t n = 0;
  while (n < 16 && sets[n] != DEFAULT_CHARSET) ++n;
  EXPECT_LT(n, 16u);
  EXPECT_EQ(ifi->fwdCapHeight, 1493);
  PxDeleteFontObj(fo);
}

TEST_F(Text, OpenTypeWithCffOutlinesIsNoTrueTypeFont) {
  std::ifstream in("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<BYTE> cff((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (cff.empty()) GTEST_SKIP() << "the URW fonts are not installed";
  const FD_XFORM em = {100, 0, 0, -100};
  FONTOBJ* fo = PxCreateFontObj(cff.data(), static_cast<ULONG>(cff.size()), 0, &em);
  ASSERT_NE(fo, nullptr);
  EXPECT_EQ(fo->flFontType & (FO_TYPE_TRUETYPE | FO_TYPE_OPENTYPE), FO_TYPE_OPENTYPE);
  HGLYPH glyph = 10;
  PVOID answer = nullptr;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &glyph, &answer), 1u) << "its glyphs are drawn all the same";
  PxDeleteFontObj(fo);
}
