// Helpers of the engine tests: reading pixels of a bitmap and owning surfaces.
#pragma once

#include <cstddef>
#include <cstring>

#include "pxwin/surface.h"

// Bits per pixel of a bitmap format.
inline ULONG PixelBits(ULONG format) {
  constexpr ULONG BITS[] = {0, 1, 4, 8, 16, 24, 32};
  return format < std::size(BITS) ? BITS[format] : 0;
}

// The first byte of row y, through pvScan0 and lDelta as a driver addresses it.
inline const BYTE* Row(const SURFOBJ& so, LONG y) {
  return static_cast<const BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta;
}

// Pixel x of row y (x may reach into the row's padding), low byte first for
// formats of 16 bits and more.
inline ULONG Pixel(const SURFOBJ& so, LONG x, LONG y) {
  const ULONG bits = PixelBits(so.iBitmapFormat);
  const BYTE* row = Row(so, y);
  if (bits < 8) {
    const BYTE byte = row[x * bits / 8];
    const ULONG shift = 8 - bits - (x * bits % 8);
    return (byte >> shift) & ((1u << bits) - 1);
  }
  ULONG value = 0;
  for (ULONG b = 0; b < bits / 8; ++b) value |= static_cast<ULONG>(row[x * bits / 8 + b]) << (8 * b);
  return value;
}

// Pixels a row holds, its padding included.
inline LONG RowCapacity(const SURFOBJ& so) {
  const LONG stride = so.lDelta < 0 ? -so.lDelta : so.lDelta;
  return static_cast<LONG>(stride * 8 / PixelBits(so.iBitmapFormat));
}

// A bitmap deleted at the end of the scope.
struct ScopedBitmap {
  ScopedBitmap(SIZEL size, ULONG format, FLONG flags, LONG width = 0, PVOID bits = nullptr)
      : handle(EngCreateBitmap(size, width, format, flags, bits)) {}
  ~ScopedBitmap() {
    if (handle != nullptr) EngDeleteSurface(surface());
  }
  ScopedBitmap(const ScopedBitmap&) = delete;
  ScopedBitmap& operator=(const ScopedBitmap&) = delete;

  HSURF surface() const { return reinterpret_cast<HSURF>(handle); }

  HBITMAP handle;
};
