// PNG images of drawn sheets, with the resolution stored so that viewers show
// the sheet at its physical size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stream/sheet.h"

// The bytes of a PNG file, made in memory so that the caller writes them the
// way its output wants (whole files, devices, links).
using PngBytes = std::vector<std::uint8_t>;

// The sheet as a 1-bit grey PNG (black dots black); false with `error` saying
// why when it cannot be encoded.
bool EncodeSheetPng(const Sheet& sheet, int dpi, PngBytes& png, std::string& error);

// 8-bit grey samples (0 black, 255 white), rows of `width` bytes, as a PNG.
bool EncodeGreyPng(std::int64_t width, std::int64_t height, std::span<const std::uint8_t> grey, int dpi,
                   PngBytes& png, std::string& error);
