// Filling the polygon in the printer's polygon buffer with an engine brush:
// a grey level, a hatch or a 1-bit raster fill pattern.
#pragma once

#include "core/device.h"

// What a fill of the brush under `mix` amounts to; decided before anything
// of the path is written, so that a brush the printer cannot show is left
// to the engine whole.
enum class BrushFill {
  NONE,     // the mix leaves the area as it is
  PRINTER,  // FillWithBrush can fill it
  ENGINE,   // the engine must draw it: another mix, a brush without a
            // realization, a colour pattern, a pattern too large
};
BrushFill HowToFill(BRUSHOBJ* brush, MIX mix);

// The shade a colour 0x00BBGGRR is given to SetPenGray and WriteFillPolygon:
// 0 for black, 1 for white, the colour itself for a grey between.
ULONG ShadeOf(ULONG colour);

// Fills the buffered polygon with the brush (fill mode FP_WINDINGMODE or
// alternate), its pattern aligned at `origin` of the page. Only for a brush
// HowToFill answers PRINTER; false when a write failed.
bool FillWithBrush(DeviceRecord* device, BRUSHOBJ* brush, FLONG fillMode, POINTL origin, MIX mix);
