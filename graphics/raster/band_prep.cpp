/*
 * Prepares a band's pixels in place and picks out what there is to send of them. The whole-band
 * steps treat the bitmap as one run of bytes from its lowest address, so row padding is changed
 * along with the pixels. Inversion has to come before the search for blank rows and the column
 * transposition, which take zero bits as white. Resetting to 0xFF returns the band to the engine's
 * white for the next drawing.
 */
#include "raster/band_prep.h"

#include <array>
#include <cstring>

#include "raster/words.h"

namespace {

using Word = RowWord;
constexpr Word ALL_SET = ~Word{0};

// Every byte with its bits in reverse order.
constexpr std::array<BYTE, 256> REVERSED_BITS = [] {
  std::array<BYTE, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned reversed = 0;
    for (unsigned bit = 0; bit < 8; ++bit) reversed |= ((value >> bit) & 1u) << (7 - bit);
    table[value] = static_cast<BYTE>(reversed);
  }
  return table;
}();

// The band's bytes from its lowest row up.
BYTE* BandStart(const SURFOBJ& band) { return BandRowsOf(band, static_cast<DWORD>(band.sizlBitmap.cy)).first; }

std::size_t BandBytes(const SURFOBJ& band) {
  return std::size_t{RowStride(band)} * static_cast<std::size_t>(band.sizlBitmap.cy);
}

// Transposes an 8 x 8 bit block: byte r (most significant first) is row r,
// and byte j of the result (least significant first) is column 7 - j.
Word TransposeBlock(Word x) {
  // Three swaps across the diagonal, of single bits, 2 x 2 and then 4 x 4 blocks. The rightmost
  // pixel of row 0, bit 56, moves to 49, 35 and 7, the top bit of result byte 0.
  Word t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

}  // namespace

DWORD RowStride(const SURFOBJ& band) {
  // Widened before negating, since the most negative LONG has no positive counterpart.
  return static_cast<DWORD>(band.lDelta < 0 ? -static_cast<LONGLONG>(band.lDelta) : band.lDelta);
}

BandRows BandRowsOf(const SURFOBJ& band, DWORD count) {
  BYTE* scan0 = static_cast<BYTE*>(band.pvScan0);
  // Bottom-up, the lowest of the first rows is the last of them.
  BYTE* first = band.lDelta >= 0 || count == 0 ? scan0 : scan0 + static_cast<std::ptrdiff_t>(count - 1) * band.lDelta;
  return {first, RowStride(band), count};
}

void InvertBytes(BYTE* bytes, std::size_t size) {
  std::size_t at = 0;
  for (; at + sizeof(Word) <= size; at += sizeof(Word)) StoreRowWord(bytes + at, ~LoadRowWord(bytes + at));
  for (; at < size; ++at) bytes[at] = static_cast<BYTE>(~bytes[at]);
}

void InvertBand(const SURFOBJ& band) { InvertBytes(BandStart(band), BandBytes(band)); }

void MirrorRows(const SURFOBJ& band) {
  const BandRows rows = BandRowsOf(band, static_cast<DWORD>(band.sizlBitmap.cy));
  const DWORD width = static_cast<DWORD>(band.sizlBitmap.cx) / 8;
  for (DWORD r = 0; r < rows.count; ++r) {
    BYTE* row = rows.first + std::size_t{r} * rows.step;
    for (DWORD left = 0, right = width; left < right;) {
      --right;
      // Saved first, so that with an odd width the middle byte, where left equals right, is still
      // reversed just once.
      const BYTE leftByte = row[left];
      row[left] = REVERSED_BITS[row[right]];
      row[right] = REVERSED_BITS[leftByte];
      ++left;
    }
  }
}

void ResetBand(const SURFOBJ& band) { std::memset(BandStart(band), 0xFF, BandBytes(band)); }

DWORD TrimmedLength(const BYTE* row, DWORD length, BYTE blank) {
  const Word blankWord = blank == 0 ? 0 : ALL_SET / 0xFF * blank;
  DWORD end = length;
  // Four words at a time while the row is blank, then one.
  constexpr DWORD BLOCK = 4 * sizeof(Word);
  while (end >= BLOCK) {
    const BYTE* block = row + end - BLOCK;
    const Word a = LoadRowWord(block);
    const Word b = LoadRowWord(block + 8);
    const Word c = LoadRowWord(block + 16);
    const Word d = LoadRowWord(block + 24);
    // The AND test holds only for 0xFF, where a single clear bit in one of the words shows.
    if (blank == 0 ? (a | b | c | d) != 0 : (a & b & c & d) != blankWord) break;
    end -= BLOCK;
  }
  while (end >= sizeof(Word) && LoadRowWord(row + end - sizeof(Word)) == blankWord) end -= sizeof(Word);
  while (end > 0 && row[end - 1] == blank) --end;
  return end;
}

bool RowIsBlank(const BYTE* row, DWORD length) {
  // Each byte equal to its neighbour and the first one 0 makes them all 0.
  return length == 0 || (row[0] == 0 && std::memcmp(row, row + 1, length - 1) == 0);
}

bool TransposeColumnGroup(const BandRows& rows, DWORD column, DWORD rowBytes, BYTE* output, DWORD pitch) {
  Word any = 0;
  const BYTE* cell = rows.first + column;
  for (DWORD k = 0; k < rowBytes; ++k) {
    Word block = 0;
    const DWORD firstRow = 8 * k;
    // Compared before subtracting, as the unsigned difference would wrap. With 10 rows, k = 1
    // finds 2 present and the low six bits of its output bytes stay 0.
    const DWORD present = rows.count > firstRow ? rows.count - firstRow : 0;
    const DWORD count = present < 8 ? present : 8;
    for (DWORD r = 0; r < count; ++r) block |= Word{cell[std::size_t{firstRow + r} * rows.step]} << (56 - 8 * r);
    any |= block;
    const Word columns = block == 0 ? 0 : TransposeBlock(block);
    for (DWORD j = 0; j < 8; ++j) output[std::size_t{j} * pitch + k] = static_cast<BYTE>(columns >> (8 * j));
  }
  return any != 0;
}
