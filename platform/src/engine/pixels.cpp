/*
 * Sets a horizontal run of pixels to one value, picking byte fills, single pixel writes or masked
 * edge bytes by pixel depth.
 */
#include "engine/pixels.h"

#include <cstring>

void FillRun(const SURFOBJ& so, ULONG bits, LONG y, LONG x0, LONG x1, ULONG value) {
  if (x0 >= x1) return;
  BYTE* row = RowOf(so, y);
  if (bits == 8) {
    std::memset(row + x0, static_cast<BYTE>(value), static_cast<size_t>(x1 - x0));
    return;
  }
  if (bits != 1) {
    for (LONG x = x0; x < x1; ++x) WritePixel(row, x, bits, value);
    return;
  }
  // Pixels 3 to 12 (x0 = 3, x1 = 13) span bytes 0 and 1: head is 0x1F, tail 0xF8, so neighbouring
  // pixels keep their bits.
  const BYTE fill = (value & 1) ? 0xFF : 0x00;
  const LONG first = x0 >> 3;
  const LONG last = (x1 - 1) >> 3;
  const BYTE head = static_cast<BYTE>(0xFF >> (x0 & 7));
  const BYTE tail = static_cast<BYTE>(0xFF << (7 - ((x1 - 1) & 7)));
  if (first == last) {
    const BYTE mask = head & tail;
    row[first] = static_cast<BYTE>((row[first] & ~mask) | (fill & mask));
    return;
  }
  row[first] = static_cast<BYTE>((row[first] & ~head) | (fill & head));
  if (last > first + 1) std::memset(row + first + 1, fill, static_cast<size_t>(last - first - 1));
  row[last] = static_cast<BYTE>((row[last] & ~tail) | (fill & tail));
}
