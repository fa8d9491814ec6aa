// Preparing an engine band for the printer: the engine draws with a set bit
// meaning white, the printer takes a set bit as black. Rows are visited in
// memory order from the lowest address, so a bottom-up band is sent last row
// first; the byte columns of a vertical band become printer rows.
#pragma once

#include <cstddef>

#include "pxwin/winddi_types.h"

// The first `count` rows of a band (rows 0 ... count - 1 of the bitmap) in
// memory order: `first` is the lowest of them, `step` (the row stride) the
// distance to the next one.
struct BandRows {
  BYTE* first;
  DWORD step;
  DWORD count;
};
BandRows BandRowsOf(const SURFOBJ& band, DWORD count);
// The bytes of a row: the absolute row stride.
DWORD RowStride(const SURFOBJ& band);

// Inverts every bit of `size` bytes, a word at a time.
void InvertBytes(BYTE* bytes, std::size_t size);
// Inverts every bit of the band.
void InvertBand(const SURFOBJ& band);
// Mirrors every row: the byte order of the row's sizlBitmap.cx / 8 bytes is
// reversed and so are the bits of every byte.
void MirrorRows(const SURFOBJ& band);
// Makes the whole band white again (all bits set).
void ResetBand(const SURFOBJ& band);

// The number of bytes up to and including the last one of `row` that is not
// `blank` (0x00 or 0xFF); 0 for a row of nothing but `blank` bytes. Scans
// words from the end.
DWORD TrimmedLength(const BYTE* row, DWORD length, BYTE blank);
// Whether the row's `length` bytes are all 0x00: the library's compare of the
// row against itself one byte on, which is much faster than a scan of words.
bool RowIsBlank(const BYTE* row, DWORD length);

// The eight printer rows of byte column `column` of an inverted vertical
// band: output row j, byte k holds bit j of the band rows 8k ... 8k+7 of that
// column (row 8k in the most significant bit), so that row 0 is the column's
// rightmost pixel. `rowBytes` bytes are written to each row, rows `pitch`
// apart; band rows past `rows.count` read as 0. True when any bit was set.
bool TransposeColumnGroup(const BandRows& rows, DWORD column, DWORD rowBytes, BYTE* output, DWORD pitch);
