/*
 * Works out where pages land on sheets, as pairs of an affine map and the cell to draw within.
 * SheetCells and PosterTiles both build plain rectangles first and let FitInto scale the page into
 * them. A turn or shift is then chained after that map with Then, so the page is fitted before it
 * is moved.
 */
#include "host/processor/sheet_layout.h"

#include <algorithm>
#include <cmath>

#include "host/processor/page_transform.h"

namespace {

// A page of `width` × `height` scaled into `cell` with its proportions, centred.
Affine FitInto(double width, double height, const RectD& cell) {
  const double cellWidth = cell.right - cell.left;
  const double cellHeight = cell.bottom - cell.top;
  // The smaller ratio keeps the whole page inside the cell; the slack on the other axis is halved
  // to centre it.
  const double scale = std::min(cellWidth / width, cellHeight / height);
  return {scale, 0, 0, scale, cell.left + (cellWidth - width * scale) / 2,
          cell.top + (cellHeight - height * scale) / 2};
}

// A quarter turn changes which corner is top left, so the corners are sorted again. This holds for
// maps that keep edges parallel to the axes.
RectD Mapped(const Affine& map, const RectD& r) {
  const PointD p = map.Apply({r.left, r.top});
  const PointD q = map.Apply({r.right, r.bottom});
  return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// A grid of `columns` × `rows` cells over `width` × `height`, row by row.
std::vector<RectD> Grid(int columns, int rows, double width, double height) {
  std::vector<RectD> cells;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      cells.push_back({width * column / columns, height * row / rows, width * (column + 1) / columns,
                       height * (row + 1) / rows});
    }
  }
  return cells;
}

// Rounding and squaring back rejects counts that are not squares: 9 gives 3, 8 gives 0.
int Root(int n) {
  const int root = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
  return root * root == n ? root : 0;
}

}  // namespace

std::vector<PagePlace> SheetCells(int count, double width, double height) {
  std::vector<PagePlace> places;
  if (const int side = Root(count); side != 0 && count > 1) {
    for (const RectD& cell : Grid(side, side, width, height)) {
      places.push_back({FitInto(width, height, cell), cell, false});
    }
    return places;
  }
  // Twice a square: 2 gives side 1 and 8 gives side 2, while 1, 3 or 6 give 0 and fall back to one
  // page over the whole area.
  const int side = count % 2 == 0 ? Root(count / 2) : 0;
  if (side == 0) {
    const RectD whole{0, 0, width, height};
    return {{FitInto(width, height, whole), whole, false}};
  }
  // Laid out on the sheet as the reader holds it, turned a quarter to the
  // left (`height` wide), then turned back: reader (u, v) is sheet (width - v, u).
  const double readerWidth = height;
  const double readerHeight = width;
  const bool wide = readerWidth >= readerHeight;
  const Affine toSheet{0, 1, -1, 0, width, 0};
  for (const RectD& cell : Grid(wide ? 2 * side : side, wide ? side : 2 * side, readerWidth, readerHeight)) {
    places.push_back({Then(FitInto(width, height, cell), toSheet), Mapped(toSheet, cell), true});
  }
  return places;
}

double PosterOverlap(int dpi) { return dpi / 5.0; }

std::vector<PagePlace> PosterTiles(int side, double width, double height, double overlap) {
  const double stepX = width - overlap;
  const double stepY = height - overlap;
  // Neighbours share `overlap`: with side 2, width 1000 and overlap 100 the step is 900 and the
  // poster 1900 wide, so the second tile shows 900 to 1900.
  const RectD poster{0, 0, stepX * side + overlap, stepY * side + overlap};
  const Affine enlarge = FitInto(width, height, poster);
  std::vector<PagePlace> tiles;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const Affine shift{1, 0, 0, 1, -stepX * column, -stepY * row};
      tiles.push_back({Then(enlarge, shift), {0, 0, width, height}, false});
    }
  }
  return tiles;
}
