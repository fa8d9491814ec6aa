// A page's display list drawn onto a sheet: every item and clip mapped by
// an affine map (scale, shift, quarter turns) and held within a cell.
#pragma once

#include "host/display_list.h"

// The outline of a rectangle, clockwise from its top-left corner.
Path RectanglePath(const RectD& r);

// b after a.
Affine Then(const Affine& a, const Affine& b);

// Adds `page`'s clips and items to `sheet`, mapped by `map` and drawn only
// within `cell` (sheet pixels).
void AppendMapped(const Page& page, const Affine& map, const RectD& cell, Page& sheet);
