/*
 * Measures how well a printed page matches its reference rendering. The pages are first aligned by
 * comparing their counts of dark pixels per column and per row. The reference alone is then cut
 * into blocks and sorted into grey, black-and-white and border zones. A last pass over the
 * reference pixels looks up the shifted printed pixel and counts either a difference or a density,
 * depending on the zone.
 */
#include "endtoend/page_compare.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Dark pixels of each row (or column) of a page, as the reference would be printed.
std::vector<double> Profile(const GreyPage& page, bool rows) {
  std::vector<double> profile(static_cast<size_t>(rows ? page.height : page.width), 0);
  for (std::int64_t y = 0; y < page.height; ++y) {
    for (std::int64_t x = 0; x < page.width; ++x) {
      if (page.pixels[static_cast<size_t>(y * page.width + x)] < 128) profile[static_cast<size_t>(rows ? y : x)] += 1;
    }
  }
  return profile;
}

// The shift of `b` against `a` within ±reach that matches them best.
std::int64_t BestShift(const std::vector<double>& a, const std::vector<double>& b, std::int64_t reach) {
  // Tries each shift and keeps the one with the smallest sum of absolute differences. Entry i of
  // `a` is held against entry i - s of `b`, so a peak at 10 in `a` and at 7 in `b` gives 3.
  // Entries beyond the end of `b` count as 0, and on a tie the earlier, smaller shift stays.
  std::int64_t best = 0;
  // Negative means that no shift has been measured yet.
  double bestError = -1;
  for (std::int64_t s = -reach; s <= reach; ++s) {
    double error = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(a.size()); ++i) {
      const std::int64_t j = i - s;
      const double other = j >= 0 && j < static_cast<std::int64_t>(b.size()) ? b[static_cast<size_t>(j)] : 0;
      error += std::fabs(a[static_cast<size_t>(i)] - other);
    }
    if (bestError < 0 || error < bestError) {
      bestError = error;
      best = s;
    }
  }
  return best;
}

}  // namespace

PageComparison ComparePages(const GreyPage& printed, const GreyPage& reference, std::int64_t reach, std::int64_t block) {
  PageComparison result;
  result.dx = BestShift(Profile(reference, false), Profile(printed, false), reach);
  result.dy = BestShift(Profile(reference, true), Profile(printed, true), reach);
  // The shift is subtracted because BestShift pairs reference position i with printed position i -
  // s.
  auto printedAt = [&](std::int64_t x, std::int64_t y) { return printed.At(x - result.dx, y - result.dy); };

  // Grey blocks: nearly all of their reference pixels are neither black nor white.
  const std::int64_t bw = (reference.width + block - 1) / block, bh = (reference.height + block - 1) / block;
  std::vector<std::uint8_t> grey(static_cast<size_t>(bw * bh), 0);
  for (std::int64_t by = 0; by < bh; ++by) {
    for (std::int64_t bx = 0; bx < bw; ++bx) {
      std::int64_t mid = 0, all = 0;
      for (std::int64_t y = by * block; y < std::min(reference.height, (by + 1) * block); ++y) {
        for (std::int64_t x = bx * block; x < std::min(reference.width, (bx + 1) * block); ++x) {
          const int v = reference.At(x, y);
          mid += v >= 24 && v <= 231;
          ++all;
        }
      }
      // At least nine tenths, in whole numbers: a full 8 × 8 block needs 58 of its 64 pixels in
      // the range 24 to 231.
      grey[static_cast<size_t>(by * bw + bx)] = all > 0 && mid * 10 >= all * 9;
    }
  }
  // Each block's zone: 0 black and white, 1 grey, 2 next to grey (left out).
  std::vector<std::uint8_t> zone(grey.size(), 0);
  for (std::int64_t by = 0; by < bh; ++by) {
    for (std::int64_t bx = 0; bx < bw; ++bx) {
      if (grey[static_cast<size_t>(by * bw + bx)]) {
        zone[static_cast<size_t>(by * bw + bx)] = 1;
        continue;
      }
      // Looks at the neighbours, diagonal ones included, clipped to the page. The block itself is
      // known not to be grey here.
      for (std::int64_t y = std::max<std::int64_t>(0, by - 1); y <= std::min(bh - 1, by + 1); ++y) {
        for (std::int64_t x = std::max<std::int64_t>(0, bx - 1); x <= std::min(bw - 1, bx + 1); ++x) {
          if (grey[static_cast<size_t>(y * bw + x)]) zone[static_cast<size_t>(by * bw + bx)] = 2;
        }
      }
    }
  }

  std::int64_t differing = 0;
  double printedDark = 0, referenceDark = 0;
  for (std::int64_t y = 0; y < reference.height; ++y) {
    for (std::int64_t x = 0; x < reference.width; ++x) {
      const std::uint8_t kind = zone[static_cast<size_t>((y / block) * bw + x / block)];
      if (kind == 2) continue;
      const int ref = reference.pixels[static_cast<size_t>(y * reference.width + x)];
      const bool dark = printedAt(x, y) < 128;
      // In grey areas single pixels cannot be compared, since the print renders a tone by its
      // share of dark dots. Dots are counted on one side and fractional darkness summed on the
      // other: a reference of 204 adds 0.2.
      if (kind == 1) {
        ++result.greyPixels;
        printedDark += dark ? 1 : 0;
        referenceDark += (255 - ref) / 255.0;
      } else {
        ++result.blackAndWhitePixels;
        differing += (ref < 128) != dark;
      }
    }
  }
  result.differingShare = result.blackAndWhitePixels == 0 ? 0 : double(differing) / double(result.blackAndWhitePixels);
  if (result.greyPixels > 0) {
    result.greyDensityPrinted = printedDark / double(result.greyPixels);
    result.greyDensityReference = referenceDark / double(result.greyPixels);
  }
  return result;
}
