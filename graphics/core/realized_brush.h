// The driver's realization of engine brushes: the record DrvRealizeBrush
// stores with every brush, which the vector fills read back.
#pragma once

#include "pxwin/ddi.h"

// The realization record, followed by the pattern rows and the palette.
// Patterns are kept top-down whatever the engine's pattern surface was.
struct RealizedBrush {
  LONG width;  // pattern size in pixels; 0 for hatches and solid colours
  LONG height;
  ULONG format;         // BMF_1BPP, BMF_4BPP, BMF_8BPP or BMF_24BPP (16- and 32-bit patterns)
  USHORT bitmapFlags;   // the pattern's flags, with BMF_TOPDOWN
  USHORT reserved;
  ULONG paletteCount;   // entries of the translation table copied
  ULONG paletteOffset;  // from the start of the record
  ULONG hatch;          // HS_* below HS_SOLID_COLOR, HS_SOLID_COLOR, or a pattern above it
  ULONG stride;         // bytes of one pattern row, 4-byte aligned
};
static_assert(sizeof(RealizedBrush) == 32);

// The pattern rows right after the record.
inline const BYTE* PatternBits(const RealizedBrush& brush) { return reinterpret_cast<const BYTE*>(&brush + 1); }
// The palette; `paletteCount` entries.
inline const ULONG* PaletteOf(const RealizedBrush& brush) {
  return reinterpret_cast<const ULONG*>(reinterpret_cast<const BYTE*>(&brush) + brush.paletteOffset);
}
// Palette entry `index`, or `fallback` when the palette is shorter.
inline ULONG PaletteEntry(const RealizedBrush& brush, ULONG index, ULONG fallback) {
  return index < brush.paletteCount ? PaletteOf(brush)[index] : fallback;
}
