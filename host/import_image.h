// Images as documents: PNG and PNM files decoded into display-list images,
// one page each, placed to fit the printable area.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "host/display_list.h"
#include "host/import_types.h"

// The image in a PNG or PNM file's bytes: grey stays 8-bit grey, colour
// becomes 24-bit, 1-bit PNM stays 1-bit; an alpha channel becomes the
// image's `opaque` (at least half opaque). Throws ImportError for bytes that
// are not a whole image of a size the host takes.
Image DecodeImage(std::span<const std::uint8_t> bytes);

// A page holding the image as large as fits the printable area, centred,
// its pixels kept square.
Page ImagePage(std::shared_ptr<const Image> image, const PageGeometry& geometry);

// A PNG or PNM file as a one-page document titled with the file's name.
Document ImportImageFile(const std::filesystem::path& file, const PageGeometry& geometry,
                         const PageSelection& selection);
