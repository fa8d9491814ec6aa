// Platform-internal view of the engine's clip objects, and the area a drawing
// call may change.
#pragma once

#include <vector>

#include "engine/region.h"
#include "pxwin/engine_draw.h"

// A clip object: the CLIPOBJ the driver sees, with the region it stands for.
struct ClipObject : CLIPOBJ {
  bool trivial = true;  // no clipping at all
  Region region;
  std::vector<RECTL> enumRects;
  size_t enumNext = 0;
};

inline ClipObject* ClipOf(CLIPOBJ* pco) { return static_cast<ClipObject*>(pco); }
inline const ClipObject* ClipOf(const CLIPOBJ* pco) { return static_cast<const ClipObject*>(pco); }

// The pixels of a surface of `size` that a drawing within `bounds` may change
// under the clip (none: no clip).
Region DrawingArea(const CLIPOBJ* pco, SIZEL size, const RECTL& bounds);

// Calls visit(y, x0, x1) for the parts of run [x0, x1) of row y inside `area`.
template <class Visit>
void ForEachClippedRun(const Region& area, LONG y, LONG x0, LONG x1, Visit visit) {
  const std::vector<Span>* spans = area.Row(y);
  if (spans == nullptr) return;
  for (const Span& span : *spans) {
    if (span.right <= x0) continue;
    if (span.left >= x1) break;
    visit(y, span.left > x0 ? span.left : x0, span.right < x1 ? span.right : x1);
  }
}
