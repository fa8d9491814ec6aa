// Where Encapsulated PostScript goes: its bounding box as the data's
// "%%BoundingBox:" comment gives it, and the PostScript matrix that maps that
// box onto a destination parallelogram.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "pxwin/ddi.h"

struct BoundingBox {
  LONG llx, lly, urx, ury;  // points
};

// The first "%%BoundingBox:" comment followed by four whole numbers (blanks or
// tabs between them, an optional minus sign, at most five digits each); none
// when the data hold no such comment.
std::optional<BoundingBox> FindBoundingBox(std::span<const BYTE> data);

// The matrix [a b c d e f] (24.8 fixed point) that puts the box's top-left
// corner on corners[0], its top-right on corners[1] and its bottom-left on
// corners[2] (page dots in 28.4 fixed point). False for a box without width
// or height, or a matrix whose numbers 24.8 fixed point cannot hold.
bool PlacementMatrix(const BoundingBox& box, const POINTL (&corners)[3], std::array<LONG, 6>& matrix);
