// Regions of pixels as the engine clips with them: horizontal bands of rows,
// each a sorted list of disjoint spans, the bands sorted and disjoint.
#pragma once

#include <vector>

#include "pxwin/types.h"

// Pixels [left, right) of a row.
struct Span {
  LONG left;
  LONG right;
};

// Rows [top, bottom) that share the same spans.
struct RegionBand {
  LONG top;
  LONG bottom;
  std::vector<Span> spans;
};

class Region {
 public:
  Region() = default;
  // The pixels of one rectangle; an empty one gives the empty region.
  static Region FromRect(const RECTL& rect);
  // The union of rectangles in any order, overlapping or not.
  static Region FromRects(const std::vector<RECTL>& rects);
  // Rows from `top` on, row i holding the spans rows[i] (in any order).
  static Region FromRows(LONG top, const std::vector<std::vector<Span>>& rows);

  Region Intersect(const Region& other) const;
  Region Intersect(const RECTL& rect) const;

  bool Empty() const { return bands_.empty(); }
  // A region of exactly one rectangle.
  bool IsRect() const { return bands_.size() == 1 && bands_[0].spans.size() == 1; }
  // The smallest rectangle holding the region; all zero when empty.
  RECTL Bounds() const;
  // The region as rectangles, band by band, left to right.
  std::vector<RECTL> Rects() const;
  const std::vector<RegionBand>& Bands() const { return bands_; }
  // The spans of row y; none outside the region.
  const std::vector<Span>* Row(LONG y) const;

 private:
  // Joins vertically adjacent bands with the same spans.
  void Coalesce();
  std::vector<RegionBand> bands_;
};

// The pixels of the spans `a` and `b` both cover.
std::vector<Span> IntersectSpans(const std::vector<Span>& a, const std::vector<Span>& b);
