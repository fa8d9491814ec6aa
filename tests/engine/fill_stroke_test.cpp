/*
 * Fills and strokes paths on 1-bit surfaces and compares the black pixels with what geometry
 * predicts. Surfaces start out white, so index 0 marks a painted pixel. The two row-by-row tests
 * predict no number: they draw an outline once in a single call and again through one-row clips,
 * and demand identical surfaces. Path coordinates count sixteenths of a pixel, which is why the
 * pixel helpers multiply by 16. The fixture supplies the palettes, the translation and the black
 * brush the tests share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/draw_support.h"

namespace {

// The surface of the hostile cases.
constexpr SIZEL SMALL_SURFACE = {40, 20};

// A path of figures, each a list of points in pixels; `closed` closes them all.
PathObj Figures(std::initializer_list<std::vector<POINTL>> figures, bool closed = false) {
  PathObj path(EngCreatePath());
  for (const std::vector<POINTL>& figure : figures) {
    // Each figure needs at least one point. A figure of exactly one becomes a bare move with no
    // line after it.
    PATHOBJ_bMoveTo(path.get(), {figure[0].x * 16, figure[0].y * 16});
    for (size_t i = 1; i < figure.size(); ++i) {
      POINTFIX p = {figure[i].x * 16, figure[i].y * 16};
      PATHOBJ_bPolyLineTo(path.get(), &p, 1);
    }
    if (closed) PATHOBJ_bCloseFigure(path.get());
  }
  return path;
}

// The pen points into `dashes` instead of copying it, so the vector has to outlive the pen and
// must not be resized while the pen is in use. An empty vector gives a solid pen without
// LA_STYLED.
LINEATTRS Pen(FLOATL width, ULONG cap, std::vector<FLOAT_LONG>& dashes) {
  LINEATTRS pen{};
  pen.fl = LA_GEOMETRIC | (dashes.empty() ? 0 : LA_STYLED);
  pen.iJoin = JOIN_MITER;
  pen.iEndCap = cap;
  pen.elWidth.e = width;
  pen.eMiterLimit = 10;
  pen.cstyle = static_cast<ULONG>(dashes.size());
  pen.pstyle = dashes.empty() ? nullptr : dashes.data();
  return pen;
}

// The members depend on one another in order: the translation needs both palettes, and the brush
// needs the translation.
class PathDrawing : public testing::Test {
 protected:
  Palette rgb = RgbPalette(), mono = MonoPalette();
  Xlate toDevice = MakeXlate(rgb.get(), mono.get());
  Brush black{PxCreateBrushObj(0x000000, toDevice.get())};
};

TEST_F(PathDrawing, FillCoversThePixelsMostlyInside) {
  DrawTarget target({40, 40}, BMF_1BPP, 0xFF);
  PathObj square = Polygon({{5, 5}, {25, 5}, {25, 15}, {5, 15}});
  ASSERT_TRUE(EngFillPath(target.so(), square.get(), nullptr, black.get(), nullptr, R2_COPYPEN, FP_WINDINGMODE));
  EXPECT_EQ(target.Count(0), 20 * 10);
  // The same 200 inside the square as on the whole surface, so nothing was painted outside it.
  EXPECT_EQ(target.Count(0, {5, 5, 25, 15}), 200);
  // R2_NOP draws nothing; an unknown mix is refused.
  PathObj other = Polygon({{30, 30}, {39, 30}, {39, 39}});
  // Succeeds without painting, so the count stays at 200.
  ASSERT_TRUE(EngFillPath(target.so(), other.get(), nullptr, black.get(), nullptr, R2_NOP, FP_WINDINGMODE));
  EXPECT_EQ(target.Count(0), 200);
  EXPECT_FALSE(EngFillPath(target.so(), other.get(), nullptr, black.get(), nullptr, R2_XORPEN, FP_WINDINGMODE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(PathDrawing, AlternateFillLeavesTheHoleOfARingWindingFillsIt) {
  auto ring = [] {
    PathObj path(EngCreatePath());
    auto square = [&](LONG a, LONG b) {
      // The corners run from (a, a) by way of (b, a) and (b, b) to (a, b), and closing the figure
      // supplies the fourth side. Both squares therefore turn the same way.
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
    // Inside the small square the winding number is 2: not zero, so the winding rule fills it, but
    // even, so the alternate rule leaves its 10 * 10 pixels white.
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
  // The width is in pixels and centred on the path: 2 above and 2 below y = 20 gives rows 18 to
  // 21.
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
    // A square cap adds half the width, 2 pixels, at each end: 80 + 4 = 84 columns.
    EXPECT_EQ(target.Count(0), 84 * 4) << "half the width more at each end";
  }
  {
    pen.iEndCap = ENDCAP_BUTT;
    pen.fl |= LA_STYLED;
    // Ten on, ten off, starting with a dash at column 10. Columns 10 to 19 are black and 20 to 29
    // white, which is why columns 12 and 22 are probed below.
    FLOAT_LONG dashes[2] = {{10}, {10}};
    pen.cstyle = 2;
    pen.pstyle = dashes;
    DrawTarget target({100, 40}, BMF_1BPP, 0xFF);
    PathObj path = line();
    ASSERT_TRUE(EngStrokePath(target.so(), path.get(), nullptr, nullptr, black.get(), nullptr, &pen, R2_COPYPEN));
    EXPECT_EQ(target.Count(0), 40 * 4) << "four dashes of ten";
    EXPECT_EQ(target.At(12, 20), 0u);
    EXPECT_EQ(target.At(22, 20), 1u);
  }
}

TEST_F(PathDrawing, DrawingStaysInsideAComplexClip) {
  Clip clip(EngCreateClip());
  // Despite the name these are the parts that may be painted, two strips of 10 * 40 pixels; the 20
  // columns between them are masked out.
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
  // The fill has the colour of the untouched surface, so the black pixels counted below are those
  // of the outline that remain after both steps.
  Brush white(PxCreateBrushObj(0xFFFFFF, toDevice.get()));
  PathObj square = Polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  LINEATTRS pen{};
  pen.fl = LA_GEOMETRIC;
  pen.elWidth.e = 2;
  pen.eMiterLimit = 10;
  ASSERT_TRUE(EngStrokeAndFillPath(target.so(), square.get(), nullptr, nullptr, black.get(), &pen, white.get(), nullptr,
                                   R2_COPYPEN, FP_WINDINGMODE));
  // A 2-pixel pen reaches 1 pixel to either side of the 40-pixel square: 42 * 42 outside less 38 *
  // 38 inside leaves 320. Counting the full outer square means that its corner pixels are painted
  // as well.
  EXPECT_EQ(target.Count(0), 42 * 42 - 38 * 38);
}

// Paths and pens no document should hold but some do: dashes finer than a
// pixel, lines reaching far beyond the surface, pens wider than the page and
// sub-paths that never leave their first point. Each draws what can be seen
// of it and succeeds.
TEST_F(PathDrawing, StrokesDrawWhatCanBeSeenOfThem) {
  // 1.6 million pixels from the surface to its middle: exactly 400000
  // periods, so a dash starts at column 0.
  const LONG far = -1599960;
  // One stroke and its verdict. The path is a function, so it is built when the case runs, and
  // `check` sees the surface once the stroke has succeeded.
  struct Case {
    const char* name;
    std::function<PathObj()> path;
    FLOATL width;
    ULONG cap;
    std::vector<FLOAT_LONG> dashes;
    std::function<void(const DrawTarget&)> check;
  };
  const Case cases[] = {
      {"dashes shorter than the rasteriser's grid draw nothing",
       [] { return Figures({{{2, 10}, {38, 10}}}); }, 1, ENDCAP_BUTT, {{0.004f}, {0.004f}},
       [](const DrawTarget& t) { EXPECT_EQ(t.Count(0), 0); }},
      {"the same with round caps",
       [] { return Figures({{{2, 10}, {38, 10}}}); }, 2, ENDCAP_ROUND, {{0.004f}, {0.004f}},
       [](const DrawTarget& t) { EXPECT_EQ(t.Count(0), 0); }},
      {"tiny dashes along a line far beyond the surface are too fine to show: solid",
       [] { return Figures({{{-8000000, 10}, {8000000, 10}}}); }, 2, ENDCAP_BUTT, {{0.00001f}, {0.00001f}},
       [](const DrawTarget& t) { EXPECT_EQ(t.Count(0), 40 * 2); }},
      {"dashes of a line reaching far outside keep their phase",
       [far] { return Figures({{{far, 10}, {40, 10}}}); }, 2, ENDCAP_BUTT, {{2}, {2}},
       [](const DrawTarget& t) {
         // Dash and gap together take 4 pixels, and column 0 lies 1599960 = 4 * 399990 pixels
         // along the line. Columns 0 and 1 are therefore black and 2 and 3 white: half of the 40
         // columns, in two rows.
         EXPECT_EQ(t.Count(0), 40 / 2 * 2);
         EXPECT_EQ(t.At(0, 10), 0u);
         EXPECT_EQ(t.At(1, 10), 0u);
         EXPECT_EQ(t.At(2, 10), 1u);
         EXPECT_EQ(t.At(4, 10), 0u);
       }},
      {"a pen 100000 points wide at 600 dots an inch covers the surface between its butt ends",
       [] { return Figures({{{10, 10}, {30, 10}}}); }, 833333, ENDCAP_BUTT, {},
       [](const DrawTarget& t) { EXPECT_EQ(t.Count(0), 20 * 20); }},
      {"and all of it with round ends",
       [] { return Figures({{{10, 10}, {30, 10}}}); }, 833333, ENDCAP_ROUND, {},
       [](const DrawTarget& t) { EXPECT_EQ(t.Count(0), 40 * 20); }},
      {"a wide pen reaches the band from every dash of a long line: too many to stroke, solid",
       [] { return Figures({{{-1000000, 10}, {40, 10}}}); }, 833333, ENDCAP_BUTT, {{2}, {2}},
       [](const DrawTarget& t) { EXPECT_EQ(t.Count(0), 40 * 20); }},
      {"an infinitely wide pen is as wide as coordinates reach",
       [] { return Figures({{{10, 10}, {30, 10}}}); }, std::numeric_limits<FLOATL>::infinity(), ENDCAP_SQUARE, {},
       [](const DrawTarget& t) { EXPECT_EQ(t.Count(0), 40 * 20); }},
      {"sub-paths that stay on one point draw nothing, the others draw",
       [] { return Figures({{{5, 5}, {5, 5}}, {{8, 8}}, {{12, 2}, {12, 2}, {12, 2}}, {{20, 10}, {30, 10}}}); }, 2,
       ENDCAP_ROUND, {},
       [](const DrawTarget& t) {
         // Covers the three sub-paths that stay on their point; a round cap drawn for one of them
         // would leave a dot here.
         EXPECT_EQ(t.Count(0, {0, 0, 16, 20}), 0);
         // The bare line covers 10 * 2 = 20 pixels, so a larger count also needs the round caps.
         EXPECT_GT(t.Count(0, {18, 8, 32, 12}), 20);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawTarget target(SMALL_SURFACE, BMF_1BPP, 0xFF);
    // The cases are const while the pen needs a pointer it could write through. This copy also
    // stays alive until the stroke is done.
    std::vector<FLOAT_LONG> dashes = c.dashes;
    LINEATTRS pen = Pen(c.width, c.cap, dashes);
    PathObj path = c.path();
    ASSERT_TRUE(EngStrokePath(target.so(), path.get(), nullptr, nullptr, black.get(), nullptr, &pen, R2_COPYPEN))
        << GetLastError();
    c.check(target);
  }
}

TEST_F(PathDrawing, ClosedDegenerateFiguresAreStrokedAsNothing) {
  DrawTarget target(SMALL_SURFACE, BMF_1BPP, 0xFF);
  std::vector<FLOAT_LONG> dashes;
  LINEATTRS pen = Pen(3, ENDCAP_ROUND, dashes);
  // A single point and a repeated point, both closed. Unlike the sub-paths of the table above,
  // closing adds a segment here, but one of length zero, and even a round pen 3 pixels wide must
  // leave no dot.
  PathObj path = Figures({{{5, 5}}, {{9, 9}, {9, 9}}}, true);
  ASSERT_TRUE(EngStrokePath(target.so(), path.get(), nullptr, nullptr, black.get(), nullptr, &pen, R2_COPYPEN));
  EXPECT_EQ(target.Count(0), 0);
}

TEST_F(PathDrawing, FillsWithCornersFarBeyondTheSurfaceAreCutNotRefused) {
  // FreeType renders nothing farther than 2^18 pixels; the outline is cut.
  DrawTarget target(SMALL_SURFACE, BMF_1BPP, 0xFF);
  // In sixteenths the far corner is 1600000000, which still fits a signed 32-bit coordinate; a
  // corner much farther out would overflow before the engine saw it.
  PathObj wedge = Figures({{{0, 0}, {100000000, 0}, {0, 20}}}, true);
  ASSERT_TRUE(EngFillPath(target.so(), wedge.get(), nullptr, black.get(), nullptr, R2_COPYPEN, FP_WINDINGMODE))
      << GetLastError();
  // The slanted side falls 20 pixels over 100000000 columns, less than 0.00001 pixel across the 40
  // visible ones, so the bottom row still counts as covered.
  EXPECT_EQ(target.Count(0), 40 * 20) << "a wedge so long it covers the surface";
  // A clip keeps the cut shape to itself.
  DrawTarget clipped(SMALL_SURFACE, BMF_1BPP, 0xFF);
  Clip clip(EngCreateClip());
  const RECTL inside = {10, 5, 30, 15};
  PxSetClipRectangles(clip.get(), &inside, 1);
  ASSERT_TRUE(EngFillPath(clipped.so(), wedge.get(), clip.get(), black.get(), nullptr, R2_COPYPEN, FP_WINDINGMODE));
  EXPECT_EQ(clipped.Count(0), 20 * 10);
  // Two equal counts of 200: the clip is filled completely and nothing is painted around it.
  EXPECT_EQ(clipped.Count(0, inside), 20 * 10);
}

// A figure of `points` (1/16 pixel); `curved` takes them three at a time as
// Béziers after the first.
struct Figure {
  // Sixteenths, unlike the pixel points that the other path helper takes, so shapes can start and
  // end between pixels. A curved figure needs a multiple of three points after the first.
  std::vector<POINTFIX> points;
  bool curved = false;
};

PathObj PathOf(const std::vector<Figure>& figures) {
  PathObj path(EngCreatePath());
  // Taken by value because the path functions are handed pointers to points they could modify.
  for (Figure figure : figures) {
    PATHOBJ_bMoveTo(path.get(), figure.points[0]);
    // The first point went into the move. An empty figure is not allowed: it has no first point,
    // and the subtraction would wrap around.
    const ULONG rest = static_cast<ULONG>(figure.points.size() - 1);
    if (figure.curved) {
      PATHOBJ_bPolyBezierTo(path.get(), figure.points.data() + 1, rest);
    } else {
      PATHOBJ_bPolyLineTo(path.get(), figure.points.data() + 1, rest);
    }
    PATHOBJ_bCloseFigure(path.get());
  }
  return path;
}

// `count` points around (cx, cy) at radius r, pixels; `turns` times round,
// the radius swinging by `wobble` pixels `waves` times a turn.
Figure Around(double cx, double cy, double r, int count, int turns = 1, double wobble = 0, int waves = 0) {
  Figure figure;
  for (int i = 0; i < count; ++i) {
    // A negative `turns` runs the points the other way round. With 97 points in 48 turns each step
    // is 48/97 of a circle, almost straight across, which produces the star that crosses itself.
    const double a = 2 * M_PI * turns * i / count;
    const double radius = r + wobble * std::sin(waves * a);
    // Rounding comes after the multiplication by 16, so points snap to sixteenths and not to whole
    // pixels.
    figure.points.push_back({static_cast<FIX>(std::lround((cx + radius * std::cos(a)) * 16)),
                             static_cast<FIX>(std::lround((cy + radius * std::sin(a)) * 16))});
  }
  return figure;
}

// Large outlines are filled a strip of rows at a time: every pixel must come
// out as when the same outline is filled one row at a time through a clip,
// for both rules, whatever the shape and wherever it lies.
TEST_F(PathDrawing, LargeFillsMatchFillingRowByRow) {
  constexpr SIZEL SIZE = {1000, 120};
  Figure saw;  // teeth a few pixels apart along rows as wide as the surface
  // 201 points 5 pixels apart, their height alternating between 40 and 43 pixels. The offsets of 7
  // and 5 sixteenths keep the corners off the pixel grid.
  for (int i = 0; i <= 200; ++i) saw.points.push_back({i * 5 * 16 + 7, (40 + (i % 2) * 3) * 16 + 5});
  // Two corners lower down turn the toothed line into an area; the left one lies 3 pixels outside
  // the surface.
  saw.points.insert(saw.points.end(), {{1000 * 16, 90 * 16 + 9}, {-3 * 16, 70 * 16 + 3}});
  Figure zigzag;  // slivers thinner than a pixel, down the whole surface
  // Each point is about 2 pixels below the last while x jumps between 20 and 140, so neighbouring
  // sides enclose long thin wedges.
  for (int i = 0; i <= 60; ++i) zigzag.points.push_back({(20 + (i % 2) * 120) * 16, i * 2 * 16 + (i % 2) * 5});
  zigzag.points.push_back({20 * 16 + 3, 120 * 16});
  Figure curls;  // Béziers that cross themselves, with control points far off
  curls.curved = true;
  curls.points.push_back({10 * 16, 10 * 16});
  for (int i = 0; i < 30; ++i) {
    // Curves start from a point that moves right by 5 pixels a step, with y going through 0, 40
    // and 80.
    const FIX x = (10 + 5 * i) * 16, y = (i % 3) * 40 * 16;
    // Two control points and an end point each time, which keeps the number after the first point
    // a multiple of three.
    curls.points.insert(curls.points.end(), {{x + 400 * 16, y - 300 * 16}, {x - 300 * 16, y + 500 * 16}, {x + 3 * 16, 110 * 16 - y}});
  }
  // A third of the points tens of thousands of pixels away (still short of
  // where outlines are cut to the clip first, which no row-by-row fill matches).
  Figure far = Around(80, 60, 50, 90);
  // Sixteenths are scaled directly. The first point, at x = 130 pixels, moves to 39000, far from
  // the surface but well below 2^18 = 262144. The negative factor sends y to the other side.
  for (size_t i = 0; i < far.points.size(); i += 3) far.points[i] = {far.points[i].x * 300, far.points[i].y * -250};
  const struct {
    const char* name;
    std::vector<Figure> figures;
  } cases[] = {
      {"star crossing itself", {Around(80, 60, 55, 97, 48)}},
      {"ring with a hole", {Around(80, 60, 58, 120), Around(80, 60, 30, 100)}},
      {"rings turning both ways", {Around(70, 50, 40, 80, 1, 6, 7), Around(90, 70, 40, 80, -1, 3, 5)}},
      {"slivers", {zigzag}},
      {"curls", {curls}},
      {"huge coordinates", {far}},
      {"outside the band but for one corner", {Around(-400, -300, 502, 200)}},
      {"wholly outside", {Around(80, 900, 100, 120)}},
      {"rows crowded with edges", {saw, Around(500, 60, 400, 150, 1, 30, 20)}},
  };
  // The shape with one corner in view is a circle of radius 502 around (-400, -300). The surface's
  // corner is 500 pixels from that centre, so the circle reaches just 2 pixels past it.
  for (const auto& c : cases) {
    for (FLONG rule : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
      SCOPED_TRACE(std::string(c.name) + (rule == FP_WINDINGMODE ? ", winding" : ", alternate"));
      PathObj path = PathOf(c.figures);
      // One path serves both surfaces, so a difference can come only from the way it is filled.
      DrawTarget whole(SIZE, BMF_1BPP, 0xFF), rows(SIZE, BMF_1BPP, 0xFF);
      ASSERT_TRUE(EngFillPath(whole.so(), path.get(), nullptr, black.get(), nullptr, R2_COPYPEN, rule));
      for (LONG y = 0; y < SIZE.cy; ++y) {
        Clip row(EngCreateClip());
        // A clip one row high limits each call to a single row; the 120 calls together cover the
        // surface.
        const RECTL r = {0, y, SIZE.cx, y + 1};
        PxSetClipRectangles(row.get(), &r, 1);
        ASSERT_TRUE(EngFillPath(rows.so(), path.get(), row.get(), black.get(), nullptr, R2_COPYPEN, rule));
      }
      LONG differing = 0;
      for (LONG y = 0; y < SIZE.cy; ++y) {
        for (LONG x = 0; x < SIZE.cx; ++x) differing += whole.At(x, y) != rows.At(x, y);
      }
      // Differences are added up first and checked once, so a broken shape gives one failure and
      // not thousands.
      EXPECT_EQ(differing, 0);
      // Two blank surfaces would match as well. This demands black pixels from each shape except
      // the one lying wholly below the surface.
      EXPECT_EQ(whole.Count(0) == 0, std::string(c.name) == "wholly outside");
    }
  }
}

// The stroker's outlines hold conic arcs (round joins and caps): the same
// match for wide strokes of a long wavy line.
TEST_F(PathDrawing, LargeStrokesMatchStrokingRowByRow) {
  constexpr SIZEL SIZE = {160, 120};
  std::vector<POINTL> wave;
  // 81 points, 2 pixels apart from column 0 to 160, swinging 50 pixels above and below row 60. The
  // wave stays open, so its ends get caps.
  for (int i = 0; i <= 80; ++i) wave.push_back({2 * i, 60 + static_cast<LONG>(std::lround(50 * std::sin(i / 4.0)))});
  std::vector<FLOAT_LONG> dashes;
  for (ULONG cap : {ENDCAP_ROUND, ENDCAP_SQUARE}) {
    LINEATTRS pen = Pen(7.5f, cap, dashes);
    // Replaces the mitre join the helper sets, so that the many bends of the wave produce arcs
    // even when the caps are square.
    pen.iJoin = JOIN_ROUND;
    PathObj path = Figures({wave});
    DrawTarget whole(SIZE, BMF_1BPP, 0xFF), rows(SIZE, BMF_1BPP, 0xFF);
    ASSERT_TRUE(EngStrokePath(whole.so(), path.get(), nullptr, nullptr, black.get(), nullptr, &pen, R2_COPYPEN));
    for (LONG y = 0; y < SIZE.cy; ++y) {
      Clip row(EngCreateClip());
      const RECTL r = {0, y, SIZE.cx, y + 1};
      PxSetClipRectangles(row.get(), &r, 1);
      // The full path is stroked again for every row, so the outline is the same each time and the
      // clip alone changes.
      ASSERT_TRUE(EngStrokePath(rows.so(), path.get(), row.get(), nullptr, black.get(), nullptr, &pen, R2_COPYPEN));
    }
    LONG differing = 0;
    for (LONG y = 0; y < SIZE.cy; ++y) {
      for (LONG x = 0; x < SIZE.cx; ++x) differing += whole.At(x, y) != rows.At(x, y);
    }
    EXPECT_EQ(differing, 0) << "cap " << cap;
    // A low bound, 560 pixels, that rules out a match between two empty surfaces.
    EXPECT_GT(whole.Count(0), 80 * 7);
  }
}

}  // namespace
