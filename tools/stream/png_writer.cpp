/*
 * Encodes a 1-bit sheet or 8-bit grey samples as a PNG in memory through libpng. Both public
 * functions check the size and the buffer length first, then describe the picture in a PngImage
 * and hand it to EncodePng. The output and the error text reach the libpng callbacks as plain
 * pointers, so both must stay in place during the encoding.
 */
#include "stream/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

// The rows point into pixel memory owned elsewhere, which must outlive the EncodePng call.
struct PngImage {
  std::uint32_t width = 0, height = 0;
  int bitDepth = 8;
  std::uint32_t pixelsPerMetre = 0;
  std::vector<png_bytep> rows;
};

// A libpng error handler must not return. The message is copied out first, as the jump leaves
// EncodePng no other way to learn it.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp; nothing here has a destructor to skip.
bool EncodePng(const PngImage& image, PngBytes& out, std::string& error) {
  // Bytes are appended as libpng produces them, so after a failure out may hold the start of a
  // file; callers go by the return value.
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError,
                                            OnPngWarning);
  if (png == nullptr) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // A libpng error in the calls below comes back here. Both png and info are set before setjmp and
  // not changed after it, so their values are still defined after the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image.pixelsPerMetre > 0)
    png_set_pHYs(png, info, image.pixelsPerMetre, image.pixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(image.rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Must run before the sizes are cast to unsigned types, where a negative one would turn huge.
bool CheckSize(std::int64_t width, std::int64_t height, std::string& error) {
  if (width <= 0 || height <= 0 || width > MAX_SHEET_DOTS || height > MAX_SHEET_DOTS) {
    error = "image size " + std::to_string(width) + " x " + std::to_string(height) +
            " is outside 1 to " + std::to_string(MAX_SHEET_DOTS) + " dots";
    return false;
  }
  return true;
}

std::uint32_t PixelsPerMetre(int dpi) {
  // 300 dpi gives 300 / 0.0254 = 11811.02, stored as 11811. A dpi outside the range gives 0, and
  // the PNG then carries no resolution.
  return dpi > 0 && dpi <= 100000 ? static_cast<std::uint32_t>(dpi / 0.0254 + 0.5) : 0;
}

}  // namespace

bool EncodeSheetPng(const Sheet& sheet, int dpi, PngBytes& png, std::string& error) {
  if (!CheckSize(sheet.width, sheet.height, error)) return false;
  const std::size_t stride = sheet.Stride();
  // The row pointers below rely on this: with fewer bytes libpng would read past the end of the
  // buffer.
  if (sheet.bits.size() != stride * static_cast<std::size_t>(sheet.height)) {
    error = "sheet bits do not match its size";
    return false;
  }
  // In a 1-bit grey PNG a set bit is white, on the sheet it is black.
  std::vector<std::uint8_t> inverted(sheet.bits.size());
  // Unused bits at the end of a row are flipped too, which does no harm as they lie beyond the
  // image width.
  for (std::size_t i = 0; i < inverted.size(); ++i)
    inverted[i] = static_cast<std::uint8_t>(~sheet.bits[i]);
  PngImage image;
  image.width = static_cast<std::uint32_t>(sheet.width);
  image.height = static_cast<std::uint32_t>(sheet.height);
  image.bitDepth = 1;
  image.pixelsPerMetre = PixelsPerMetre(dpi);
  for (std::int64_t y = 0; y < sheet.height; ++y)
    image.rows.push_back(inverted.data() + static_cast<std::size_t>(y) * stride);
  return EncodePng(image, png, error);
}

bool EncodeGreyPng(std::int64_t width, std::int64_t height, std::span<const std::uint8_t> grey, int dpi,
                   PngBytes& png, std::string& error) {
  if (!CheckSize(width, height, error)) return false;
  if (grey.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    error = "grey samples do not match the image size";
    return false;
  }
  PngImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.pixelsPerMetre = PixelsPerMetre(dpi);
  for (std::int64_t y = 0; y < height; ++y)
    image.rows.push_back(const_cast<png_bytep>(grey.data()) +
                         static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  return EncodePng(image, png, error);
}
