#include "job/dither.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "raster/band_start.h"

namespace {

// Clustered-dot screens of four dots a tile: the dots grow from the centre
// of each 8 x 8 cell, and every grey level from 1 to 255 turns about one
// pixel in 256 white.
constexpr DitherMatrix FINE_SCREEN = {
    10,  9,   9,   73,  80,  87,  64,  47,  10,  10,  9,   75,  82,  88,  66,  49,  45,  127, 159, 191, 190, 158,
    126, 44,  23,  93,  135, 167, 166, 134, 92,  22,  79,  157, 207, 239, 238, 206, 156, 78,  53,  133, 195, 215,
    214, 194, 132, 52,  125, 189, 237, 255, 254, 236, 188, 124, 91,  165, 213, 243, 242, 212, 164, 90,  123, 187,
    235, 253, 252, 234, 186, 122, 89,  163, 211, 241, 240, 210, 162, 86,  77,  155, 205, 233, 232, 204, 154, 76,
    51,  131, 193, 209, 208, 192, 130, 50,  43,  121, 153, 185, 184, 152, 120, 42,  21,  85,  129, 161, 160, 128,
    84,  20,  17,  41,  74,  119, 118, 72,  40,  16,  1,   19,  48,  83,  81,  46,  18,  1,   5,   31,  61,  105,
    104, 60,  30,  4,   15,  39,  71,  117, 116, 70,  38,  14,  29,  103, 143, 175, 174, 142, 102, 28,  37,  115,
    151, 183, 182, 150, 114, 36,  59,  141, 199, 223, 222, 198, 140, 58,  69,  149, 203, 231, 230, 202, 148, 68,
    101, 173, 221, 247, 246, 220, 172, 100, 113, 181, 229, 251, 250, 228, 180, 112, 99,  171, 219, 245, 244, 218,
    170, 98,  111, 179, 227, 249, 248, 226, 178, 110, 57,  139, 197, 217, 216, 196, 138, 56,  67,  147, 201, 225,
    224, 200, 146, 65,  27,  97,  137, 169, 168, 136, 96,  26,  35,  109, 145, 177, 176, 144, 108, 34,  3,   25,
    55,  95,  94,  54,  24,  2,   13,  33,  63,  107, 106, 62,  32,  6,
};

constexpr DitherMatrix STANDARD_SCREEN = {
    208, 124, 40,  2,   86,  106, 183, 226, 214, 127, 47,  2,   80,  104, 178, 221, 42,  119, 153, 187, 186, 152,
    118, 41,  19,  82,  129, 161, 160, 128, 81,  18,  71,  151, 203, 239, 238, 202, 150, 70,  49,  126, 191, 212,
    211, 190, 125, 48,  117, 185, 237, 255, 254, 236, 184, 116, 79,  159, 210, 243, 242, 209, 158, 78,  115, 182,
    235, 253, 252, 234, 181, 114, 77,  157, 207, 241, 240, 206, 156, 76,  69,  149, 201, 233, 232, 200, 148, 68,
    46,  123, 189, 205, 204, 188, 122, 45,  39,  113, 147, 180, 179, 146, 112, 38,  17,  75,  121, 155, 154, 120,
    74,  16,  13,  37,  67,  111, 110, 66,  36,  12,  3,   15,  44,  73,  72,  43,  14,  1,   7,   27,  57,  95,
    94,  56,  26,  6,   11,  35,  65,  109, 108, 64,  34,  10,  25,  93,  137, 169, 168, 136, 92,  24,  33,  107,
    145, 177, 176, 144, 105, 32,  55,  135, 195, 222, 220, 194, 134, 54,  63,  143, 199, 231, 230, 198, 142, 62,
    91,  167, 219, 247, 246, 218, 166, 90,  103, 175, 229, 251, 250, 228, 174, 102, 89,  165, 217, 245, 244, 216,
    164, 88,  101, 173, 227, 249, 248, 225, 172, 100, 53,  133, 193, 215, 213, 192, 132, 52,  61,  141, 197, 224,
    223, 196, 140, 60,  23,  87,  131, 163, 162, 130, 85,  22,  31,  99,  139, 171, 170, 138, 98,  30,  5,   21,
    51,  84,  83,  50,  20,  4,   9,   29,  59,  97,  96,  58,  28,  8,
};

// 4 x the 8 x 8 Bayer index, tiled twice each way; no threshold is 0, so
// black stays black.
constexpr DitherMatrix MakeOrdered() {
  constexpr BYTE BAYER[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
      {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
  };
  DitherMatrix matrix{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) matrix[y * 16 + x] = static_cast<BYTE>(std::max(1, 4 * BAYER[y % 8][x % 8]));
  }
  return matrix;
}
constexpr DitherMatrix ORDERED = MakeOrdered();

// Eight bytes, the first in the low bits whatever the machine's byte order.
// Spelled out so that the compiler makes it one load.
std::uint64_t Load8(const BYTE* b) {
  using W = std::uint64_t;
  return W{b[0]} | W{b[1]} << 8 | W{b[2]} << 16 | W{b[3]} << 24 | W{b[4]} << 32 | W{b[5]} << 40 | W{b[6]} << 48 |
         W{b[7]} << 56;
}

// A matrix row, eight pixels to a word, made ready for comparing eight greys
// at once (the top bit of each byte apart from the rest, so that no byte
// borrows from the next).
struct ThresholdRow {
  static constexpr std::uint64_t HIGH = 0x8080808080808080u;
  std::uint64_t low[2];   // thresholds without their top bits
  std::uint64_t full[2];  // the thresholds

  explicit ThresholdRow(const BYTE* thresholds) {
    for (int half = 0; half < 2; ++half) {
      full[half] = Load8(thresholds + 8 * half);
      low[half] = full[half] & ~HIGH;
    }
  }
  // Eight pixels from a multiple of 8 at `x`: bit 7 - i is set when grey i is
  // at least its threshold.
  BYTE Bits(const BYTE* grey, LONG x) const {
    const int half = (x >> 3) & 1;
    const std::uint64_t a = Load8(grey + x), b = full[half];
    // The top bit of each byte of `lows` says whether a's low seven bits
    // reach b's; a byte is at least its threshold when its top bit is set
    // and b's is not, or when the top bits agree and the low bits reach.
    const std::uint64_t lows = (a | HIGH) - low[half];
    const std::uint64_t atLeast = ((a & ~b) | (~(a ^ b) & lows)) & HIGH;
    // Gathers the eight top bits, the first pixel's highest.
    return static_cast<BYTE>(((atLeast >> 7) * 0x8040201008040201u) >> 56);
  }
};

}  // namespace

const DitherMatrix& FineScreen() { return FINE_SCREEN; }
const DitherMatrix& StandardScreen() { return STANDARD_SCREEN; }
const DitherMatrix& OrderedMatrix() { return ORDERED; }

bool DitherGrey(const DeviceRecord* device, const SURFOBJ& source8, const SURFOBJ& target1,
                const DitherMatrix& matrix) {
  if (source8.iBitmapFormat != BMF_8BPP || target1.iBitmapFormat != BMF_1BPP || source8.pvScan0 == nullptr ||
      target1.pvScan0 == nullptr || source8.sizlBitmap.cx != target1.sizlBitmap.cx ||
      source8.sizlBitmap.cy != target1.sizlBitmap.cy || source8.sizlBitmap.cx <= 0 || source8.sizlBitmap.cy <= 0 ||
      std::abs(target1.lDelta) * 8 < source8.sizlBitmap.cx || std::abs(source8.lDelta) < source8.sizlBitmap.cx) {
    return false;
  }
  const LONG width = source8.sizlBitmap.cx;
  // Only the page row modulo 16 matters; the band's first row is that far down.
  // The screen keeps its phase across bands, whatever order they are sent in.
  const DWORD firstRow = DWORD{PageBandIndex(device)} * device->bandSize;
  for (LONG y = 0; y < source8.sizlBitmap.cy; ++y) {
    const BYTE* grey = static_cast<const BYTE*>(source8.pvScan0) + std::ptrdiff_t{y} * source8.lDelta;
    BYTE* bits = static_cast<BYTE*>(target1.pvScan0) + std::ptrdiff_t{y} * target1.lDelta;
    const BYTE* thresholds = matrix.data() + ((firstRow + static_cast<DWORD>(y)) % 16) * 16;
    const ThresholdRow cells(thresholds);
    const LONG whole = width & ~LONG{7};
    for (LONG x = 0; x < whole; x += 8) bits[x / 8] = cells.Bits(grey, x);
    if (whole < width) {
      // Pixels past the band's width stay white.
      BYTE out = static_cast<BYTE>(0xFFu >> (width - whole));
      for (LONG x = whole; x < width; ++x) {
        if (grey[x] >= thresholds[x & 15]) out |= static_cast<BYTE>(0x80u >> (x - whole));
      }
      bits[whole / 8] = out;
    }
  }
  return true;
}
