/*
 * Checks EngStretchBlt by stretching small bitmaps of known pixels onto DrawTarget surfaces and
 * reading the result back, as single pixels or as counts of one value. Expected values come either
 * from arithmetic on the source, such as an average or a mirrored position, or from a second call
 * that should draw the same picture by another route. Halftoning is tried on 1-bit targets, where
 * grey becomes a density of white pixels, and on 8-bit targets, where the grey itself is stored.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/draw_support.h"

namespace {

// A flat grey source of one pixel.
struct GreySource {
  // At 8 bits per pixel the fill byte is the pixel value, so the whole bitmap has the one grey.
  explicit GreySource(BYTE grey, SIZEL size = {1, 1}) : target(size, BMF_8BPP, grey) {}
  DrawTarget target;
};

TEST(StretchBlt, HalftoneKeepsTheDensityOfFlatGreys) {
  Palette grey = GreyPalette(), mono = MonoPalette();
  Xlate xlate = MakeXlate(grey.get(), mono.get());
  for (int level : {0, 1, 32, 64, 128, 192, 254, 255}) {
    SCOPED_TRACE(level);
    GreySource source(static_cast<BYTE>(level));
    DrawTarget target({64, 64}, BMF_1BPP, 0x00);
    RECTL dest = {0, 0, 64, 64}, src = {0, 0, 1, 1};
    ASSERT_TRUE(EngStretchBlt(target.so(), source.target.so(), nullptr, nullptr, xlate.get(), nullptr, nullptr, &dest,
                              &src, nullptr, HALFTONE));
    const double white = target.Count(1) / 4096.0;
    // The target has 64 × 64 = 4096 pixels, so the tolerance is about 20 of them: level 128
    // expects a share of 0.502 and passes with 2036 to 2076 white pixels.
    EXPECT_NEAR(white, level / 255.0, 0.005);
    // Pure black and pure white must be exact, since the tolerance above would let some 20 stray
    // pixels through.
    if (level == 0) {
      EXPECT_EQ(target.Count(1), 0);
    }
    if (level == 255) {
      EXPECT_EQ(target.Count(1), 4096);
    }
  }
}

TEST(StretchBlt, HalftoneAveragesWhatItShrinksAndGreySurfacesGetTheGrey) {
  // A 2 × 2 checker of black and white shrunk to one pixel is mid grey.
  DrawTarget checker({2, 2}, BMF_8BPP, 0);
  static_cast<BYTE*>(checker.so()->pvScan0)[0] = 255;
  // One row down and one pixel across, stepping by lDelta because rows may be padded beyond their
  // two pixels.
  static_cast<BYTE*>(checker.so()->pvScan0)[checker.so()->lDelta + 1] = 255;
  Palette grey = GreyPalette();
  Xlate same = MakeXlate(grey.get(), grey.get());
  DrawTarget target({1, 1}, BMF_8BPP, 0);
  RECTL dest = {0, 0, 1, 1}, src = {0, 0, 2, 2};
  ASSERT_TRUE(EngStretchBlt(target.so(), checker.so(), nullptr, nullptr, same.get(), nullptr, nullptr, &dest, &src,
                            nullptr, HALFTONE));
  // The mean of 255, 0, 0 and 255 is 127.5, which has to round up.
  EXPECT_EQ(target.At(0, 0), 128u);
  // The colour adjustment's negative turns it over.
  COLORADJUSTMENT negative{};
  negative.caSize = sizeof negative;
  negative.caFlags = 1;
  // A gamma of 10000 stands for 1.0 and leaves the tones alone, so the negative is the only
  // change: 255 - 40 = 215.
  negative.caRedGamma = negative.caGreenGamma = negative.caBlueGamma = 10000;
  negative.caReferenceWhite = 10000;
  GreySource dark(40);
  ASSERT_TRUE(EngStretchBlt(target.so(), dark.target.so(), nullptr, nullptr, same.get(), &negative, nullptr, &dest,
                            &dest, nullptr, HALFTONE));
  EXPECT_EQ(target.At(0, 0), 215u);
}

// Whole bytes of a 1-bit target are screened eight pixels at a time (or,
// enlarged, a run of equal greys from its screened bytes), the rest and
// masked copies pixel by pixel: through a mask that lets all pass, every
// pixel must come out the same, enlarged, mirrored or shrunk, at any halftone
// origin, destination edge and clip.
TEST(StretchBlt, ScreenedBytesMatchScreenedPixels) {
  DrawTarget image({37, 23}, BMF_8BPP, 0);
  std::uint32_t seed = 12345;
  for (LONG y = 0; y < 23; ++y) {
    for (LONG x = 0; x < 37; ++x) {
      // A fixed seed and wrapping unsigned arithmetic give the same noise on every run, so a
      // failure can be repeated.
      seed = seed * 1103515245u + 12345u;
      // Smooth ramps and noise, both.
      const BYTE grey = y < 12 ? static_cast<BYTE>(x * 7 + y * 11) : static_cast<BYTE>(seed >> 24);
      static_cast<BYTE*>(image.so()->pvScan0)[y * image.so()->lDelta + x] = grey;
    }
  }
  // The mask is as large as the source because its bits select source pixels, not target pixels.
  DrawTarget all({37, 23}, BMF_1BPP, 0xFF);
  Palette grey = GreyPalette(), mono = MonoPalette();
  Xlate xlate = MakeXlate(grey.get(), mono.get());
  // The edges mostly fall inside bytes, and the middle rectangle is a single pixel wide, so partly
  // clipped bytes are covered as well as whole ones.
  const RECTL rects[] = {{5, 0, 29, 40}, {37, 10, 38, 60}, {45, 3, 127, 70}};
  Clip clip(EngCreateClip());
  ASSERT_TRUE(PxSetClipRectangles(clip.get(), rects, 3));
  // The fourth rectangle has its right and bottom below its left and top, which mirrors the image
  // both ways; the second, 17 × 11, shrinks the 37 × 23 source.
  const RECTL dests[] = {{3, 1, 120, 70}, {0, 0, 17, 11}, {9, 5, 61, 40}, {125, 71, 2, 0}, {1, 2, 39, 25}, {0, 30, 100, 40}};
  for (CLIPOBJ* pco : {static_cast<CLIPOBJ*>(nullptr), clip.get()}) {
    for (const RECTL& dest : dests) {
      for (POINTL origin : {POINTL{0, 0}, POINTL{5, 3}, POINTL{-11, 7}}) {
        // Both targets start with the same mixed bits, so a pixel written outside the destination
        // or the clip by one route alone shows up as a difference.
        DrawTarget bytes({128, 72}, BMF_1BPP, 0x5A), pixels({128, 72}, BMF_1BPP, 0x5A);
        RECTL to = dest, src = {0, 0, 37, 23};
        ASSERT_TRUE(EngStretchBlt(bytes.so(), image.so(), nullptr, pco, xlate.get(), nullptr, &origin, &to, &src,
                                  nullptr, HALFTONE));
        // The same call with the all-ones mask, which takes the pixel by pixel route.
        ASSERT_TRUE(EngStretchBlt(pixels.so(), image.so(), all.so(), pco, xlate.get(), nullptr, &origin, &to, &src,
                                  nullptr, HALFTONE));
        for (LONG y = 0; y < 72; ++y) {
          for (LONG x = 0; x < 128; ++x) {
            ASSERT_EQ(bytes.At(x, y), pixels.At(x, y))
                << "pixel " << x << "," << y << " origin " << origin.x << "," << origin.y << " dest " << dest.left
                << "," << dest.top << " clipped " << (pco != nullptr);
          }
        }
      }
    }
  }
}

TEST(StretchBlt, FlippedRectanglesMirrorAndTheMaskLimits) {
  DrawTarget ramp({4, 1}, BMF_8BPP, 0);
  for (LONG x = 0; x < 4; ++x) static_cast<BYTE*>(ramp.so()->pvScan0)[x] = static_cast<BYTE>(10 * (x + 1));
  Palette grey = GreyPalette();
  Xlate same = MakeXlate(grey.get(), grey.get());
  DrawTarget target({8, 1}, BMF_8BPP, 0);
  // Left beyond right mirrors the copy: target pixel 0 takes source pixel 3, which is 40, and
  // target pixel 7 takes source pixel 0, which is 10.
  RECTL mirrored = {8, 0, 0, 1}, src = {0, 0, 4, 1};
  ASSERT_TRUE(EngStretchBlt(target.so(), ramp.so(), nullptr, nullptr, same.get(), nullptr, nullptr, &mirrored, &src,
                            nullptr, COLORONCOLOR));
  EXPECT_EQ(target.At(0, 0), 40u);
  EXPECT_EQ(target.At(7, 0), 10u);
  DrawTarget mask({4, 1}, BMF_1BPP, 0x50);  // source pixels 1 and 3
  DrawTarget masked({8, 1}, BMF_8BPP, 0);
  RECTL dest = {0, 0, 8, 1};
  ASSERT_TRUE(EngStretchBlt(masked.so(), ramp.so(), mask.so(), nullptr, same.get(), nullptr, nullptr, &dest, &src,
                            nullptr, HALFTONE));
  // Each source pixel covers two target pixels. Targets 0 and 5 fall on source pixels 0 and 2,
  // which the mask leaves out, so they keep the initial 0; targets 2 and 7 fall on 1 and 3 and get
  // 20 and 40.
  EXPECT_EQ(masked.At(0, 0), 0u);
  EXPECT_EQ(masked.At(2, 0), 20u);
  EXPECT_EQ(masked.At(5, 0), 0u);
  EXPECT_EQ(masked.At(7, 0), 40u);
}

TEST(StretchBlt, ColourImagesHalftoneByTheirGrey) {
  // Pure green is grey 150.
  DrawTarget green({1, 1}, BMF_24BPP, 0);
  // Green is the middle of the three bytes.
  static_cast<BYTE*>(green.so()->pvScan0)[1] = 255;
  Palette bgr(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0)), grey = GreyPalette();
  Xlate xlate = MakeXlate(bgr.get(), grey.get());
  DrawTarget target({1, 1}, BMF_8BPP, 0);
  RECTL one = {0, 0, 1, 1};
  ASSERT_TRUE(EngStretchBlt(target.so(), green.so(), nullptr, nullptr, xlate.get(), nullptr, nullptr, &one, &one,
                            nullptr, HALFTONE));
  // An even average of the channels would give 255 / 3 = 85, so 150 shows that green is weighted
  // more heavily.
  EXPECT_EQ(target.At(0, 0), 150u);
}

}  // namespace
