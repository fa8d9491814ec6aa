// Engine palettes: indexed colour tables and the bitfield and RGB forms.
#include <algorithm>
#include <bit>

#include "engine/objects.h"
#include "pxwin/ddi.h"

// The header and its colours share one allocation, so a single free releases both; `next` belongs
// to the list in Palettes().
struct HPALETTE__ {
  HPALETTE__* next;
  PX_PALETTE_INFO info;
  // an indexed palette's colours follow
};

namespace {

constexpr ULONG MOST_COLORS = 65536;

// The palettes alive; the caller holds EngineMutex().
ObjectList<HPALETTE__>& Palettes() {
  static ObjectList<HPALETTE__> palettes;
  return palettes;
}

ULONG* Colors(HPALETTE__* palette) { return reinterpret_cast<ULONG*>(palette + 1); }

// Whether a colour mask is one run of set bits.
bool IsRun(FLONG mask) {
  // Zero has no lowest set bit: countr_zero would give the full width, and shifting by that is
  // undefined.
  if (mask == 0) return false;
  const FLONG shifted = mask >> std::countr_zero(mask);
  // Adding 1 to a solid run carries past all its bits: 0xF800 shifts to 0x1F, and 0x1F & 0x20 is
  // 0. With a gap, 0x0505 & 0x0506 leaves 0x0504.
  return (shifted & (shifted + 1)) == 0;
}

// The description of a palette to make, or none when the arguments do not fit the mode.
bool Describe(ULONG mode, ULONG count, const ULONG* colors, FLONG red, FLONG green, FLONG blue,
              PX_PALETTE_INFO& info) {
  switch (mode) {
    case PAL_INDEXED:
      // Filled in before the arguments are checked, so `info` means something only when the result
      // is true.
      info = {mode, count, 0, 0, 0};
      return count >= 1 && count <= MOST_COLORS && colors != nullptr;
    case PAL_BITFIELDS:
      info = {mode, 0, red, green, blue};
      return IsRun(red) && IsRun(green) && IsRun(blue) && (red & green) == 0 && (red & blue) == 0 &&
             (green & blue) == 0;
    case PAL_RGB:
      info = {mode, 0, 0x0000FF, 0x00FF00, 0xFF0000};
      return true;
    case PAL_BGR:
      info = {mode, 0, 0xFF0000, 0x00FF00, 0x0000FF};
      return true;
    default:
      return false;
  }
}

}  // namespace

PXWINAPI HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                   FLONG flBlue) {
  PX_PALETTE_INFO info{};
  if (!Describe(iMode, cColors, pulColors, flRed, flGreen, flBlue, info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Describe leaves cColors at 0 for every mode but the indexed one, so the others get no table
  // even when the caller passes a count.
  auto* palette = NewEngineObject<HPALETTE__>(info.cColors * sizeof(ULONG));
  if (palette == nullptr) return nullptr;
  palette->info = info;
  if (info.cColors > 0) std::copy_n(pulColors, info.cColors, Colors(palette));
  // The palette is listed only once its colours are in place, so another thread cannot find it
  // half filled.
  std::lock_guard lock(EngineMutex());
  Palettes().Add(palette);
  return palette;
}

PXWINAPI BOOL EngDeletePalette(HPALETTE hpal) {
  {
    std::lock_guard lock(EngineMutex());
    // Find compares addresses without following the handle, so a palette already deleted is
    // refused here.
    HPALETTE__* palette = Palettes().Find(hpal);
    if (palette == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    Palettes().Remove(palette);
  }
  // Once unlinked, the palette cannot be found by later calls, so the memory is released outside
  // the lock.
  DeleteEngineObject(hpal);
  return TRUE;
}

PXWINAPI BOOL PxQueryPalette(HPALETTE hpal, PX_PALETTE_INFO* info) {
  std::lock_guard lock(EngineMutex());
  const HPALETTE__* palette = Palettes().Find(hpal);
  if (palette == nullptr || info == nullptr) {
    SetLastError(palette == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = palette->info;
  return TRUE;
}

PXWINAPI ULONG PxGetPaletteColors(HPALETTE hpal, ULONG iStart, ULONG cColors, ULONG* pulColors) {
  std::lock_guard lock(EngineMutex());
  HPALETTE__* palette = Palettes().Find(hpal);
  if (palette == nullptr || pulColors == nullptr || iStart >= palette->info.cColors) return 0;
  // The check above keeps iStart below the count, so the subtraction cannot wrap. Of 16 colours,
  // asking for 10 from 12 copies 4.
  const ULONG copied = std::min(cColors, palette->info.cColors - iStart);
  std::copy_n(Colors(palette) + iStart, copied, pulColors);
  return copied;
}
