/*
 * Fills and strokes paths on 1 bit bitmaps and checks the result by counting pixels. The targets
 * start with their bits set and the black brush clears bits, so Count(0) is the area drawn so far.
 * The fixture supplies palettes, colour translation and brush; the tests vary path, fill rule, pen
 * and clip.
 */
#include <gtest/gtest.h>

#include "engine/draw_support.h"

namespace {

class PathDrawing : public testing::Test {
 protected:
  // Declaration order matters: toDevice is made from the two palettes and black from toDevice, and
  // C++ initialises members in this order and destroys them in reverse.
  Palette rgb = RgbPalette(), mono = MonoPalette();
  Xlate toDevice = MakeXlate(rgb.get(), mono.get());
  Brush black{PxCreateBrushObj(0x000000, toDevice.get())};
};

TEST_F(PathDrawing, FillCoversThePixelsMostlyInside) {
  DrawTarget target({40, 40}, BMF_1BPP, 0xFF);
  PathObj square = Polygon({{5, 5}, {25, 5}, {25, 15}, {5, 15}});
  ASSERT_TRUE(EngFillPath(target.so(), square.get(), nullptr, black.get(), nullptr, R2_COPYPEN, FP_WINDINGMODE));
  // The right and bottom edges are left out: columns 5 to 24 by rows 5 to 14.
  EXPECT_EQ(target.Count(0), 20 * 10);
  EXPECT_EQ(target.Count(0, {5, 5, 25, 15}), 200);
  // R2_NOP draws nothing; an unknown mix is refused.
  PathObj other = Polygon({{30, 30}, {39, 30}, {39, 39}});
  ASSERT_TRUE(EngFillPath(target.so(), other.get(), nullptr, black.get(), nullptr, R2_NOP, FP_WINDINGMODE));
  EXPECT_EQ(target.Count(0), 200);
  EXPECT_FALSE(EngFillPath(target.so(), other.get(), nullptr, black.get(), nullptr, R2_XORPEN, FP_WINDINGMODE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(PathDrawing, AlternateFillLeavesTheHoleOfARingWindingFillsIt) {
  auto ring = [] {
    PathObj path(EngCreatePath());
    auto square = [&](LONG a, LONG b) {
      // Path coordinates count sixteenths of a pixel. From the start (a, a) the corners run (b,
      // a), (b, b), (a, b), and closing the figure adds the last side.
      POINTFIX corners[3] = {{b * 16, a * 16}, {b * 16, b * 16}, {a * 16, b * 16}};
      PATHOBJ_bMoveTo(path.get(), {a * 16, a * 16});
      PATHOBJ_bPolyLineTo(path.get(), corners, 3);
      PATHOBJ_bCloseFigure(path.get());
    };
    square(0, 30);
    square(10, 20);  // the same turning direction
    return path;
  };
  for (FLONG rule : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
    DrawTarget target({30, 30}, BMF_1BPP, 0xFF);
    PathObj path = ring();
    ASSERT_TRUE(EngFillPath(target.so(), path.get(), nullptr, black.get(), nullptr, R2_COPYPEN, rule));
    // Inside the inner square the winding number is 2, not zero, so winding fills it; alternate
    // sees an even number of crossings and leaves its 10 × 10 pixels.
    EXPECT_EQ(target.Count(0), rule == FP_ALTERNATEMODE ? 900 - 100 : 900);
  }
}

TEST_F(PathDrawing, StrokesHaveTheirWidthCapsAndDashes) {
  auto line = [] {
    PathObj path(EngCreatePath());
    POINTFIX end = {90 * 16, 20 * 16};
    PATHOBJ_bMoveTo(path.get(), {10 * 16, 20 * 16});
    PATHOBJ_bPolyLineTo(path.get(), &end, 1);
    return path;
  };
  LINEATTRS pen{};
  pen.fl = LA_GEOMETRIC;
  pen.iJoin = JOIN_MITER;
  pen.iEndCap = ENDCAP_BUTT;
  pen.elWidth.e = 4;
  pen.eMiterLimit = 10;
  {
    DrawTarget target({100, 40}, BMF_1BPP, 0xFF);
    PathObj path = line();
    ASSERT_TRUE(EngStrokePath(target.so(), path.get(), nullptr, nullptr, black.get(), nullptr, &pen, R2_COPYPEN));
    EXPECT_EQ(target.Count(0), 80 * 4) << "rows 18 to 21, columns 10 to 89";
  }
  {
    pen.iEndCap = ENDCAP_SQUARE;
    DrawTarget target({100, 40}, BMF_1BPP, 0xFF);
    PathObj path = line();
    ASSERT_TRUE(EngStrokePath(target.so(), path.get(), nullptr, nullptr, black.get(), nullptr, &pen, R2_COPYPEN));
    EXPECT_EQ(target.Count(0), 84 * 4) << "half the width more at each end";
  }
  {
    // The pen carries over from the block above, so the cap has to go back to butt.
    pen.iEndCap = ENDCAP_BUTT;
    pen.fl |= LA_STYLED;
    FLOAT_LONG dashes[2] = {{10}, {10}};
    pen.cstyle = 2;
    pen.pstyle = dashes;
    DrawTarget target({100, 40}, BMF_1BPP, 0xFF);
    PathObj path = line();
    ASSERT_TRUE(EngStrokePath(target.so(), path.get(), nullptr, nullptr, black.get(), nullptr, &pen, R2_COPYPEN));
    // Ten on, ten off over 80 columns draws 10-19, 30-39, 50-59 and 70-79, so column 12 is black
    // and 22 untouched.
    EXPECT_EQ(target.Count(0), 40 * 4) << "four dashes of ten";
    EXPECT_EQ(target.At(12, 20), 0u);
    EXPECT_EQ(target.At(22, 20), 1u);
  }
}

TEST_F(PathDrawing, DrawingStaysInsideAComplexClip) {
  Clip clip(EngCreateClip());
  // Drawing may land inside these rectangles; columns 10 to 29 between them stay untouched.
  const RECTL holes[] = {{0, 0, 10, 40}, {30, 0, 40, 40}};
  PxSetClipRectangles(clip.get(), holes, 2);
  DrawTarget target({40, 40}, BMF_1BPP, 0xFF);
  PathObj all = Polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  ASSERT_TRUE(EngFillPath(target.so(), all.get(), clip.get(), black.get(), nullptr, R2_COPYPEN, FP_WINDINGMODE));
  EXPECT_EQ(target.Count(0), 2 * 400);
  EXPECT_EQ(target.Count(0, {10, 0, 30, 40}), 0);
}

TEST_F(PathDrawing, StrokeAndFillDrawsBoth) {
  DrawTarget target({60, 60}, BMF_1BPP, 0xFF);
  Brush white(PxCreateBrushObj(0xFFFFFF, toDevice.get()));
  PathObj square = Polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  LINEATTRS pen{};
  pen.fl = LA_GEOMETRIC;
  pen.elWidth.e = 2;
  pen.eMiterLimit = 10;
  ASSERT_TRUE(EngStrokeAndFillPath(target.so(), square.get(), nullptr, nullptr, black.get(), &pen, white.get(), nullptr,
                                   R2_COPYPEN, FP_WINDINGMODE));
  // The stroke reaches one pixel to each side of the edge: 9 to 51 outside (42), 11 to 49 inside
  // (38). It must lie over the white fill, which would otherwise erase the inner ring.
  EXPECT_EQ(target.Count(0), 42 * 42 - 38 * 38);
}

}  // namespace
