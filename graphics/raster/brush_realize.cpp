// DrvRealizeBrush and DrvDitherColor: brushes kept in a form the vector
// fills can read, and the grey surface's dither cells.
#include "core/entry_points.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/device.h"
#include "core/realized_brush.h"
#include "pxwin/engine_draw.h"

namespace {

constexpr ULONG RECORD_SIZE = sizeof(RealizedBrush);
// The engine's gray weights, in hundredths.
constexpr ULONG RED_WEIGHT = 30;
constexpr ULONG GREEN_WEIGHT = 59;
// The three weights add up to 100, so white stays at 255 and no level overflows a byte.
constexpr ULONG BLUE_WEIGHT = 11;

// Rounds up to a multiple of 4, so 5 becomes 8; 64 bits keep sizes near the ULONG limit from
// wrapping.
ULONGLONG Aligned4(ULONGLONG bytes) { return (bytes + 3) / 4 * 4; }

// Bits a stored pixel takes, and the format it is stored in.
struct StoredFormat {
  ULONG bits;
  ULONG format;
  bool converted;  // through the translation, 3 bytes a pixel
};

// A format not listed is stored as 1 bit per pixel. With 16- and 32-bit pixels turned into 24-bit
// ones, readers of a realized brush meet four layouts.
StoredFormat StoredFormatOf(ULONG format) {
  switch (format) {
    case BMF_4BPP: return {4, BMF_4BPP, false};
    case BMF_8BPP: return {8, BMF_8BPP, false};
    case BMF_24BPP: return {24, BMF_24BPP, false};
    case BMF_16BPP:
    case BMF_32BPP: return {24, BMF_24BPP, true};
    default: return {1, BMF_1BPP, false};
  }
}

// Source pixel x of a 16- or 32-bit row.
ULONG SourcePixel(const BYTE* row, LONG x, ULONG format) {
  if (format == BMF_16BPP) return ULONG{row[2 * x]} | ULONG{row[2 * x + 1]} << 8;
  ULONG value;
  // A row of bytes need not be aligned for a ULONG, hence the copy instead of a cast pointer.
  std::memcpy(&value, row + 4 * static_cast<size_t>(x), sizeof value);
  return value;
}

// Whether each row of the pattern holds the bytes a stored row is made from.
bool SourceRowsFit(const SURFOBJ& pattern, const StoredFormat& stored) {
  // Ten pixels need 5 bytes at 4 bits per pixel and 20 bytes at 16 bits. The negative lDelta of a
  // bottom-up bitmap is widened before its sign changes, because the lowest LONG has no positive
  // counterpart.
  const ULONGLONG width = static_cast<ULONG>(pattern.sizlBitmap.cx);
  const ULONGLONG needed = stored.converted ? width * (pattern.iBitmapFormat == BMF_16BPP ? 2 : 4) : (width * stored.bits + 7) / 8;
  return static_cast<ULONGLONG>(pattern.lDelta < 0 ? -LONGLONG{pattern.lDelta} : pattern.lDelta) >= needed;
}

// Copies the pattern's rows top-down into `to`, converting 16- and 32-bit
// pixels through the translation.
void CopyPattern(const SURFOBJ& pattern, XLATEOBJ* pxlo, const StoredFormat& stored, ULONG stride, BYTE* to) {
  const size_t sourceStride = static_cast<size_t>(pattern.lDelta < 0 ? -LONGLONG{pattern.lDelta} : pattern.lDelta);
  for (LONG y = 0; y < pattern.sizlBitmap.cy; ++y) {
    // pvScan0 is the top row, so a negative lDelta steps back through memory and the output is
    // top-down either way.
    const BYTE* row = static_cast<const BYTE*>(pattern.pvScan0) + LONGLONG{y} * pattern.lDelta;
    BYTE* out = to + static_cast<size_t>(y) * stride;
    if (!stored.converted) {
      // The stored stride is padded to 4 bytes and the source stride may be smaller; copying the
      // full stride could then read past the last source row.
      std::memcpy(out, row, std::min<size_t>(stride, sourceStride));
      continue;
    }
    for (LONG x = 0; x < pattern.sizlBitmap.cx; ++x) {
      const ULONG value = XLATEOBJ_iXlate(pxlo, SourcePixel(row, x, pattern.iBitmapFormat));
      // Lowest byte first: a translated 0x332211 is stored as 11 22 33.
      out[3 * x] = static_cast<BYTE>(value);
      out[3 * x + 1] = static_cast<BYTE>(value >> 8);
      out[3 * x + 2] = static_cast<BYTE>(value >> 16);
    }
  }
}

}  // namespace

// Builds one allocation holding the record, the pattern rows and then the palette. All checks and
// sizes come before the allocation, so a refused brush leaves pbo as it was. Hatches up to
// HS_SOLID_COLOR keep just their number and the palette.
BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo,
                     ULONG iHatch) {
  if (CheckSurfaceDevice(psoTarget) == nullptr || pbo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool pattern = iHatch > HS_SOLID_COLOR;
  const StoredFormat stored = StoredFormatOf(pattern && psoPattern != nullptr ? psoPattern->iBitmapFormat : BMF_1BPP);
  // The null tests must come before the reads, and the sizes must be known to be positive before
  // SourceRowsFit casts the width to unsigned.
  if (pattern && (psoPattern == nullptr || psoPattern->pvScan0 == nullptr || psoPattern->sizlBitmap.cx <= 0 ||
                  psoPattern->sizlBitmap.cy <= 0 || !SourceRowsFit(*psoPattern, stored))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Far beyond any brush, but a hostile size must not wrap the allocation.
  const ULONGLONG stride = pattern ? Aligned4((ULONGLONG{static_cast<ULONG>(psoPattern->sizlBitmap.cx)} * stored.bits + 7) / 8) : 0;
  const ULONGLONG patternSize = pattern ? stride * static_cast<ULONG>(psoPattern->sizlBitmap.cy) : 0;
  // Without a translation table the count is 0, nothing is copied, and paletteOffset equals the
  // size of the allocation.
  const ULONG paletteCount = pxlo != nullptr && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate != nullptr ? pxlo->cEntries : 0;
  // An 8 by 8 pattern at 1 bit per pixel has a stride of 4 and takes 32 bytes; two palette entries
  // add 8. The total is RECORD_SIZE + 40, with the palette at RECORD_SIZE + 32.
  const ULONGLONG total = patternSize + 4 * ULONGLONG{paletteCount} + RECORD_SIZE;
  if (total > std::numeric_limits<ULONG>::max()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  auto* record = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(total)));
  if (record == nullptr) return FALSE;
  *record = RealizedBrush{};
  record->hatch = iHatch;
  record->paletteCount = paletteCount;
  record->paletteOffset = static_cast<ULONG>(patternSize + RECORD_SIZE);
  if (paletteCount != 0) {
    std::memcpy(reinterpret_cast<BYTE*>(record) + record->paletteOffset, pxlo->pulXlate, 4 * size_t{paletteCount});
  }
  if (pattern) {
    record->width = psoPattern->sizlBitmap.cx;
    record->height = psoPattern->sizlBitmap.cy;
    record->format = stored.format;
    // CopyPattern has put the top row first, whatever the source's order, so the flag is set here.
    record->bitmapFlags = static_cast<USHORT>(psoPattern->fjBitmap | BMF_TOPDOWN);
    record->stride = static_cast<ULONG>(stride);
    CopyPattern(*psoPattern, pxlo, stored, record->stride, reinterpret_cast<BYTE*>(record + 1));
  }
  pbo->pvRbrush = record;
  return TRUE;
}

// Fills the whole dither cell with one grey level on a grey surface; otherwise, or without a
// buffer, the engine is told to halftone.
ULONG DrvDitherColor(DHPDEV dhpdev, ULONG, ULONG rgb, ULONG* pul) {
  DeviceRecord* device = CheckDevice(dhpdev);
  if (device == nullptr) return 0;
  if (!(device->settings.priv.grayFlags & GRAY_FLAG_GRAY_SURFACE) || pul == nullptr) return DCR_HALFTONE;
  // Red is the lowest byte of rgb; pure red gives 255 * 30 / 100 = 76.
  const ULONG level = ((rgb & 0xFF) * RED_WEIGHT + ((rgb >> 8) & 0xFF) * GREEN_WEIGHT + ((rgb >> 16) & 0xFF) * BLUE_WEIGHT) / 100;
  const size_t stride = Aligned4(device->ditherWidth);
  BYTE* cell = reinterpret_cast<BYTE*>(pul);
  for (WORD y = 0; y < device->ditherHeight; ++y) std::memset(cell + y * stride, static_cast<int>(level), device->ditherWidth);
  return DCR_DRIVER;
}
