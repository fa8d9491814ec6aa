// EngEraseSurface: a rectangle of a bitmap filled with one colour index.
#include "engine/surface.h"

#include <algorithm>
#include <cstring>

namespace {

// The bits of pixels [first, last) of one byte of a 1- or 4-bit row; the
// first pixel is the most significant.
BYTE PixelMask(LONG first, LONG last, ULONG bits) {
  const unsigned high = 0xFFu >> (first * bits);
  const unsigned low = last * bits >= 8 ? 0u : 0xFFu >> (last * bits);
  return static_cast<BYTE>(high & ~low);
}

// Fills pixels [left, right) of every row from `top` to `bottom` of a 1- or
// 4-bit bitmap: whole bytes at once, the partial bytes at the ends through a mask.
void FillPacked(const SURFOBJ& so, const RECTL& area, ULONG bits, ULONG color) {
  const LONG perByte = static_cast<LONG>(8 / bits);
  const BYTE value = bits == 1 ? ((color & 1) != 0 ? 0xFF : 0x00) : static_cast<BYTE>((color & 0xF) * 0x11);
  const LONG firstByte = area.left / perByte;
  const LONG lastByte = (area.right - 1) / perByte;
  const BYTE headMask = PixelMask(area.left % perByte, firstByte == lastByte ? area.right - lastByte * perByte : perByte, bits);
  const BYTE tailMask = PixelMask(0, area.right - lastByte * perByte, bits);
  for (LONG y = area.top; y < area.bottom; ++y) {
    BYTE* row = static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta;
    row[firstByte] = static_cast<BYTE>((row[firstByte] & ~headMask) | (value & headMask));
    if (lastByte == firstByte) continue;
    std::memset(row + firstByte + 1, value, static_cast<size_t>(lastByte - firstByte - 1));
    row[lastByte] = static_cast<BYTE>((row[lastByte] & ~tailMask) | (value & tailMask));
  }
}

// Fills the rectangle of a bitmap of 8 or more bits per pixel: the first row's
// span pixel by pixel, the other rows as copies of it.
void FillWhole(const SURFOBJ& so, const RECTL& area, ULONG bits, ULONG color) {
  const size_t pixelBytes = bits / 8;
  const size_t spanBytes = static_cast<size_t>(area.right - area.left) * pixelBytes;
  auto rowStart = [&](LONG y) {
    return static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta +
           static_cast<size_t>(area.left) * pixelBytes;
  };
  BYTE* first = rowStart(area.top);
  if (pixelBytes == 1) {
    std::memset(first, static_cast<BYTE>(color), spanBytes);
  } else {
    for (size_t offset = 0; offset < spanBytes; offset += pixelBytes) {
      for (size_t b = 0; b < pixelBytes; ++b) first[offset + b] = static_cast<BYTE>(color >> (8 * b));
    }
  }
  for (LONG y = area.top + 1; y < area.bottom; ++y) std::memcpy(rowStart(y), first, spanBytes);
}

}  // namespace

PXWINAPI BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  SURFOBJ so{};
  {
    std::lock_guard lock(EngineMutex());
    HSURF__* surface = prcl == nullptr ? nullptr : SurfaceOfObject(pso);
    if (surface == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    ++surface->so.iUniq;  // the contents change
    so = surface->so;
  }
  const RECTL area = {std::max<LONG>(prcl->left, 0), std::max<LONG>(prcl->top, 0),
                      std::min<LONG>(prcl->right, so.sizlBitmap.cx), std::min<LONG>(prcl->bottom, so.sizlBitmap.cy)};
  if (area.left >= area.right || area.top >= area.bottom) return TRUE;
  const ULONG bits = FormatBitsPerPixel(so.iBitmapFormat);
  if (bits < 8) {
    FillPacked(so, area, bits, iColor);
  } else {
    FillWhole(so, area, bits, iColor);
  }
  return TRUE;
}
