/*
 * Exercises the engine's blits, colour translations, brushes and coordinate transforms on small
 * in-memory surfaces, then reads pixels back to judge the result. A blit test typically builds two
 * palettes, makes a translation from the pair and a brush from that translation, so a change in
 * how colours are matched shows up in the pixel counts too. Palettes, translations, brushes and
 * clips sit in owning pointers and go away with the test, while the transform objects are deleted
 * by hand. Refused blits are checked together with the error code they leave behind.
 */
#include <gtest/gtest.h>

#include "engine/draw_support.h"

namespace {

TEST(BitBlt, SourceCopyTranslatesColoursAndStaysWithinClipAndSource) {
  // A grey ramp copied onto a black-and-white surface takes the nearest of the two.
  DrawTarget source({8, 2}, BMF_8BPP, 0);
  for (LONG y = 0; y < 2; ++y) {
    // Rows are reached through lDelta, the distance in bytes between rows, not through the width.
    // The ramp ends at 7 * 36 = 252, so it still fits a byte.
    for (LONG x = 0; x < 8; ++x) static_cast<BYTE*>(source.so()->pvScan0)[y * source.so()->lDelta + x] = static_cast<BYTE>(x * 36);
  }
  DrawTarget target({16, 4}, BMF_1BPP, 0x00);
  Palette grey = GreyPalette(), mono = MonoPalette();
  Xlate xlate = MakeXlate(grey.get(), mono.get());
  // Both palettes are indexed, so the translation is expected to carry a table with one entry per
  // source index.
  ASSERT_TRUE(xlate->flXlate & XO_TABLE);
  Clip clip(EngCreateClip());
  const RECTL inside = {0, 0, 6, 4};
  PxIntersectClipRect(clip.get(), &inside);
  // Ten columns wide, more than the 8 the source has and more than the clip lets through: of
  // columns 2 to 11 the clip keeps 2 to 5.
  RECTL dest = {2, 1, 12, 3};
  POINTL from = {0, 0};
  ASSERT_TRUE(EngBitBlt(target.so(), source.so(), nullptr, clip.get(), xlate.get(), &dest, &from, nullptr, nullptr,
                        nullptr, ROP4_SRCCOPY));
  // Source pixels 0..3 land at 2..5; 0, 36, 72, 108 are all nearer black, so
  // nothing changes there but the clip and the source's end bound the copy.
  EXPECT_EQ(target.Count(1), 0);
  DrawTarget white({16, 4}, BMF_1BPP, 0x00);
  // Starting at source column 4, columns 4 to 7 land on 2 to 5. Column 6 would need source column
  // 8, which does not exist, so here the clip and the end of the source meet at the same place.
  POINTL bright = {4, 0};  // 144 ... 252: nearer white
  ASSERT_TRUE(EngBitBlt(white.so(), source.so(), nullptr, clip.get(), xlate.get(), &dest, &bright, nullptr, nullptr,
                        nullptr, ROP4_SRCCOPY));
  EXPECT_EQ(white.Count(1), 4 * 2) << "columns 2 to 5 of rows 1 and 2";
  EXPECT_EQ(white.At(6, 1), 0u) << "outside the clip";
}

TEST(BitBlt, BrushAndConstantOperationsAndTheMask) {
  DrawTarget target({32, 4}, BMF_1BPP, 0xFF);
  Palette rgb = RgbPalette(), mono = MonoPalette();
  Xlate toDevice = MakeXlate(rgb.get(), mono.get());
  Brush black(PxCreateBrushObj(0x000000, toDevice.get()));
  // A solid index means the palette holds the colour exactly; black is entry 0 of the mono
  // palette.
  EXPECT_EQ(black->iSolidColor, 0u);
  // Columns 3 and 28 both lie inside a byte of the 1-bit row, so the fill has to keep the
  // neighbouring bits at either end.
  RECTL r = {3, 0, 29, 2};
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, black.get(), nullptr,
                        ROP4_PATCOPY));
  EXPECT_EQ(target.Count(0), 26 * 2);
  // Whiteness needs neither source nor brush, and it turns the 52 black pixels back to 1.
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr,
                        ROP4_WHITENESS));
  EXPECT_EQ(target.Count(0), 0);
  // Through a mask of alternate columns, only where the mask is 1.
  DrawTarget mask({32, 4}, BMF_1BPP, 0xAA);
  // The mask is read from this point for the rectangle's top-left corner, so target column 3 + k
  // takes mask column k.
  POINTL at = {0, 0};
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, mask.so(), nullptr, nullptr, &r, nullptr, &at, black.get(), nullptr,
                        ROP4_PATCOPY_MASKED));
  // 0xAA sets the even mask columns, the leftmost pixel being the high bit: 13 of the 26 columns,
  // in two rows.
  EXPECT_EQ(target.Count(0), 13 * 2);
  EXPECT_EQ(target.At(3, 0), 0u) << "pixel 3 takes mask bit 0, which is set";
  EXPECT_EQ(target.At(4, 0), 1u);
  // Other raster operations are not the engine's yet.
  EXPECT_FALSE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, black.get(), nullptr,
                         0x5A5A));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(BitBlt, OverlappingCopyWithinOneSurface) {
  DrawTarget target({4, 6}, BMF_8BPP, 0);
  // Every row holds its own number, so a pixel's value later tells which row it was copied from.
  for (LONG y = 0; y < 6; ++y) std::memset(static_cast<BYTE*>(target.so()->pvScan0) + y * target.so()->lDelta, y, 4);
  // Rows 0 to 4 move down by one onto rows 1 to 5. Copying from the top would overwrite row 1
  // before it is read and spread 0 over the whole surface, so the engine has to start at the
  // bottom.
  RECTL down = {0, 1, 4, 6};
  POINTL from = {0, 0};
  ASSERT_TRUE(EngCopyBits(target.so(), target.so(), nullptr, nullptr, &down, &from));
  for (LONG y = 1; y < 6; ++y) EXPECT_EQ(target.At(2, y), ULONG(y - 1)) << "row " << y;
}

TEST(BitBlt, RefusesWhatIsNotALiveSurface) {
  // A zeroed structure the engine never created. Whiteness takes no other object, so the target is
  // what the call has to refuse.
  SURFOBJ fake{};
  RECTL r = {0, 0, 1, 1};
  EXPECT_FALSE(EngBitBlt(&fake, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, ROP4_WHITENESS));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Xlate, TranslatesBetweenPaletteKinds) {
  Palette rgb = RgbPalette(), grey = GreyPalette(), mono = MonoPalette();
  Palette bgr(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0));
  Xlate toGrey = MakeXlate(rgb.get(), grey.get());
  // Entry i of the grey palette has i in all three channels, so 0x404040 matches entry 0x40
  // exactly.
  EXPECT_EQ(XLATEOBJ_iXlate(toGrey.get(), 0x404040), 0x40u);
  Xlate toBgr = MakeXlate(rgb.get(), bgr.get());
  EXPECT_EQ(XLATEOBJ_iXlate(toBgr.get(), 0x0000FF), 0xFF0000u) << "red moves to the high byte";
  Xlate monoToGrey = MakeXlate(mono.get(), grey.get());
  // With no buffer and a count of 0 the call reports how many entries there are; the next call
  // uses that number to fetch them.
  EXPECT_EQ(XLATEOBJ_cGetPalette(monoToGrey.get(), XO_SRCPALETTE, 0, nullptr), 2u);
  ULONG colors[2];
  EXPECT_EQ(XLATEOBJ_cGetPalette(monoToGrey.get(), XO_SRCPALETTE, 2, colors), 2u);
  EXPECT_EQ(colors[1], 0xFFFFFFu);
  EXPECT_EQ(XLATEOBJ_iXlate(monoToGrey.get(), 1), 255u);
  // A null translation leaves the colour as it is.
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 77), 77u);
}

TEST(Brushes, ColoursTheDeviceLacksAreHalftoned) {
  Palette rgb = RgbPalette(), mono = MonoPalette();
  Xlate toDevice = MakeXlate(rgb.get(), mono.get());
  Brush grey(PxCreateBrushObj(0x808080, toDevice.get()));
  EXPECT_EQ(grey->iSolidColor, BRUSH_NOT_SOLID);
  // The brush keeps the colour it was asked for even though no index stands for it.
  EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(grey.get()), 0x808080u);
  DrawTarget target({64, 64}, BMF_1BPP, 0xFF);
  RECTL r = {0, 0, 64, 64};
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, grey.get(), nullptr,
                        ROP4_PATCOPY));
  // A grey of 128 out of 255 should leave 1 - 128 / 255, about 0.498, of the 4096 pixels black,
  // roughly 2040. The tolerance of 0.01 allows some 40 pixels either way.
  EXPECT_NEAR(target.Count(0) / 4096.0, 1 - 128 / 255.0, 0.01);
  // The driver's realization memory belongs to the brush.
  void* memory = BRUSHOBJ_pvAllocRbrush(grey.get(), 40);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(grey.get()), memory);
}

// Runs of every alignment and brush origins take the screen at the same
// phase as one fill from the surface's corner, and leave the pixels beside
// the run alone, at every depth the painter writes.
TEST(Brushes, HalftoneRunsKeepTheScreenPhaseAndTheirNeighbours) {
  Palette rgb = RgbPalette();
  ULONG sixteen[16];
  // Sixteen even steps of grey: 15 * 0x111111 is 0xFFFFFF, so both black and white are included.
  for (ULONG i = 0; i < 16; ++i) sixteen[i] = 0x111111 * i;
  Palette greys16(EngCreatePalette(PAL_INDEXED, 16, sixteen, 0, 0, 0));
  Palette mono = MonoPalette(), greys256 = GreyPalette();
  struct Depth {
    ULONG format;
    HPALETTE palette;
    BYTE background;
  };
  // The backgrounds mix pixel values at the low depths, 3 and 7 in turn for 0x37 at 4 bits, so a
  // neighbour that is overwritten or shifted is likely to show.
  const Depth depths[] = {{BMF_1BPP, mono.get(), 0x5A}, {BMF_4BPP, greys16.get(), 0x37}, {BMF_8BPP, greys256.get(), 0x37}};
  // Entry y lies on row y, and the checks below index the array by row. A new run needs the next
  // row, and the loop over 10 rows has to grow with it.
  const RECTL runs[] = {{0, 0, 64, 1}, {3, 1, 5, 2}, {7, 2, 8, 3}, {8, 3, 16, 4}, {5, 4, 29, 5},
                        {13, 5, 61, 6}, {1, 6, 2, 7}, {16, 7, 48, 8}, {9, 8, 10, 9}, {15, 9, 33, 10}};
  for (const Depth& depth : depths) {
    Xlate toDevice = MakeXlate(rgb.get(), depth.palette);
    Brush grey(PxCreateBrushObj(0x3070B0, toDevice.get()));  // no grey of any palette here
    ASSERT_EQ(grey->iSolidColor, BRUSH_NOT_SOLID);
    DrawTarget whole({64, 16}, depth.format, depth.background);
    RECTL all = {0, 0, 64, 16};
    ASSERT_TRUE(EngBitBlt(whole.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, grey.get(), nullptr,
                          ROP4_PATCOPY));
    for (POINTL origin : {POINTL{0, 0}, POINTL{5, 3}, POINTL{-7, 21}}) {
      DrawTarget target({64, 16}, depth.format, depth.background);
      // Never painted: it supplies the values expected outside the runs.
      const DrawTarget untouched({64, 16}, depth.format, depth.background);
      for (RECTL run : runs) {
        ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &run, nullptr, nullptr, grey.get(),
                              &origin, ROP4_PATCOPY));
      }
      for (LONG y = 0; y < 10; ++y) {
        for (LONG x = 0; x < 64; ++x) {
          const bool inside = x >= runs[y].left && x < runs[y].right;
          // The screen repeats every 16 pixels in both directions, and `whole` was painted without
          // an origin. With origin (-7, 21), pixel (3, 1) must equal whole (10, 12), since 3 + 7 =
          // 10 and (1 - 21) & 15 = 12. The mask keeps negative differences in range, where % would
          // give -4.
          const ULONG expected = inside ? whole.At((x - origin.x) & 15, (y - origin.y) & 15) : untouched.At(x, y);
          ASSERT_EQ(target.At(x, y), expected) << "format " << depth.format << " origin " << origin.x << "," << origin.y
                                               << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(Xform, KindsAndInverse) {
  // Maps x to 2x + 10 and y to 3y + 20, so (5, 5) becomes (20, 35).
  const XFORML scale = {2, 0, 0, 3, 10, 20};
  XFORMOBJ* xo = PxCreateXformObj(&scale);
  XFORML got;
  EXPECT_EQ(XFORMOBJ_iGetXform(xo, &got), GX_SCALE);
  POINTL in = {5, 5}, out, back;
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOL, 1, &in, &out));
  EXPECT_EQ(out.x, 20);
  EXPECT_EQ(out.y, 35);
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_INV_LTOL, 1, &out, &back));
  EXPECT_EQ(back.x, 5);
  EXPECT_EQ(back.y, 5);
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &out));
  // Fixed-point results count sixteenths of a pixel: 20 * 16 = 320.
  EXPECT_EQ(out.x, 320);
  PxDeleteXformObj(xo);
  // The y scale is 0, so the determinant is 0 and there is no inverse to apply.
  const XFORML flat = {1, 0, 0, 0, 0, 0};
  xo = PxCreateXformObj(&flat);
  EXPECT_FALSE(XFORMOBJ_bApplyXform(xo, XF_INV_LTOL, 1, &in, &out));
  PxDeleteXformObj(xo);
}

}  // namespace
