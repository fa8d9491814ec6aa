// Where pages land on a sheet: the cells of each pages-per-sheet count on a
// portrait and a landscape printable area, and the tiles of a poster.
#include "host/processor/sheet_layout.h"

#include <gtest/gtest.h>

namespace {

struct CellCase {
  const char* name;
  int count;
  double width, height;
  std::size_t cells;
  bool turned;
  std::size_t cell;           // the cell checked
  RectD rect;                 // its rectangle on the sheet
  PointD pageTopLeft;         // where the page's top-left corner lands
  PointD pageBottomRight;     // and its bottom-right corner
};

// A 1000 × 1400 printable area (and 1400 × 1000 turned) keeps the numbers plain.
const CellCase CELL_CASES[] = {
    {"one", 1, 1000, 1400, 1, false, 0, {0, 0, 1000, 1400}, {0, 0}, {1000, 1400}},
    {"unknown_count_is_one", 3, 1000, 1400, 1, false, 0, {0, 0, 1000, 1400}, {0, 0}, {1000, 1400}},
    // Two pages turned with their tops to the right: the first on top.
    {"two_portrait_first", 2, 1000, 1400, 2, true, 0, {0, 0, 1000, 700}, {990, 0}, {10, 700}},
    {"two_portrait_second", 2, 1000, 1400, 2, true, 1, {0, 700, 1000, 1400}, {990, 700}, {10, 1400}},
    // On a landscape sheet the first of two is the right half.
    {"two_landscape_first", 2, 1400, 1000, 2, true, 0, {700, 0, 1400, 1000}, {1400, 10}, {700, 990}},
    {"four_first", 4, 1000, 1400, 4, false, 0, {0, 0, 500, 700}, {0, 0}, {500, 700}},
    {"four_last", 4, 1000, 1400, 4, false, 3, {500, 700, 1000, 1400}, {500, 700}, {1000, 1400}},
    {"four_second_is_right", 4, 1000, 1400, 4, false, 1, {500, 0, 1000, 700}, {500, 0}, {1000, 700}},
    {"nine_centre", 9, 900, 1200, 9, false, 4, {300, 400, 600, 800}, {300, 400}, {600, 800}},
    {"sixteen_fifth_starts_row_two", 16, 1000, 1400, 16, false, 4, {0, 350, 250, 700}, {0, 350}, {250, 700}},
    {"twenty_five_last", 25, 1000, 1400, 25, false, 24, {800, 1120, 1000, 1400}, {800, 1120}, {1000, 1400}},
    // A landscape page grid keeps the proportions of a landscape page.
    {"four_landscape_first", 4, 1400, 1000, 4, false, 0, {0, 0, 700, 500}, {0, 0}, {700, 500}},
};

class Cells : public testing::TestWithParam<CellCase> {};

TEST_P(Cells, PlacePagesInReadingOrder) {
  const CellCase& c = GetParam();
  const std::vector<PagePlace> places = SheetCells(c.count, c.width, c.height);
  ASSERT_EQ(places.size(), c.cells);
  const PagePlace& place = places[c.cell];
  EXPECT_EQ(place.turned, c.turned);
  EXPECT_NEAR(place.cell.left, c.rect.left, 1e-6);
  EXPECT_NEAR(place.cell.top, c.rect.top, 1e-6);
  EXPECT_NEAR(place.cell.right, c.rect.right, 1e-6);
  EXPECT_NEAR(place.cell.bottom, c.rect.bottom, 1e-6);
  const PointD topLeft = place.map.Apply({0, 0});
  const PointD bottomRight = place.map.Apply({c.width, c.height});
  EXPECT_NEAR(topLeft.x, c.pageTopLeft.x, 1e-6);
  EXPECT_NEAR(topLeft.y, c.pageTopLeft.y, 1e-6);
  EXPECT_NEAR(bottomRight.x, c.pageBottomRight.x, 1e-6);
  EXPECT_NEAR(bottomRight.y, c.pageBottomRight.y, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Cells, testing::ValuesIn(CELL_CASES),
                         [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST(Cells, EveryPageStaysInsideItsCell) {
  for (int count : {2, 4, 9, 16, 25}) {
    for (const auto& [w, h] : {std::pair{4800.0, 6300.0}, std::pair{6300.0, 4800.0}}) {
      for (const PagePlace& place : SheetCells(count, w, h)) {
        for (PointD corner : {PointD{0, 0}, PointD{w, 0}, PointD{0, h}, PointD{w, h}}) {
          const PointD p = place.map.Apply(corner);
          EXPECT_GE(p.x, place.cell.left - 1e-6) << count;
          EXPECT_LE(p.x, place.cell.right + 1e-6) << count;
          EXPECT_GE(p.y, place.cell.top - 1e-6) << count;
          EXPECT_LE(p.y, place.cell.bottom + 1e-6) << count;
        }
      }
    }
  }
}

TEST(Poster, TilesShareTheOverlapAndCoverThePage) {
  // 2 × 2 sheets of 1000 × 1400 sharing 100: a poster area of 1900 × 2700,
  // which the page fills across at 1.9 times, centred down.
  const std::vector<PagePlace> tiles = PosterTiles(2, 1000, 1400, 100);
  ASSERT_EQ(tiles.size(), 4u);
  const PointD first = tiles[0].map.Apply({0, 0});
  EXPECT_NEAR(first.x, 0, 1e-6);
  EXPECT_NEAR(first.y, 20, 1e-6);
  const PointD last = tiles[3].map.Apply({1000, 1400});
  EXPECT_NEAR(last.x, 1000, 1e-6);
  EXPECT_NEAR(last.y, 1380, 1e-6);
  // A point of the overlap is on the first tile near its right edge and on
  // the second near its left edge.
  const PointD shared{950 / 1.9, 500};
  EXPECT_NEAR(tiles[0].map.Apply(shared).x, 950, 1e-6);
  EXPECT_NEAR(tiles[1].map.Apply(shared).x, 50, 1e-6);
  for (const PagePlace& tile : tiles) {
    EXPECT_EQ(tile.cell.right, 1000);
    EXPECT_EQ(tile.cell.bottom, 1400);
  }
  EXPECT_EQ(PosterTiles(6, 1000, 1400, 100).size(), 36u);
  EXPECT_DOUBLE_EQ(PosterOverlap(600), 120);
}

}  // namespace
