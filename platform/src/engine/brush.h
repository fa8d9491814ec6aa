// Platform-internal view of brushes, and the painters that put a brush (or a
// mix that needs none) into the runs a drawing call covers. Pattern brushes
// and the other mixes become further painters.
#pragma once

#include <memory>

#include "pxwin/engine_draw.h"

struct BrushObject : BRUSHOBJ {
  ULONG rgb;         // 0x00BBGGRR
  ULONG blackValue;  // the device's values of black and white, for halftoning
  ULONG whiteValue;
  void* realization;
  SURFOBJ* target;  // the surface the driver realizes the brush for, or none
  HSURF targetSurface;
  DHPDEV targetDevice;
};

// Writes pixels of one surface.
class Painter {
 public:
  virtual ~Painter() = default;
  // Paints pixels [x0, x1) of row y.
  virtual void Paint(LONG y, LONG x0, LONG x1) const = 0;
};

// The painter of a brush under foreground mix `mix` on the surface, with the
// brush's pattern aligned at `origin` (none: 0, 0); none (ERROR_NOT_SUPPORTED)
// for a mix or a brush the engine cannot paint, or a missing brush the mix needs.
std::unique_ptr<Painter> MakePainter(const SURFOBJ& so, BRUSHOBJ* pbo, const POINTL* origin, MIX mix);
