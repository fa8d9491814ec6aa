// The surfaces a drawing call works on, checked and copied under the
// engine's lock.
#pragma once

#include "engine/surface.h"

// A copy of a live surface's SURFOBJ, marking its contents as changed when
// the call is to draw into it. False (ERROR_INVALID_PARAMETER) for a SURFOBJ
// that is not a live surface in a format the engine draws in.
bool TakeSurface(const SURFOBJ* pso, bool changes, SURFOBJ& out);

// A rectangle with its edges in order; `flippedX` and `flippedY` say which
// pairs were swapped.
struct OrderedRect {
  RECTL rect;
  bool flippedX;
  bool flippedY;
};
OrderedRect Ordered(const RECTL& rect);
