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

// The part of a glyph's mask that one rectangle of the drawing area takes:
// columns [x0, x1) and rows [y0, y1) of the surface, the mask's first pixel
// at (left, top).
struct Piece {
  LONG left;
  LONG top;
  LONG x0;
  LONG x1;
  LONG y0;
  LONG y1;
};

// Into a 1-bit surface, 8 bytes at a time: where each 8 bytes take their
// bits from is the same for every row, so it is worked out once. Bytes past
// the piece but within the row are read and written back as they were.
void BlitBits(const SURFOBJ& so, const GlyphMask& mask, const Piece& piece, bool set) {
  struct Chunk {
    LONG byte;
    LONG count;
    LONG from;  // the mask bit of the chunk's first pixel
    std::uint64_t clip;
  };
  Chunk chunks[MOST_MASK_SIDE / 64 + 2];
  int chunkCount = 0;
  const LONG lastByte = (piece.x1 - 1) >> 3;
  const LONG rowBytes = so.lDelta < 0 ? -so.lDelta : so.lDelta;
  for (LONG byte = piece.x0 >> 3; byte <= lastByte; byte += 8) {
    const LONG first = byte * 8;
    std::uint64_t clip = ALL;
    if (piece.x0 > first) clip &= ALL >> (piece.x0 - first);
    if (piece.x1 < first + 64) clip &= ~(ALL >> (piece.x1 - first));
    chunks[chunkCount++] = {byte, std::min<LONG>(8, rowBytes - byte), first - piece.left, clip};
  }
  if (chunkCount == 1 && chunks[0].count == 8 && mask.wordsPerRow == 1) {
    // Body text: each row of the glyph one word, shifted alike, into one word of the surface.
    const Chunk chunk = chunks[0];
    const int left = chunk.from > 0 ? chunk.from : 0, right = chunk.from < 0 ? -chunk.from : 0;
    const std::uint64_t* bits = mask.Row(piece.y0 - piece.top);
    for (LONG y = piece.y0; y < piece.y1; ++y) {
      BYTE* row = RowOf(so, y) + chunk.byte;
      const std::uint64_t m = (bits[y - piece.y0] << left >> right) & chunk.clip;
      const std::uint64_t old = LoadBits(row, 8);
      StoreBits(row, 8, set ? old | m : old & ~m);
    }
    return;
  }
  for (LONG y = piece.y0; y < piece.y1; ++y) {
    const std::uint64_t* bits = mask.Row(y - piece.top);
    BYTE* row = RowOf(so, y);
    for (int c = 0; c < chunkCount; ++c) {
      const Chunk& chunk = chunks[c];
      const std::uint64_t m = MaskBits(bits, mask.wordsPerRow, chunk.from) & chunk.clip;
      if (m == 0) continue;
      const std::uint64_t old = LoadBits(row + chunk.byte, chunk.count);
      StoreBits(row + chunk.byte, chunk.count, set ? old | m : old & ~m);
    }
  }
}

// Into an 8-bit surface, 8 pixels at a time: the byte mask selects between
// the surface and the value.
void BlitBytes(const SURFOBJ& so, const GlyphMask& mask, const Piece& piece, BYTE value) {
  const std::uint64_t fill = std::uint64_t{value} * 0x0101010101010101ull;
  const LONG width = piece.x1 - piece.x0;
  for (LONG y = piece.y0; y < piece.y1; ++y) {
    BYTE* to = RowOf(so, y) + piece.x0;
    const BYTE* from = reinterpret_cast<const BYTE*>(mask.Row(y - piece.top)) + (piece.x0 - piece.left);
    LONG i = 0;
    for (; i + 8 <= width; i += 8) {
      std::uint64_t m, old;
      std::memcpy(&m, from + i, 8);
      std::memcpy(&old, to + i, 8);
      old = (old & ~m) | (fill & m);
      std::memcpy(to + i, &old, 8);
    }
    for (; i < width; ++i) to[i] = from[i] != 0 ? value : to[i];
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
  const std::vector<RegionBand>& bands = area.Bands();
  // Clip paths make regions of many bands: start at the first one the glyph reaches.
  const auto first =
      std::partition_point(bands.begin(), bands.end(), [&](const RegionBand& b) { return b.bottom <= top; });
  for (auto band = first; band != bands.end() && band->top < bottom; ++band) {
    const LONG y0 = std::max(band->top, top);
    const LONG y1 = std::min(band->bottom, bottom);
    for (const Span& span : band->spans) {
      if (span.right <= left) continue;
      if (span.left >= right) break;
      const Piece piece = {left, top, std::max(span.left, left), std::min(span.right, right), y0, y1};
      if (!solid) {
        for (LONG y = y0; y < y1; ++y) PaintRuns(painter, y, mask, mask.Row(y - top), left, piece.x0, piece.x1);
      } else if (bits == 8) {
        BlitBytes(so, mask, piece, static_cast<BYTE>(value));
      } else {
        BlitBits(so, mask, piece, (value & 1) != 0);
      }
    }
  }
}
