/*
 * Resamples a one-bit sheet into an eight-bit grey image by area coverage. For each output row it
 * visits the sheet rows that overlap it, adds every set dot's overlapping area to one running sum
 * per output pixel, and then turns the sums into grey levels. Vertical overlaps are measured in
 * sheet dots and horizontal ones in output pixels, so the sum multiplies by the scale to get back
 * to dot area.
 */
#include "stream/grey_scale.h"

#include <algorithm>
#include <cmath>

std::optional<GreyImage> ScaleToGrey(const Sheet& sheet, int sheetDpi, int dpi) {
  if (sheetDpi <= 0 || dpi <= 0) return std::nullopt;
  const double scale = static_cast<double>(sheetDpi) / dpi;  // sheet dots per output pixel
  GreyImage image;
  image.width = static_cast<std::int64_t>(std::llround(static_cast<double>(sheet.width) / scale));
  image.height = static_cast<std::int64_t>(std::llround(static_cast<double>(sheet.height) / scale));
  // Checking before the buffers are sized keeps an empty or oversized result from being allocated.
  if (image.width <= 0 || image.height <= 0 || image.width > MAX_SHEET_DOTS || image.height > MAX_SHEET_DOTS) return std::nullopt;
  image.grey.assign(static_cast<std::size_t>(image.width * image.height), 255);
  // Black coverage per output pixel, with fractional weights at the edges of
  // each output pixel's area on the sheet.
  std::vector<double> black(static_cast<std::size_t>(image.width));
  for (std::int64_t oy = 0; oy < image.height; ++oy) {
    std::fill(black.begin(), black.end(), 0.0);
    const double top = static_cast<double>(oy) * scale;
    const double bottom = std::min(static_cast<double>(sheet.height), top + scale);
    // With a scale of 2.5, output row 1 covers 2.5 to 5, so sheet row 2 counts half and rows 3 and
    // 4 count in full.
    for (auto sy = static_cast<std::int64_t>(top); static_cast<double>(sy) < bottom; ++sy) {
      const double wy = std::min(bottom, static_cast<double>(sy + 1)) - std::max(top, static_cast<double>(sy));
      const std::uint8_t* row = sheet.bits.data() + static_cast<std::size_t>(sy) * sheet.Stride();
      for (std::int64_t sx = 0; sx < sheet.width; ++sx) {
        if ((row[sx / 8] >> (7 - sx % 8) & 1) == 0) continue;
        // A dot may straddle two output pixels.
        const double left = static_cast<double>(sx) / scale;
        const double right = static_cast<double>(sx + 1) / scale;
        for (auto ox = static_cast<std::int64_t>(left); ox < image.width && static_cast<double>(ox) < right; ++ox) {
          const double wx = std::min(right, static_cast<double>(ox + 1)) - std::max(left, static_cast<double>(ox));
          black[static_cast<std::size_t>(ox)] += wy * wx * scale;  // dot area inside the pixel
        }
      }
    }
    for (std::int64_t ox = 0; ox < image.width; ++ox) {
      // A whole output pixel is scale × scale dots; the clamp absorbs rounding in the sums.
      const double coverage = std::clamp(black[static_cast<std::size_t>(ox)] / (scale * scale), 0.0, 1.0);
      image.grey[static_cast<std::size_t>(oy * image.width + ox)] = static_cast<std::uint8_t>(std::lround(255 * (1 - coverage)));
    }
  }
  return image;
}
