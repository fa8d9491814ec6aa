// A sheet at another resolution: each output pixel the average of the sheet
// area it covers, as grey (0 black, 255 white).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "stream/sheet.h"

struct GreyImage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> grey;  // rows of `width` bytes
};

// The sheet drawn at `sheetDpi` scaled to `dpi`; nullopt when the result
// would be empty or above the sheet size cap.
std::optional<GreyImage> ScaleToGrey(const Sheet& sheet, int sheetDpi, int dpi);
