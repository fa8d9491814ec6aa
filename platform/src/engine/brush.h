// Platform-internal view of brushes, and the painters that put a brush (or a
// mix that needs none) into the runs a drawing call covers. Pattern brushes
// and the other mixes become further painters.
#pragma once

#include <memory>
#include <vector>

#include "pxwin/engine_draw.h"

struct BrushObject : BRUSHOBJ {
  ULONG rgb;         // 0x00BBGGRR
  ULONG blackValue;  // the device's values of black and white, for halftoning
  ULONG whiteValue;
  void* realization;
  SURFOBJ* target;  // the surface the driver realizes the brush for, or none
  HSURF targetSurface;
  DHPDEV targetDevice;
  // Hatch and pattern brushes: what the driver is given, and the cell the
  // engine paints repeated from the brush origin.
  ULONG hatch;                        // HS_* of a hatch, HS_PATTERN, or HS_SOLID_COLOR for a plain colour
  HSURF pattern;                      // the pattern's own copy, or none
  std::vector<ULONG> patternColours;  // its palette (indexed formats), 0x00BBGGRR
  LONG cellWidth;                     // 0: no cell
  LONG cellHeight;
  std::vector<ULONG> cellValues;  // device values, row by row
  std::vector<bool> cellPainted;  // false: the pixel is left as it is
};

// Whether pixel (x, y) of a hatch's repeating cell lies on one of its lines.
bool OnHatchLine(ULONG hatch, LONG x, LONG y);

// Writes pixels of one surface.
class Painter {
 public:
  virtual ~Painter() = default;
  // Paints pixels [x0, x1) of row y.
  virtual void Paint(LONG y, LONG x0, LONG x1) const = 0;
  // Whether every pixel painted gets the same value, and which: such
  // painting may be done a word at a time.
  virtual bool Solid(ULONG& value) const {
    (void)value;
    return false;
  }
};

// The painter of a brush under foreground mix `mix` on the surface, with the
// brush's pattern aligned at `origin` (none: 0, 0); none (ERROR_NOT_SUPPORTED)
// for a mix or a brush the engine cannot paint, or a missing brush the mix needs.
std::unique_ptr<Painter> MakePainter(const SURFOBJ& so, BRUSHOBJ* pbo, const POINTL* origin, MIX mix);
