// Reading and writing pixels of the engine's bitmap formats: 1, 4 and 8 bits
// per pixel hold palette indices (the first pixel in the most significant
// bits), 16, 24 and 32 bits the value low byte first.
#pragma once

#include <array>

#include "pxwin/winddi_types.h"

// Row y of a bitmap.
inline BYTE* RowOf(const SURFOBJ& so, LONG y) {
  return static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta;
}

// The value of pixel x of a row of the given bits per pixel.
inline ULONG ReadPixel(const BYTE* row, LONG x, ULONG bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return row[2 * x] | ULONG{row[2 * x + 1]} << 8;
    case 24: return row[3 * x] | ULONG{row[3 * x + 1]} << 8 | ULONG{row[3 * x + 2]} << 16;
    default: return row[4 * x] | ULONG{row[4 * x + 1]} << 8 | ULONG{row[4 * x + 2]} << 16 | ULONG{row[4 * x + 3]} << 24;
  }
}

inline void WritePixel(BYTE* row, LONG x, ULONG bits, ULONG value) {
  switch (bits) {
    case 1: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      return;
    }
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<BYTE>((row[x >> 1] & ~(0xF << shift)) | ((value & 0xF) << shift));
      return;
    }
    case 8: row[x] = static_cast<BYTE>(value); return;
    default:
      for (ULONG b = 0; b < bits / 8; ++b) row[(bits / 8) * x + b] = static_cast<BYTE>(value >> (8 * b));
      return;
  }
}
// Sets pixels [x0, x1) of row y to `value`, whole bytes at a time where it can.
void FillRun(const SURFOBJ& so, ULONG bits, LONG y, LONG x0, LONG x1, ULONG value);

// A row of a pattern that repeats every 16 pixels: pixel x takes value[x & 15].
// Screens and brush patterns of 2, 4, 8 or 16 pixels all repeat so.
using RowPattern = std::array<ULONG, 16>;

// Sets pixels [x0, x1) of row y to the pattern, whole bytes at a time at 1
// and 8 bits per pixel.
void FillPatternRun(const SURFOBJ& so, ULONG bits, LONG y, LONG x0, LONG x1, const RowPattern& pattern);
