// Platform-internal view of colour translation: what a palette makes of a
// pixel value and which value of a palette comes nearest a colour.
#pragma once

#include <array>
#include <vector>

#include "pxwin/engine_draw.h"

// A palette as a translation keeps it.
struct PaletteSnapshot {
  ULONG mode = 0;  // 0: none
  std::vector<ULONG> colors;  // PAL_INDEXED
  FLONG masks[3] = {0, 0, 0};  // red, green, blue for the other modes
};

// Copies a live palette; false (ERROR_INVALID_HANDLE) for one that does not exist.
bool SnapshotPalette(HPALETTE palette, PaletteSnapshot& out);
// The colour (0x00BBGGRR) of a value of the palette; a value outside an
// indexed palette is black.
ULONG ColorOfValue(const PaletteSnapshot& palette, ULONG value);
// The value of the palette that shows `rgb` best (nearest by squared
// distance for an indexed palette).
ULONG ValueOfColor(const PaletteSnapshot& palette, ULONG rgb);

struct XlateObject : XLATEOBJ {
  PaletteSnapshot source;  // mode 0: values are already the destination's
  PaletteSnapshot destination;
  std::vector<ULONG> table;  // indexed source: the destination value of each index
  // Recent translations of sources that are not indexed: colour and value.
  mutable std::array<std::pair<ULONG, ULONG>, 1024> cache;
};

inline XlateObject* XlateOf(XLATEOBJ* pxlo) { return static_cast<XlateObject*>(pxlo); }

// The colour of a source value through a translation (none: the value read
// as 0x00BBGGRR).
ULONG SourceColor(XLATEOBJ* pxlo, ULONG value);
// The destination's palette of a translation, or none.
const PaletteSnapshot* DestinationPalette(XLATEOBJ* pxlo);
