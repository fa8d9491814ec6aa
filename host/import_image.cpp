#include "host/import_image.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The most pixels a side of an image the host takes.
constexpr std::int64_t MOST_SIDE = 65535;

// The most bytes deflate makes of one byte of its stream (258-byte matches
// of one or two bits each).
constexpr std::int64_t MOST_INFLATE_RATIO = 1032;

// Throws ImportError for an image the host does not take, before its pixels are allocated.
void CheckSize(std::int64_t width, std::int64_t height, std::int64_t bytesPerPixel) {
  if (width > MOST_SIDE || height > MOST_SIDE) {
    throw ImportError("image of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels: over the limit of " + std::to_string(MOST_SIDE) + " pixels a side");
  }
  CheckImageSize(width, height, bytesPerPixel);
}

std::uint32_t BigEndian32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The samples a pixel of each PNG colour type (1 and 5 are none).
constexpr int PNG_TYPE_CHANNELS[7] = {1, 0, 3, 1, 2, 0, 4};

// Throws ImportError when the file's image data, inflated as far as deflate
// can, is still short of the pixels the header claims: such a file could
// only fail after its image had been allocated.
void CheckPngData(std::span<const std::uint8_t> bytes, std::int64_t width, std::int64_t height) {
  // libpng has read the signature and the header chunk, IHDR, which comes first.
  const int depth = bytes[24];
  const int type = bytes[25];
  const int channels = type < 7 ? PNG_TYPE_CHANNELS[type] : 0;
  std::int64_t compressed = 0;
  for (std::size_t at = 8; bytes.size() - at >= 8;) {
    const std::size_t length = std::min<std::size_t>(BigEndian32(&bytes[at]), bytes.size() - at - 8);
    if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) compressed += static_cast<std::int64_t>(length);
    at += 8 + length + std::min<std::size_t>(4, bytes.size() - at - 8 - length);
  }
  // Every pixel's bits are in the inflated data, whatever the interlacing.
  const std::int64_t pixelBytes = width * height * depth * channels / 8;
  if (pixelBytes > MOST_INFLATE_RATIO * (compressed + 1)) {
    throw ImportError("PNG: image of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels: more than its " + std::to_string(compressed) + " bytes of image data can hold");
  }
}

Image DecodePng(std::span<const std::uint8_t> bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    throw ImportError(std::string("PNG: ") + png.message);
  }
  const bool color = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = color ? (alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR) : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
  const int channels = PNG_IMAGE_SAMPLE_CHANNELS(png.format);
  try {
    // The decoded rows take `channels` bytes a pixel, the image no more.
    CheckSize(png.width, png.height, channels);
    CheckPngData(bytes, png.width, png.height);
  } catch (...) {
    png_image_free(&png);
    throw;
  }
  std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&png);
    throw ImportError(std::string("PNG: ") + png.message);
  }
  const int width = static_cast<int>(png.width);
  const int height = static_cast<int>(png.height);
  Image image = Image::Make(color ? Image::Format::BGR24 : Image::Format::GREY8, width, height);
  if (alpha) image.opaque.resize(static_cast<size_t>(width) * height);
  const int colorBytes = color ? 3 : 1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = buffer.data() + static_cast<size_t>(y) * width * channels;
    std::uint8_t* to = image.pixels.data() + static_cast<size_t>(y) * image.stride;
    for (int x = 0; x < width; ++x) {
      std::copy_n(from + x * channels, colorBytes, to + x * colorBytes);
      if (alpha) image.opaque[static_cast<size_t>(y) * width + x] = from[x * channels + colorBytes] >= 128 ? 1 : 0;
    }
  }
  return image;
}

// Reads the header numbers and samples of a PNM file.
class PnmReader {
 public:
  explicit PnmReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The next decimal number, after white space and comments.
  std::int64_t Number(const char* what) {
    SkipSpace();
    std::int64_t value = 0;
    size_t digits = 0;
    while (at_ < bytes_.size() && std::isdigit(bytes_[at_])) {
      value = value * 10 + (bytes_[at_++] - '0');
      if (++digits > 9) throw ImportError(std::string("PNM: ") + what + " is too large");
    }
    if (digits == 0) throw ImportError(std::string("PNM: expected ") + what);
    return value;
  }
  // One ASCII bit of P1, which may stand without spaces.
  int Bit() {
    SkipSpace();
    if (at_ >= bytes_.size() || (bytes_[at_] != '0' && bytes_[at_] != '1')) throw ImportError("PNM: expected a pixel");
    return bytes_[at_++] - '0';
  }
  // The one white space byte that ends the header of a raw file.
  void EndHeader() {
    if (at_ >= bytes_.size() || !std::isspace(bytes_[at_])) throw ImportError("PNM: malformed header");
    ++at_;
  }
  // Throws ImportError unless `count` more bytes are there.
  void Need(std::uint64_t count) const {
    if (bytes_.size() - at_ < count) throw ImportError("PNM: the pixels are cut short");
  }
  std::span<const std::uint8_t> Raw(size_t count) {
    Need(count);
    auto raw = bytes_.subspan(at_, count);
    at_ += count;
    return raw;
  }

 private:
  void SkipSpace() {
    while (at_ < bytes_.size()) {
      if (std::isspace(bytes_[at_])) {
        ++at_;
      } else if (bytes_[at_] == '#') {
        while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }
  std::span<const std::uint8_t> bytes_;
  // Past the two bytes of the signature; the caller must have made sure that they are there, as
  // SniffInput does.
  size_t at_ = 2;
};

Image DecodePnm(std::span<const std::uint8_t> bytes) {
  const char kind = static_cast<char>(bytes[1]);
  PnmReader reader(bytes);
  const bool bitmap = kind == '1' || kind == '4';
  const bool raw = kind >= '4';
  const bool color = kind == '3' || kind == '6';
  const int samples = color ? 3 : 1;
  const std::int64_t width = reader.Number("a width");
  const std::int64_t height = reader.Number("a height");
  CheckSize(width, height, samples);
  const std::int64_t maximum = bitmap ? 1 : reader.Number("a maximum value");
  if (maximum < 1 || maximum > 65535) throw ImportError("PNM: the maximum value must be 1 to 65535");
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const int sampleBytes = maximum > 255 ? 2 : 1;
  const size_t rowBytes = bitmap ? static_cast<size_t>((w + 7) / 8) : static_cast<size_t>(w) * samples * sampleBytes;
  if (raw) reader.EndHeader();
  // The pixels must be there before their image is made: a raw row is
  // `rowBytes`, a plain sample at least one digit.
  reader.Need(raw ? rowBytes * h : static_cast<std::uint64_t>(w) * h * samples);
  Image image = Image::Make(bitmap ? Image::Format::MONO1 : color ? Image::Format::BGR24 : Image::Format::GREY8, w, h);
  if (bitmap) {
    for (int y = 0; y < h; ++y) {
      std::uint8_t* to = image.pixels.data() + static_cast<size_t>(y) * image.stride;
      if (raw) {
        auto row = reader.Raw(rowBytes);
        std::copy(row.begin(), row.end(), to);
        continue;
      }
      for (int x = 0; x < w; ++x) {
        if (reader.Bit()) to[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      }
    }
    return image;
  }
  auto scale = [&](std::int64_t v) {
    if (v > maximum) throw ImportError("PNM: a sample exceeds the maximum value");
    return static_cast<std::uint8_t>((v * 255 + maximum / 2) / maximum);
  };
  for (int y = 0; y < h; ++y) {
    std::uint8_t* to = image.pixels.data() + static_cast<size_t>(y) * image.stride;
    std::span<const std::uint8_t> row;
    if (raw) row = reader.Raw(rowBytes);
    for (int x = 0; x < w; ++x) {
      std::uint8_t rgb[3];
      for (int s = 0; s < samples; ++s) {
        std::int64_t v;
        if (raw) {
          const size_t at = (static_cast<size_t>(x) * samples + s) * sampleBytes;
          v = sampleBytes == 2 ? (row[at] << 8 | row[at + 1]) : row[at];
        } else {
          v = reader.Number("a sample");
        }
        rgb[s] = scale(v);
      }
      if (color) {
        to[3 * x] = rgb[2];
        to[3 * x + 1] = rgb[1];
        to[3 * x + 2] = rgb[0];
      } else {
        to[x] = rgb[0];
      }
    }
  }
  return image;
}

}  // namespace

Image DecodeImage(std::span<const std::uint8_t> bytes) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 16));
  switch (SniffInput(head)) {
    case InputKind::PNG: return DecodePng(bytes);
    case InputKind::PNM: return DecodePnm(bytes);
    default: throw ImportError("not a PNG or PNM image");
  }
}

Page ImagePage(std::shared_ptr<const Image> image, const PageGeometry& geometry) {
  // Square pixels on the device: the fit is computed in inches.
  const double areaWidth = double(geometry.printableWidth) / geometry.dpiX;
  const double areaHeight = double(geometry.printableHeight) / geometry.dpiY;
  // The tighter side decides. An image of 1600 x 1100 on 8 x 11 inches at 600 dpi gets min(0.005,
  // 0.01) = 0.005 inches a pixel, so it covers 4800 x 3300 device pixels and starts 1650 down.
  const double scale = std::min(areaWidth / image->width, areaHeight / image->height);  // inches a pixel
  const double width = image->width * scale * geometry.dpiX;
  const double height = image->height * scale * geometry.dpiY;
  // `image` is empty after this move, so its size has to be read above.
  ImageItem item{std::move(image), {}};
  item.placement = {width, 0, 0, height, (geometry.printableWidth - width) / 2, (geometry.printableHeight - height) / 2};
  Page page;
  // -1 means that no clip applies.
  page.items.push_back({std::move(item), -1});
  return page;
}

Document ImportImageFile(const std::filesystem::path& file, const PageGeometry& geometry,
                         const PageSelection& selection) {
  // No image within the budget needs a larger file (a raw PNM of 16-bit
  // colour takes 6 bytes a pixel), and the file is read whole.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error && size > std::uintmax_t{2} * IMAGE_MOST_BYTES) {
    throw ImportError(file.string() + ": too large");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError(file.string() + ": cannot be read");
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Document document;
  document.title = file.filename().string();
  if (!selection.Includes(1)) return document;
  try {
    document.pages.push_back(ImagePage(std::make_shared<const Image>(DecodeImage(bytes)), geometry));
  } catch (const ImportError& e) {
    throw ImportError(file.string() + ": " + e.what());
  }
  return document;
}
