/*
 * Checks how paths and clip regions are built up and enumerated. Chunks and Enumerate drain the
 * engine's two enumerators into vectors, and the tests then look at flags, order and covered area.
 * Clips are made from rectangles, cut by rectangles and path interiors, and turned back into a
 * path that is filled to prove the region. Path coordinates given directly are in sixteenths of a
 * pixel, clip rectangles in whole pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/draw_support.h"

namespace {

// PATHOBJ_bEnum returns FALSE together with the last chunk, so the chunk is stored before the
// result is tested. The stored records are headers; the points are not copied.
std::vector<PATHDATA> Chunks(PATHOBJ* path) {
  std::vector<PATHDATA> chunks;
  PATHOBJ_vEnumStart(path);
  PATHDATA data;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &data);
    if (data.count > 0) chunks.push_back(data);
  } while (more);
  return chunks;
}

TEST(Paths, EnumerateFiguresInChunksWithTheirFlags) {
  PathObj path(EngCreatePath());
  POINTFIX line[2] = {{160, 0}, {160, 160}};
  POINTFIX curve[3] = {{100, 200}, {50, 200}, {0, 160}};
  ASSERT_TRUE(PATHOBJ_bMoveTo(path.get(), {0, 0}));
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(path.get(), line, 2));
  ASSERT_TRUE(PATHOBJ_bPolyBezierTo(path.get(), curve, 3));
  ASSERT_TRUE(PATHOBJ_bCloseFigure(path.get()));
  ASSERT_TRUE(PATHOBJ_bMoveTo(path.get(), {320, 320}));
  ASSERT_TRUE(PATHOBJ_bPolyBezierTo(path.get(), curve, 3));
  // Two lines and two curves; the side added by closing the figure is not counted.
  EXPECT_EQ(path->cCurves, 4u);
  EXPECT_TRUE(path->fl & PO_BEZIERS);

  const std::vector<PATHDATA> chunks = Chunks(path.get());
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].flags, PD_BEGINSUBPATH);
  EXPECT_EQ(chunks[0].count, 3u);  // the start and the two line points
  // PD_BEZIERS holds for a whole chunk, so lines and curves of one figure have to be split.
  EXPECT_EQ(chunks[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
  EXPECT_EQ(chunks[1].count, 3u);
  // A figure starting with a curve: its start point alone, then whole curves.
  EXPECT_EQ(chunks[2].flags, PD_BEGINSUBPATH);
  EXPECT_EQ(chunks[2].count, 1u);
  // This figure was never closed, hence no PD_CLOSEFIGURE.
  EXPECT_EQ(chunks[3].flags, PD_BEZIERS | PD_ENDSUBPATH);

  RECTFX bounds;
  PATHOBJ_vGetBounds(path.get(), &bounds);
  EXPECT_EQ(bounds.xLeft, 0);
  EXPECT_EQ(bounds.yTop, 0);
  EXPECT_EQ(bounds.xRight, 320);
  EXPECT_EQ(bounds.yBottom, 320);
}

TEST(Paths, RefuseLinesBeforeAMoveAndPartialCurves) {
  PathObj path(EngCreatePath());
  POINTFIX points[2] = {{1, 1}, {2, 2}};
  EXPECT_FALSE(PATHOBJ_bPolyLineTo(path.get(), points, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(PATHOBJ_bMoveTo(path.get(), {0, 0}));
  // A curve takes three points, so two are refused. The path stays usable, as the line after it
  // shows.
  EXPECT_FALSE(PATHOBJ_bPolyBezierTo(path.get(), points, 2));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(PATHOBJ_bPolyLineTo(path.get(), points, 2));
}

std::vector<RECTL> Enumerate(CLIPOBJ* clip, ULONG direction, ULONG batch) {
  std::vector<RECTL> rects;
  CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0);
  // One ULONG for the count, four for each rectangle and one to spare. With a batch of 1 that is
  // 24 bytes, room for one 16 byte rectangle, which forces a call per rectangle.
  std::vector<ULONG> buffer(2 + 4 * batch);
  BOOL more;
  do {
    more = CLIPOBJ_bEnum(clip, static_cast<ULONG>(buffer.size() * sizeof(ULONG)), buffer.data());
    auto* e = reinterpret_cast<ENUMRECTS*>(buffer.data());
    const RECTL* r = reinterpret_cast<const RECTL*>(buffer.data() + 1);
    // As with paths, the last batch arrives with FALSE and must still be taken.
    rects.insert(rects.end(), r, r + e->c);
  } while (more);
  return rects;
}

TEST(Clips, OverlappingRectanglesBecomeDisjointBandsInEveryDirection) {
  Clip clip(EngCreateClip());
  EXPECT_EQ(clip->iDComplexity, DC_TRIVIAL);
  const RECTL rects[] = {{0, 0, 10, 10}, {5, 5, 20, 15}};
  ASSERT_TRUE(PxSetClipRectangles(clip.get(), rects, 2));
  EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip->rclBounds.right, 20);
  EXPECT_EQ(clip->rclBounds.bottom, 15);
  // The region has three rectangles, one above the limit of 2.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 2), 0xFFFFFFFFu) << "more than the limit";

  const std::vector<RECTL> down = Enumerate(clip.get(), CD_RIGHTDOWN, 1);
  // The bands are columns 0-10, 0-20 and 5-20, five rows each: 50 + 100 + 75 = 225, the two areas
  // less their overlap counted once.
  ASSERT_EQ(down.size(), 3u);  // rows 0-5, 5-10, 10-15
  LONG area = 0;
  for (const RECTL& r : down) area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 100 + 150 - 25);
  EXPECT_EQ(down.front().top, 0);
  // Bottom band first; a batch of 5 takes the three rectangles in one call.
  const std::vector<RECTL> up = Enumerate(clip.get(), CD_LEFTUP, 5);
  EXPECT_EQ(up.front().top, 10);
  EXPECT_EQ(up.back().top, 0);
}

TEST(Clips, IntersectWithRectanglesAndPathInteriors) {
  Clip clip(EngCreateClip());
  const RECTL band = {0, 0, 100, 50};
  ASSERT_TRUE(PxIntersectClipRect(clip.get(), &band));
  EXPECT_EQ(clip->iDComplexity, DC_RECT);
  // A triangle: row y holds the pixels whose centres lie left of x = y.
  PathObj triangle = Polygon({{0, 0}, {100, 100}, {0, 100}});
  ASSERT_TRUE(PxIntersectClipPath(clip.get(), triangle.get(), FP_WINDINGMODE));
  LONG area = 0;
  for (const RECTL& r : Enumerate(clip.get(), CD_ANY, 8)) area += (r.right - r.left) * (r.bottom - r.top);
  // Rows 0 to 49 hold y or y + 1 pixels, depending on the centres on the diagonal: 1225 or 1275,
  // both within 50 of 1250.
  EXPECT_NEAR(area, 50 * 50 / 2, 50) << "half of the 50 × 50 square, give or take the diagonal";
  // Nothing left after a disjoint rectangle.
  const RECTL far = {200, 200, 300, 300};
  // An empty result is a success, not an error.
  ASSERT_TRUE(PxIntersectClipRect(clip.get(), &far));
  EXPECT_TRUE(Enumerate(clip.get(), CD_ANY, 8).empty());
}

TEST(Clips, OutlinePathFillsExactlyTheRegion) {
  Clip clip(EngCreateClip());
  const RECTL rects[] = {{2, 2, 8, 4}, {4, 4, 12, 9}};
  ASSERT_TRUE(PxSetClipRectangles(clip.get(), rects, 2));
  PathObj outline(CLIPOBJ_ppoGetPath(clip.get()));
  ASSERT_NE(outline, nullptr);
  DrawTarget target({16, 16}, BMF_8BPP, 0xFF);
  Palette grey = GreyPalette(), rgb = RgbPalette();
  Xlate toGrey = MakeXlate(rgb.get(), grey.get());
  Brush black(PxCreateBrushObj(0x000000, toGrey.get()));
  ASSERT_TRUE(EngFillPath(target.so(), outline.get(), nullptr, black.get(), nullptr, R2_COPYPEN, FP_WINDINGMODE));
  // The rectangles, 6 × 2 and 8 × 5, touch at row 4 without overlapping. Pixel (3, 5) lies below
  // the first and left of the second, so a path round their common bounds would fail here.
  EXPECT_EQ(target.Count(0), 12 + 40);
  EXPECT_EQ(target.At(3, 3), 0u);
  EXPECT_EQ(target.At(3, 5), 255u);
}

}  // namespace
