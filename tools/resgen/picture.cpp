// Pictures: packed DIBs from PNG files or from pixel drawings in the source,
// and cursors.
#include <png.h>

#include <algorithm>
#include <map>

#include "sections.h"

namespace resgen {
namespace {

// The header both writers share. A positive height marks the rows as bottom-up, so both emit their
// last row first. The height is written as passed, and a cursor passes twice its own to count both
// masks.
void InfoHeader(Bytes& bytes, unsigned width, long height, unsigned bitCount, std::uint32_t imageSize,
                unsigned colours) {
  bytes.Dword(40);
  bytes.Dword(width);
  bytes.Dword(static_cast<std::uint32_t>(height));
  bytes.Word(1);
  bytes.Word(bitCount);
  bytes.Dword(0);  // BI_RGB
  bytes.Dword(imageSize);
  bytes.Dword(0);
  bytes.Dword(0);
  bytes.Dword(colours);
  bytes.Dword(0);
}

// DIB rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3
// units, so 12 bytes.
std::uint32_t RowBytes(unsigned width, unsigned bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Rows of a drawing: "row = TEXT" lines of equal length, one character a
// pixel.
class Drawing {
 public:
  void Row(const std::string& value, const Where& where) {
    // Unescaped before the checks, so the limits count pixels and not source characters.
    const std::string row = Unescape(value, where);
    if (row.empty() || row.size() > 1024) where.Fail("a row is 1 to 1024 pixels");
    // The first row sets the width. Finish indexes every row up to that width, so a shorter one
    // would be read past its end.
    if (!rows_.empty() && row.size() != rows_.front().size()) where.Fail("rows of different lengths");
    if (rows_.size() == 1024) where.Fail("more than 1024 rows");
    rows_.push_back(row);
  }
  // Has to pass before width() is used, since that reads the first row.
  void Check(const Where& where) const {
    if (rows_.empty()) where.Fail("a picture without rows");
  }
  unsigned width() const { return static_cast<unsigned>(rows_.front().size()); }
  unsigned height() const { return static_cast<unsigned>(rows_.size()); }
  const std::vector<std::string>& rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

// palette = C RRGGBB, C RRGGBB ...; row = ... (a row's colours given before it)
class Bitmap : public Section {
 public:
  Bitmap(unsigned id, std::u16string name) : id_(id), name_(std::move(name)) {}

  void Statement(const std::string& key, const std::string& value, const Where& where) override {
    if (key == "row") {
      drawing_.Row(value, where);
      // Only the row just added is checked, which also guarantees that at() in Finish finds every
      // character.
      for (char c : drawing_.rows().back()) {
        if (colours_.count(c) == 0) where.Fail(std::string("a pixel not in the palette: ") + c);
      }
    } else if (key == "palette") {
      for (const std::string& entry : Fields(value, ',', where)) {
        if (entry.size() != 8 || entry[1] != ' ') where.Fail("a palette entry is C RRGGBB");
        // A repeated character replaces its colour. Colours are looked up in Finish, so this also
        // recolours rows already read.
        colours_[entry[0]] = static_cast<std::uint32_t>(Integer("0x" + entry.substr(2), where, 0, 0xFFFFFF));
      }
    } else {
      where.Fail("a drawn bitmap takes palette and row, not " + key);
    }
  }

  void Finish(const Where& where, Output& out) override {
    drawing_.Check(where);
    std::vector<std::uint32_t> pixels;
    for (const std::string& row : drawing_.rows()) {
      for (char c : row) pixels.push_back(colours_.at(c));
    }
    out.resources.push_back({RT_BITMAP, id_, name_, PackedDib(drawing_.width(), drawing_.height(), pixels)});
  }

 private:
  unsigned id_;
  std::u16string name_;
  std::map<char, std::uint32_t> colours_;
  Drawing drawing_;
};

// hotspot = X Y; row = ... with "." transparent, "#" black, "o" white and
// "x" inverted.
class Cursor : public Section {
 public:
  explicit Cursor(unsigned id) : id_(id) {}

  void Statement(const std::string& key, const std::string& value, const Where& where) override {
    if (key == "row") {
      drawing_.Row(value, where);
      for (char c : drawing_.rows().back()) {
        if (c != '.' && c != '#' && c != 'o' && c != 'x') where.Fail("a cursor pixel is . # o or x");
      }
    } else if (key == "hotspot") {
      const auto words = Fields(value, ' ', where);
      if (words.size() != 2) where.Fail("a hotspot is X Y");
      // Only a coarse range here, because the rows may still follow; Finish compares the hotspot
      // with the real size.
      hotX_ = static_cast<unsigned>(Integer(words[0], where, 0, 1023));
      hotY_ = static_cast<unsigned>(Integer(words[1], where, 0, 1023));
    } else {
      where.Fail("a cursor takes hotspot and row, not " + key);
    }
  }

  // One drawing becomes two resources under the same id: the image, led by its hotspot, and a
  // group directory with a single entry that refers to it.
  void Finish(const Where& where, Output& out) override {
    drawing_.Check(where);
    const unsigned width = drawing_.width();
    const unsigned height = drawing_.height();
    if (width > 256 || height > 256) where.Fail("a cursor is at most 256 by 256");
    if (hotX_ >= width || hotY_ >= height) where.Fail("the hotspot lies outside the cursor");
    const std::uint32_t row = RowBytes(width, 1);
    Bytes image;
    image.Word(hotX_);
    image.Word(hotY_);
    // The two masks are stacked in one DIB, hence the doubled height. At 32 by 32 a row takes 4
    // bytes and the masks 2 * 4 * 32 = 256.
    InfoHeader(image, width, 2L * height, 1, 2 * row * height, 2);
    image.Dword(0x000000);
    image.Dword(0xFFFFFF);
    // The colour (XOR) mask, then the AND mask, each bottom-up.
    for (int mask = 0; mask < 2; ++mask) {
      for (unsigned y = height; y-- > 0;) {
        std::vector<std::uint8_t> bits(row, 0);
        for (unsigned x = 0; x < width; ++x) {
          const char c = drawing_.rows()[y][x];
          // XOR and AND bits by character: "#" is 0 0, "o" is 1 0, "." is 0 1 and keeps the
          // screen, "x" is 1 1 and inverts it.
          const bool set = mask == 0 ? (c == 'o' || c == 'x') : (c == '.' || c == 'x');
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          if (set) bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        image.Append(bits);
      }
    }
    Bytes directory;
    directory.Word(0);  // reserved
    directory.Word(2);  // cursors
    directory.Word(1);
    directory.Word(width);
    directory.Word(2 * height);
    directory.Word(1);  // planes
    directory.Word(1);  // bits a pixel
    // Counts the hotspot words too, and must be read before the image data is moved out below.
    directory.Dword(static_cast<std::uint32_t>(image.size()));
    directory.Word(id_);
    out.resources.push_back({RT_CURSOR, id_, {}, std::move(image.data())});
    out.resources.push_back({RT_GROUP_CURSOR, id_, {}, std::move(directory.data())});
  }

 private:
  unsigned id_;
  unsigned hotX_ = 0;
  unsigned hotY_ = 0;
  Drawing drawing_;
};

}  // namespace

// Expects width * height pixels as 0xRRGGBB, top row first. Up to 256 distinct colours give 8-bit
// indexes with a palette, more give 24-bit pixels without one.
std::vector<std::uint8_t> PackedDib(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint32_t> colours(pixels);
  // Sorting lets unique drop all duplicates and lower_bound find a pixel's index later; pixels
  // itself keeps its order.
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  const bool indexed = colours.size() <= 256;
  const unsigned bitCount = indexed ? 8 : 24;
  const std::uint32_t row = RowBytes(width, bitCount);
  Bytes bytes;
  InfoHeader(bytes, width, height, bitCount, row * height, indexed ? static_cast<unsigned>(colours.size()) : 0);
  if (indexed) {
    for (std::uint32_t colour : colours) bytes.Dword(colour);  // blue, green, red, 0
  }
  for (unsigned y = height; y-- > 0;) {
    // Padding is measured from the row's own start: 3 pixels of 24 bits fill 9 bytes, then 3 zeros
    // bring the row to 12.
    const std::size_t start = bytes.size();
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
      if (indexed) {
        // The position in the sorted palette is the index: with 0x000000, 0xFF00FF and 0xFFFFFF,
        // magenta becomes 1. Every pixel is in the palette, so the search always hits.
        bytes.Byte(static_cast<unsigned>(std::lower_bound(colours.begin(), colours.end(), pixel) - colours.begin()));
      } else {
        bytes.Byte(pixel & 0xFF);
        bytes.Byte((pixel >> 8) & 0xFF);
        bytes.Byte((pixel >> 16) & 0xFF);
      }
    }
    while (bytes.size() - start < row) bytes.Byte(0);
  }
  return std::move(bytes.data());
}

std::vector<std::uint8_t> PngDib(const std::filesystem::path& file, const Where& where) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    where.Fail(file.string() + ": not a readable PNG file (" + image.message + ")");
  }
  // Checked before the buffer is allocated, which caps it at 4096 * 4096 * 4 bytes, or 64 MiB.
  if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
    png_image_free(&image);
    where.Fail(file.string() + ": a picture is 1 to 4096 pixels a side");
  }
  // Makes libpng convert whatever the file holds to four bytes a pixel. PNG_IMAGE_SIZE depends on
  // it, so it is set first.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    where.Fail(file.string() + ": " + message);
  }
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const std::uint32_t colour = (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
    // The DIB carries no alpha, so transparency becomes magenta: alpha 127 turns into 0xFF00FF,
    // while 128 keeps its colour at full strength.
    pixels.push_back(rgba[i + 3] < 128 ? 0xFF00FF : colour);
  }
  return PackedDib(image.width, image.height, pixels);
}

// Bitmap and Cursor are local to this source, so callers get them through these two functions and
// use them as a Section.
std::unique_ptr<Section> BitmapSection(unsigned id, const std::u16string& name) {
  return std::make_unique<Bitmap>(id, name);
}
std::unique_ptr<Section> CursorSection(unsigned id) { return std::make_unique<Cursor>(id); }

}  // namespace resgen
