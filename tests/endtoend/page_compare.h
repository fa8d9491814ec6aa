// Comparing a printed page with the reference rendering of the same page:
// where the reference is black and white, how many pixels differ; where it is
// grey, how far the printed density is from the reference's.
#pragma once

#include <cstdint>

#include "endtoend/page_images.h"

struct PageComparison {
  std::int64_t dx = 0;  // where the printed page lies over the reference
  std::int64_t dy = 0;
  double differingShare = 0;   // of the black-and-white area's pixels
  std::int64_t blackAndWhitePixels = 0;
  double greyDensityPrinted = 0;  // mean darkness over the grey areas, 0 ... 1
  double greyDensityReference = 0;
  std::int64_t greyPixels = 0;
};

// Aligns the printed page on the reference within `reach` pixels each way
// and measures both. Grey areas are the blocks of `block` × `block` pixels
// whose reference is mid-grey almost throughout; the black-and-white area is
// everything at least one block away from them.
PageComparison ComparePages(const GreyPage& printed, const GreyPage& reference, std::int64_t reach, std::int64_t block);
