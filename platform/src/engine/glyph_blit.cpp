#include "engine/glyph_blit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/pixels.h"
#include "engine/surface.h"

namespace {

constexpr std::uint64_t ALL = ~std::uint64_t{0};

// The 64 bits of a 1-bit mask row from bit `from` on (which may lie before
// the row), the first in the most significant bit; none beyond the row.
std::uint64_t MaskBits(const std::uint64_t* row, size_t words, LONG from) {
  if (from <= -64 || from >= static_cast<LONG>(words * 64)) return 0;
  if (from < 0) return row[0] >> -from;
  const size_t word = static_cast<size_t>(from) >> 6;
  const int shift = from & 63;
  std::uint64_t bits = row[word] << shift;
  if (shift != 0 && word + 1 < words) bits |= row[word + 1] >> (64 - shift);
  return bits;
}

// Up to 8 bytes of a 1-bit surface row as one word, the first byte most significant.
std::uint64_t LoadBits(const BYTE* bytes, LONG count) {
  if (count == 8 && std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
  }
  std::uint64_t word = 0;
  for (LONG i = 0; i < count; ++i) word |= std::uint64_t{bytes[i]} << (56 - 8 * i);
  return word;
}

void StoreBits(BYTE* bytes, LONG count, std::uint64_t word) {
  if (count == 8 && std::endian::native == std::endian::little) {
    word = __builtin_bswap64(word);
    std::memcpy(bytes, &word, 8);
    return;
  }
  for (LONG i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(word >> (56 - 8 * i));
}

// Pixels [x0, x1) of a 1-bit row from a mask row whose first pixel is at `left`.
void BlitBits(BYTE* row, const GlyphMask& mask, const std::uint64_t* bits, LONG left, LONG x0, LONG x1, bool set) {
  const LONG lastByte = (x1 - 1) >> 3;
  for (LONG byte = x0 >> 3; byte <= lastByte; byte += 8) {
    const LONG count = std::min<LONG>(8, lastByte - byte + 1);
    const LONG first = byte * 8;
    std::uint64_t m = MaskBits(bits, mask.wordsPerRow, first - left);
    if (x0 > first) m &= ALL >> (x0 - first);
    if (x1 < first + 64) m &= ~(ALL >> (x1 - first));
    if (m == 0) continue;
    const std::uint64_t old = LoadBits(row + byte, count);
    StoreBits(row + byte, count, set ? old | m : old & ~m);
  }
}

// Pixels [x0, x1) of an 8-bit row from a byte mask row whose first pixel is at `left`.
void BlitBytes(BYTE* row, const BYTE* bytes, LONG left, LONG x0, LONG x1, BYTE value) {
  const std::uint64_t fill = std::uint64_t{value} * 0x0101010101010101ull;
  BYTE* to = row + x0;
  const BYTE* from = bytes + (x0 - left);
  LONG count = x1 - x0;
  for (; count >= 8; count -= 8, to += 8, from += 8) {
    std::uint64_t m, old;
    std::memcpy(&m, from, 8);
    if (m == 0) continue;
    std::memcpy(&old, to, 8);
    old = (old & ~m) | (fill & m);
    std::memcpy(to, &old, 8);
  }
  for (LONG i = 0; i < count; ++i) {
    if (from[i] != 0) to[i] = value;
  }
}

// The first pixel from `from` on, before `end`, that is covered (or not).
LONG NextPixel(const std::uint64_t* bits, size_t words, LONG from, LONG end, bool covered) {
  while (from < end) {
    const size_t word = static_cast<size_t>(from) >> 6;
    std::uint64_t w = word < words ? bits[word] : 0;
    if (!covered) w = ~w;
    w &= ALL >> (from & 63);
    if (w != 0) return std::min(end, static_cast<LONG>(word * 64) + std::countl_zero(w));
    from = static_cast<LONG>(word * 64 + 64);
  }
  return end;
}

// Pixels [x0, x1) of row y through the painter, a run of covered pixels at a time.
void PaintRuns(const Painter& painter, LONG y, const GlyphMask& mask, const std::uint64_t* bits, LONG left, LONG x0,
               LONG x1) {
  const LONG end = x1 - left;
  for (LONG at = x0 - left; at < end;) {
    const LONG start = NextPixel(bits, mask.wordsPerRow, at, end, true);
    if (start >= end) break;
    at = NextPixel(bits, mask.wordsPerRow, start, end, false);
    painter.Paint(y, left + start, left + at);
  }
}

}  // namespace

ULONG MaskDepthFor(const SURFOBJ& so, const Painter& painter) {
  ULONG value;
  return FormatBitsPerPixel(so.iBitmapFormat) == 8 && painter.Solid(value) ? 8 : 1;
}

void DrawGlyph(const SURFOBJ& so, const GlyphMask& mask, POINTL origin, const Region& area, const Painter& painter) {
  if (mask.width == 0 || mask.height == 0) return;
  const LONG left = origin.x + mask.left;
  const LONG top = origin.y + mask.top;
  const LONG right = left + mask.width;
  const LONG bottom = top + mask.height;
  ULONG value = 0;
  const ULONG bits = FormatBitsPerPixel(so.iBitmapFormat);
  const bool solid = painter.Solid(value) && bits == mask.depth;
  for (const RegionBand& band : area.Bands()) {
    if (band.bottom <= top) continue;
    if (band.top >= bottom) break;
    const LONG y0 = std::max(band.top, top);
    const LONG y1 = std::min(band.bottom, bottom);
    for (const Span& span : band.spans) {
      if (span.right <= left) continue;
      if (span.left >= right) break;
      const LONG x0 = std::max(span.left, left);
      const LONG x1 = std::min(span.right, right);
      for (LONG y = y0; y < y1; ++y) {
        const std::uint64_t* row = mask.Row(y - top);
        if (!solid) {
          PaintRuns(painter, y, mask, row, left, x0, x1);
        } else if (bits == 8) {
          BlitBytes(RowOf(so, y), reinterpret_cast<const BYTE*>(row), left, x0, x1, static_cast<BYTE>(value));
        } else {
          BlitBits(RowOf(so, y), mask, row, left, x0, x1, (value & 1) != 0);
        }
      }
    }
  }
}
