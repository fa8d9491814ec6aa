/*
 * Fills horizontal runs of pixels in a surface row with one value or with a 16-pixel pattern. Both
 * entry points drop empty runs, find the row and choose by depth: whole bytes for 8 bits, masked
 * bytes through FillBits for 1 bit, and WritePixel for the rest. The pattern is tied to the
 * surface's columns, not to the start of the run, so neighbouring runs join without a seam.
 */
#include "engine/pixels.h"

#include <cstring>

namespace {

// Sets bits [x0, x1) of a 1-bit row: bytes at even offsets take `even`,
// those at odd offsets `odd` (a 16-pixel pattern), edges masked.
void FillBits(BYTE* row, LONG x0, LONG x1, BYTE even, BYTE odd) {
  auto fillOf = [&](LONG index) { return (index & 1) ? odd : even; };
  auto put = [&](LONG index, BYTE mask) {
    row[index] = static_cast<BYTE>((row[index] & ~mask) | (fillOf(index) & mask));
  };
  const LONG first = x0 >> 3;
  const LONG last = (x1 - 1) >> 3;
  // The run must not be empty. For pixels 3 to 12, head is 0x1F in byte 0 and tail 0xF8 in byte 1.
  const BYTE head = static_cast<BYTE>(0xFF >> (x0 & 7));
  const BYTE tail = static_cast<BYTE>(0xFF << (7 - ((x1 - 1) & 7)));
  if (first == last) {
    // When both ends share a byte, only the overlap may change: pixels 2 to 4 give 0x3F & 0xF8 =
    // 0x38.
    put(first, head & tail);
    return;
  }
  put(first, head);
  if (even == odd) {
    if (last > first + 1) std::memset(row + first + 1, even, static_cast<size_t>(last - first - 1));
  } else {
    for (LONG index = first + 1; index < last; ++index) row[index] = fillOf(index);
  }
  put(last, tail);
}

}  // namespace

void FillRun(const SURFOBJ& so, ULONG bits, LONG y, LONG x0, LONG x1, ULONG value) {
  if (x0 >= x1) return;
  BYTE* row = RowOf(so, y);
  if (bits == 8) {
    std::memset(row + x0, static_cast<BYTE>(value), static_cast<size_t>(x1 - x0));
  } else if (bits == 1) {
    // Only the lowest bit of the value counts at this depth.
    const BYTE fill = (value & 1) ? 0xFF : 0x00;
    FillBits(row, x0, x1, fill, fill);
  } else {
    for (LONG x = x0; x < x1; ++x) WritePixel(row, x, bits, value);
  }
}

void FillPatternRun(const SURFOBJ& so, ULONG bits, LONG y, LONG x0, LONG x1, const RowPattern& pattern) {
  if (x0 >= x1) return;
  BYTE* row = RowOf(so, y);
  if (bits == 1) {
    BYTE even = 0, odd = 0;
    for (int i = 0; i < 8; ++i) {
      // Pattern entry 0 goes to the top bit, the leftmost pixel; entries 8 to 15 fill the odd
      // bytes.
      even = static_cast<BYTE>(even | (pattern[static_cast<size_t>(i)] & 1) << (7 - i));
      odd = static_cast<BYTE>(odd | (pattern[static_cast<size_t>(i + 8)] & 1) << (7 - i));
    }
    FillBits(row, x0, x1, even, odd);
  } else if (bits == 8) {
    std::array<BYTE, 16> bytes{};
    for (size_t i = 0; i < 16; ++i) bytes[i] = static_cast<BYTE>(pattern[i]);
    for (LONG x = x0; x < x1; ++x) row[x] = bytes[static_cast<size_t>(x & 15)];
  } else {
    for (LONG x = x0; x < x1; ++x) WritePixel(row, x, bits, pattern[static_cast<size_t>(x & 15)]);
  }
}
