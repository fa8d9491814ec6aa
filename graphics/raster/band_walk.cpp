/*
 * Decides which part of a band reaches the printer and drives the sending of it. A band is
 * checked, inverted and perhaps mirrored, handed to a row or column walk, and then made white; a
 * bitmap that fails the format or work area check is made white at once. The row and column limits
 * depend on the band's place on the page, not on when it is sent. Shifting a row to a new bit
 * position is a separate step on plain bytes.
 */
#include "raster/band_walk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster/band_start.h"
#include "raster/page_offsets.h"

DWORD PrinterRowBytes(const DeviceRecord* device, const SURFOBJ& band) {
  // A vertical band's height becomes the row length, rounded up: 20 rows need 3 bytes.
  return device->rotateBands ? (static_cast<DWORD>(band.sizlBitmap.cy) + 7) / 8 : RowStride(band);
}

bool ReadyToSend(const DeviceRecord* device, const SURFOBJ* band) {
  // These cases return before the reset below, which needs a bitmap with memory and a positive
  // height.
  if (band == nullptr || band->pvScan0 == nullptr || band->sizlBitmap.cx <= 0 || band->sizlBitmap.cy <= 0) {
    return false;
  }
  if (band->iBitmapFormat == BMF_1BPP &&
      RasterWorkFits(device, PrinterRowBytes(device, *band), device->rotateBands != 0)) {
    return true;
  }
  ResetBand(*band);
  return false;
}

bool IsLastBand(const DeviceRecord* device) { return device->bandIndex + 1 >= device->bandCount; }

bool IsPageEndBand(const DeviceRecord* device) { return PageBandIndex(device) + 1 >= device->bandCount; }

DWORD RowsOnPage(const DeviceRecord* device, const SURFOBJ& band) {
  const DWORD height = static_cast<DWORD>(band.sizlBitmap.cy);
  if (!IsPageEndBand(device) || device->lastBandSize == 0) return height;
  return std::min<DWORD>(height, device->lastBandSize);
}

ColumnRange VisitedColumns(const DeviceRecord* device, const SURFOBJ& band, bool rowsMirrored) {
  const LONG bits = 8 * static_cast<LONG>(RowStride(band));
  // The band's page columns [low, high) as drawn.
  LONG low = 0;
  LONG high = bits;
  if (device->bandCount <= 1 && device->settings.priv.bandDivisions == 0) {
    high = std::max<LONG>(0, bits - std::abs(LONG{device->bandOriginX}));
  } else if (IsPageEndBand(device) && device->lastBandSize != 0) {
    // With a stride of 8 bytes and a last band of 20, the page columns are [44, 64): bytes 7 down
    // to 5, no drop. Mirrored they become [0, 20): bytes 2 down to 0, and 4 rows of byte 2 are
    // dropped.
    low = std::max<LONG>(0, bits - device->lastBandSize);
  }
  if (rowsMirrored) {
    const LONG mirroredLow = bits - high;
    high = bits - low;
    low = mirroredLow;
  }
  // A highest column below the lowest makes the descending walk end before its first step.
  if (high <= low) return {-1, 0, 0};
  const LONG highest = (high - 1) / 8;
  return {highest, low / 8, static_cast<DWORD>(8 * (highest + 1) - high)};
}

void PrepareBand(const DeviceRecord* device, const SURFOBJ& band) {
  InvertBand(band);
  if (MirrorsRows(device)) MirrorRows(band);
}

void TransferBandBy(DeviceRecord* device, const SURFOBJ* band, void (*rows)(DeviceRecord*, const SURFOBJ&),
                    void (*columns)(DeviceRecord*, const SURFOBJ&)) {
  if (device == nullptr || !ReadyToSend(device, band)) return;
  // The walks expect set bits to mean black, so preparation comes first; the reset comes last
  // because the bitmap has been changed in place.
  PrepareBand(device, *band);
  (device->rotateBands ? columns : rows)(device, *band);
  ResetBand(*band);
}

void PlaceRow(const BYTE* row, DWORD rowBytes, LONG shift, BYTE* out, DWORD width) {
  // Output byte i is made of input bytes i - whole - 1 (its low bits) and i - whole.
  const LONGLONG whole = shift >= 0 ? shift / 8 : -((-LONGLONG{shift} + 7) / 8);
  // `whole` is rounded down so that `bits` stays within 0 to 7 for left shifts too: 11 gives 1 and
  // 3, while -3 gives -1 and 5.
  const unsigned bits = static_cast<unsigned>(shift - whole * 8);
  const LONGLONG size = width;
  const auto at = [&](LONGLONG index) -> unsigned {
    return index >= 0 && index < LONGLONG{rowBytes} ? row[index] : 0u;
  };
  const auto slow = [&](LONGLONG i) {
    out[i] = static_cast<BYTE>(bits == 0 ? at(i - whole) : (at(i - whole) >> bits) | (at(i - whole - 1) << (8 - bits)));
  };
  // Where both input bytes lie inside the row.
  const LONGLONG first = std::clamp<LONGLONG>(whole + (bits == 0 ? 0 : 1), 0, size);
  // Clamping to `first` makes the three ranges cover each output byte once, even if the row lands
  // wholly outside. A 4-byte row moved by 11 into 8 bytes has its fast range at 2 to 4; the rest
  // goes through `slow`, which reads 0 beyond the row.
  const LONGLONG end = std::clamp<LONGLONG>(whole + LONGLONG{rowBytes}, first, size);
  for (LONGLONG i = 0; i < first; ++i) slow(i);
  if (bits == 0) {
    // A whole-byte move is a plain copy, so `out` must not overlap `row`. It also keeps bits = 0
    // from the word loop, where a shift by 64 would be undefined.
    std::memcpy(out + first, row + (first - whole), static_cast<std::size_t>(end - first));
  } else {
    // Eight bytes at a time as one big-endian word while they lie in the row.
    LONGLONG i = first;
    for (; i + 8 <= end; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, row + (i - whole), sizeof word);
      // The swap puts the leftmost pixel in the top bit on a little-endian host, so a right shift
      // moves pixels right across byte borders. The byte before the word supplies the bits that
      // enter at the left.
      word = __builtin_bswap64(word) >> bits | std::uint64_t{row[i - whole - 1]} << (64 - bits);
      word = __builtin_bswap64(word);
      std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < end; ++i) out[i] = static_cast<BYTE>((row[i - whole] >> bits) | (row[i - whole - 1] << (8 - bits)));
  }
  for (LONGLONG i = end; i < size; ++i) slow(i);
}
