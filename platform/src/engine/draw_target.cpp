/*
 * Gives a drawing call its own copy of a surface's SURFOBJ, and puts the edges of its rectangles
 * in order.
 */
#include "engine/draw_target.h"

#include <utility>

bool TakeSurface(const SURFOBJ* pso, bool changes, SURFOBJ& out) {
  std::lock_guard lock(EngineMutex());
  HSURF__* surface = SurfaceOfObject(pso);
  if (surface == nullptr || FormatBitsPerPixel(surface->so.iBitmapFormat) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Counted before the copy is made, so `out` carries the new iUniq.
  if (changes) ++surface->so.iUniq;
  out = surface->so;
  return true;
}

OrderedRect Ordered(const RECTL& rect) {
  OrderedRect ordered{rect, rect.left > rect.right, rect.top > rect.bottom};
  if (ordered.flippedX) std::swap(ordered.rect.left, ordered.rect.right);
  if (ordered.flippedY) std::swap(ordered.rect.top, ordered.rect.bottom);
  return ordered;
}
