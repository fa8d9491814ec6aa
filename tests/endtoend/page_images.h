// Pages as images for the end-to-end comparisons: MuPDF's own rendering of a
// PDF page, and the page a printer stream decodes to, in device pixels of the
// printable area.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/display_list.h"

// One byte a pixel: 0 black ... 255 white.
struct GreyPage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(std::int64_t x, std::int64_t y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 255 : pixels[static_cast<size_t>(y * width + x)];
  }
};

// Page `number` (from 1) of the PDF as MuPDF draws it, antialiased, placed on
// the printable area as the host places it. Empty on failure.
GreyPage RenderPdfPage(const std::filesystem::path& pdf, int number, const PageGeometry& geometry);

// The printable area of the first page of a printer stream (PCL with the
// standard methods or method 1027, or the host-based personality with its
// job header and trailer), black 0 and white 255, in device pixels of the
// geometry; the family's methods are placed where the printer puts them.
// `error` says what could not be decoded.
GreyPage DecodeFirstPage(const std::string& stream, const PageGeometry& geometry, bool verticalBands,
                         std::string& error);

// The printable area of the first sheet of a printer stream as the stream
// reader draws it: raster, HP-GL/2 and all. `error` says what could not be
// decoded.
GreyPage DrawFirstSheet(const std::string& stream, const PageGeometry& geometry, std::string& error);

// The device's page geometry for a model and `settings` (pxdrv --set
// arguments), as the driver reports it in GDIINFO.
PageGeometry DeviceGeometry(const std::string& model, const std::string& settings);

// Writes the page as an 8-bit PNG, for looking at a failure.
void WritePng(const GreyPage& page, const std::filesystem::path& file);
