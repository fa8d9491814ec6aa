// Where the pages of a document go on the sheets: the cells of a
// multiple-page sheet in reading order and the tiles of a poster, as maps
// from a page's printable area onto a sheet's.
#pragma once

#include <vector>

#include "host/display_list.h"

// One page's place on a sheet: the map from page pixels to sheet pixels and
// the cell it is drawn within (in sheet pixels).
struct PagePlace {
  Affine map;
  RectD cell;
  bool turned = false;  // the page is turned by 90 degrees, its top towards the sheet's right edge
};

// The cells of a sheet of `count` pages (2, 4, 9, 16 or 25; any other
// count is one page) on a printable area of `width` × `height` pixels,
// for pages of the same size, in reading order. A square count makes a
// grid of upright pages; twice a square (2) turns the pages and lines them
// up along the sheet's long side, read with the sheet turned a quarter
// to the left. Each page keeps its proportions, centred in its cell.
std::vector<PagePlace> SheetCells(int count, double width, double height);

// The overlap of neighbouring poster tiles: a fifth of an inch, so that
// the sheets can be trimmed and glued edge to edge.
double PosterOverlap(int dpi);

// The tiles of a poster of one page over `side` × `side` sheets, each of
// `width` × `height` pixels like the page, row by row from the top left:
// the page enlarged to the largest size that the sheets hold with `overlap`
// pixels shared between neighbours, centred on them.
std::vector<PagePlace> PosterTiles(int side, double width, double height, double overlap);
