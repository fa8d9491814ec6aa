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

// A page of a PDF placed on a sheet: page `number` (from 1), as the host
// places it on the printable area, then mapped by `map` and kept within `cell`.
struct PlacedPdfPage {
  int number;
  Affine map;
  RectD cell;
};

// The printable area with the placed pages as MuPDF draws them, antialiased,
// white elsewhere. Empty on failure.
GreyPage RenderPdfSheet(const std::filesystem::path& pdf, const std::vector<PlacedPdfPage>& pages,
                        const PageGeometry& geometry);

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
// The same for sheet `index` (from 0), drawn with what the sheets before it
// left in the printer (soft fonts, macros).
GreyPage DrawSheet(const std::string& stream, const PageGeometry& geometry, std::size_t index, std::string& error);

// Page `index` (from 0) of a PCL stream in the standard raster methods, in
// device pixels of the geometry's printable area (a portrait page).
GreyPage DecodePclPage(const std::string& stream, const PageGeometry& geometry, std::size_t index, std::string& error);

// The printable area of the first sheet of a printer stream file as GhostPCL's
// interpreter (gpcl6, which must be on PATH) prints it. `error` says what failed.
GreyPage RenderWithPclInterpreter(const std::filesystem::path& stream, const PageGeometry& geometry, std::string& error);

// Writes the page as an 8-bit PNG, for looking at a failure.
void WritePng(const GreyPage& page, const std::filesystem::path& file);

// Writes both pages as NAME-printed.png and NAME-reference.png into a folder
// of the temporary directory and names that folder, for looking at a failure.
std::string KeepPages(const GreyPage& printed, const GreyPage& reference, const std::string& name);
