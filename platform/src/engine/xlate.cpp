// XLATEOBJ: translations from a source palette to a destination palette.
#include "engine/xlate.h"

#include "pxwin/ddi.h"

#include <bit>
#include <new>

namespace {

// The 8-bit value of the bits of `mask` in `value`.
ULONG Channel(ULONG value, FLONG mask) {
  if (mask == 0) return 0;
  // Channel and Place both take the mask's lowest set bit as the channel's position, and a zero
  // mask must return earlier because the division below would be by zero.
  const int shift = std::countr_zero(mask);
  const ULONG max = mask >> shift;
  // Scales to 0 ... 255, rounding down: with mask 0xF800, a field of 16 gives 16 * 255 / 31 = 131.
  return ((value & mask) >> shift) * 255 / max;
}

// `channel` (0 ... 255) placed into the bits of `mask`.
ULONG Place(ULONG channel, FLONG mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const ULONG max = mask >> shift;
  // Adding 127 rounds to the nearest step, which undoes the rounding down in Channel: 131 with a
  // 5-bit mask gives (4061 + 127) / 255 = 16 again.
  return ((channel * max + 127) / 255) << shift;
}

ULONG Red(ULONG rgb) { return rgb & 0xFF; }
ULONG Green(ULONG rgb) { return (rgb >> 8) & 0xFF; }
ULONG Blue(ULONG rgb) { return (rgb >> 16) & 0xFF; }

}  // namespace

bool SnapshotPalette(HPALETTE palette, PaletteSnapshot& out) {
  PX_PALETTE_INFO info{};
  if (!PxQueryPalette(palette, &info)) return false;
  out.mode = info.iMode;
  out.masks[0] = info.flRed;
  out.masks[1] = info.flGreen;
  out.masks[2] = info.flBlue;
  out.colors.resize(info.cColors);
  // The second resize keeps just as many entries as the call reports, so the size of `colors` can
  // serve as the index limit elsewhere.
  if (info.cColors > 0) out.colors.resize(PxGetPaletteColors(palette, 0, info.cColors, out.colors.data()));
  return true;
}

ULONG ColorOfValue(const PaletteSnapshot& palette, ULONG value) {
  if (palette.mode == PAL_INDEXED) return value < palette.colors.size() ? palette.colors[value] & 0xFFFFFF : 0;
  if (palette.mode == 0) return value & 0xFFFFFF;
  return Channel(value, palette.masks[0]) | Channel(value, palette.masks[1]) << 8 |
         Channel(value, palette.masks[2]) << 16;
}

ULONG ValueOfColor(const PaletteSnapshot& palette, ULONG rgb) {
  if (palette.mode == 0) return rgb & 0xFFFFFF;
  if (palette.mode != PAL_INDEXED) {
    return Place(Red(rgb), palette.masks[0]) | Place(Green(rgb), palette.masks[1]) | Place(Blue(rgb), palette.masks[2]);
  }
  ULONG best = 0;
  // -1 means no entry has been looked at yet, so the first one is taken whatever its distance; an
  // empty palette yields 0.
  long bestDistance = -1;
  for (ULONG i = 0; i < palette.colors.size(); ++i) {
    const ULONG c = palette.colors[i];
    const long dr = long(Red(c)) - long(Red(rgb));
    const long dg = long(Green(c)) - long(Green(rgb));
    const long db = long(Blue(c)) - long(Blue(rgb));
    const long distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near entries.
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

PXWINAPI XLATEOBJ* PxCreateXlateObj(HPALETTE hpalSrc, HPALETTE hpalDst) {
  auto* xlate = new (std::nothrow) XlateObject{};
  if (xlate == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A null handle skips its snapshot and leaves that side at mode 0, which the colour functions
  // read as plain 0x00BBGGRR.
  if ((hpalSrc != nullptr && !SnapshotPalette(hpalSrc, xlate->source)) ||
      (hpalDst != nullptr && !SnapshotPalette(hpalDst, xlate->destination))) {
    delete xlate;
    return nullptr;
  }
  // Colours looked up later have a zero top byte, so this key matches none of them and marks an
  // unused slot.
  for (auto& entry : xlate->cache) entry = {0xFFFFFFFF, 0};
  XLATEOBJ& xo = *xlate;
  // Mode 0 is reported as bitfields too, not just palettes with masks.
  xo.iSrcType = xlate->source.mode == PAL_INDEXED ? XO_SRCPALETTE : XO_SRCBITFIELDS;
  xo.iDstType = xlate->destination.mode == PAL_INDEXED ? XO_DESTPALETTE : XO_DESTBITFIELDS;
  if (hpalSrc == nullptr) {
    xo.flXlate = XO_TRIVIAL;
  } else if (xlate->source.mode == PAL_INDEXED) {
    // An indexed source has few possible values, so the nearest-colour search runs once per entry
    // here instead of once per pixel.
    for (ULONG color : xlate->source.colors) xlate->table.push_back(ValueOfColor(xlate->destination, color));
    xo.flXlate = XO_TABLE;
    xo.cEntries = static_cast<ULONG>(xlate->table.size());
    // Taken after the table is filled, since push_back may move the storage; the table must not
    // grow afterwards.
    xo.pulXlate = xlate->table.data();
  }
  // Added to the flags set above, so a two-colour destination can be combined with a table or a
  // trivial translation.
  if (xlate->destination.mode == PAL_INDEXED && xlate->destination.colors.size() == 2) xo.flXlate |= XO_TO_MONO;
  return xlate;
}

// The cast restores the type that was allocated, so the vectors are destroyed with the object.
PXWINAPI void PxDeleteXlateObj(XLATEOBJ* pxlo) { delete XlateOf(pxlo); }

PXWINAPI ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  if (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL)) return iColor;
  XlateObject& xlate = *XlateOf(pxlo);
  if (pxlo->flXlate & XO_TABLE) return iColor < xlate.table.size() ? xlate.table[iColor] : 0;
  const ULONG rgb = ColorOfValue(xlate.source, iColor);
  // Folds the 24 colour bits into one of 1024 slots: 0xFFFFFF gives 1023 ^ 1023 ^ 15 = 15. Colours
  // sharing a slot replace each other, so the stored colour is compared before its value is used.
  auto& entry = xlate.cache[(rgb ^ (rgb >> 10) ^ (rgb >> 20)) % xlate.cache.size()];
  if (entry.first != rgb) entry = {rgb, ValueOfColor(xlate.destination, rgb)};
  return entry.second;
}

PXWINAPI ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  if (pxlo == nullptr || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const PaletteSnapshot& palette = iPal == XO_SRCPALETTE ? XlateOf(pxlo)->source : XlateOf(pxlo)->destination;
  if (palette.mode != PAL_INDEXED) return 0;
  const ULONG count = static_cast<ULONG>(palette.colors.size());
  // Without a buffer the call answers the palette's full size and ignores cPal.
  if (pPal == nullptr) return count;
  const ULONG copied = cPal < count ? cPal : count;
  for (ULONG i = 0; i < copied; ++i) pPal[i] = palette.colors[i] & 0xFFFFFF;
  return copied;
}

ULONG SourceColor(XLATEOBJ* pxlo, ULONG value) {
  if (pxlo == nullptr) return value & 0xFFFFFF;
  XlateObject& xlate = *XlateOf(pxlo);
  // A trivial translation hands over destination values.
  return ColorOfValue(xlate.source.mode != 0 ? xlate.source : xlate.destination, value);
}

const PaletteSnapshot* DestinationPalette(XLATEOBJ* pxlo) {
  if (pxlo == nullptr || XlateOf(pxlo)->destination.mode == 0) return nullptr;
  // Points into the translation itself, so it is valid only until PxDeleteXlateObj.
  return &XlateOf(pxlo)->destination;
}
