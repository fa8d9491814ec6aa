// PNG files of drawn sheets, with the resolution stored so that viewers show
// the sheet at its physical size.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "stream/sheet.h"

// Writes the sheet as a 1-bit grey PNG (black dots black); false with `error`
// saying why (the caller names the file) when it cannot be written. The file
// appears whole or not at all.
bool WriteSheetPng(const std::string& path, const Sheet& sheet, int dpi, std::string& error);

// Writes 8-bit grey samples (0 black, 255 white), rows of `width` bytes.
bool WriteGreyPng(const std::string& path, std::int64_t width, std::int64_t height,
                  std::span<const std::uint8_t> grey, int dpi, std::string& error);
