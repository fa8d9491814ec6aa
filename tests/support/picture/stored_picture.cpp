/*
 * Paints a window to a PNG and counts the bytes in which it differs from a stored picture.
 * Normally the painting goes to a temporary file, which is removed after reading. When updating,
 * it overwrites the stored picture, which is then read as both sides.
 */
#include "picture/stored_picture.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pxwin/user_driven.h"

namespace {

struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgb;
};

bool ReadPng(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set before the size is computed: RGB takes three bytes a pixel, whatever
  // the file holds.
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace

PictureComparison CompareWithStoredPicture(HWND window, const std::string& fixture) {
  const std::string stored = std::string(PXDRV_SOURCE_DIR) + "/tests/fixtures/" + fixture;
  const std::string painted =
      (std::filesystem::temp_directory_path() / ("pxdrv_" + std::filesystem::path(fixture).filename().string()))
          .string();
  const char* update = std::getenv("PXDRV_UPDATE_PICTURES");
  const bool updating = update != nullptr && *update == '1';
  PictureComparison comparison;
  if (!PxPaintWindowToPng(window, updating ? stored.c_str() : painted.c_str())) return comparison;
  Picture expected, actual;
  comparison.read = ReadPng(stored, expected) && ReadPng(updating ? stored : painted, actual);
  std::filesystem::remove(painted);
  // Check read first: if the stored picture cannot be opened, both sides stay 0 x 0 and look
  // equal. Only the common length is compared below, so sameSize matters too.
  comparison.sameSize = actual.width == expected.width && actual.height == expected.height;
  for (size_t i = 0; i < std::min(actual.rgb.size(), expected.rgb.size()); ++i) {
    comparison.differing += actual.rgb[i] != expected.rgb[i];
  }
  return comparison;
}
