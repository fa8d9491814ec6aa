/*
 * Turns the bytes of a BMP file into one buffer that holds a 40-byte header, the colour table and
 * uncompressed rows. Loading reads the whole file into memory and passes it to the decoder, which
 * compares the sizes in the headers with the bytes present before it allocates or copies. Plain
 * rows are copied as they stand, run-length rows are expanded into zeroed memory, and the header
 * is rewritten to match the result. A header that fails a check gives no picture.
 */
#include "services/watermark_picture.h"

#include <cstring>

#include "pxwin/kernel.h"

namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr DWORD INFO_HEADER_SIZE = 40;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr LONG DEFAULT_DPI = 72;

// Built byte by byte, lowest first, so `p` needs no alignment; the info header starts 14 bytes
// into the data.
DWORD Read32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
WORD Read16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// An inch is 0.0254 metres, and the added 5000 rounds to nearest: 2835 gives (720090 + 5000) /
// 10000 = 72. The wide type keeps the product from overflowing, and the result stays within 1 to
// 10000.
LONG Dpi(LONG pixelsPerMetre) {
  if (pixelsPerMetre <= 0) return DEFAULT_DPI;
  const long long dpi = (static_cast<long long>(pixelsPerMetre) * 254 + 5000) / 10000;
  return dpi < 1 ? 1 : dpi > 10000 ? 10000 : static_cast<LONG>(dpi);
}

// Expands run-length data into `rows` (bottom-up, `stride` bytes a row,
// already zero). Every step consumes input, and pixels that fall outside
// the picture are dropped, so neither time nor memory outgrows the file.
void ExpandRuns(const BYTE* in, std::size_t size, bool fourBits, LONG width, LONG height, std::size_t stride,
                BYTE* rows) {
  LONG x = 0;
  LONG y = 0;
  // Steps right even when the pixel is dropped, so a run past the row's end does not wrap into the
  // next row.
  const auto put = [&](BYTE value) {
    if (x < width && y < height) {
      BYTE* row = rows + static_cast<std::size_t>(y) * stride;
      if (fourBits) {
        // The left pixel of a pair is the high half of the byte, and the other half is kept: x = 5
        // writes the low half of row[2].
        BYTE& cell = row[x / 2];
        cell = (x % 2 == 0) ? static_cast<BYTE>((cell & 0x0F) | (value << 4)) : static_cast<BYTE>((cell & 0xF0) | (value & 0x0F));
      } else {
        row[x] = value;
      }
    }
    ++x;
  };
  std::size_t i = 0;
  while (i + 1 < size && y < height) {
    const BYTE count = in[i];
    const BYTE value = in[i + 1];
    i += 2;
    if (count != 0) {
      // A 4-bit run takes its two colours in turn: count 5 with 0x12 gives 1, 2, 1, 2, 1.
      for (BYTE n = 0; n < count; ++n) put(fourBits ? static_cast<BYTE>(n % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      return;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= size) return;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {  // `value` pixels as they stand, padded to a whole word
      const std::size_t bytes = fourBits ? (value + 1u) / 2 : value;
      if (i + bytes > size) return;
      for (BYTE n = 0; n < value; ++n) {
        put(fourBits ? static_cast<BYTE>(n % 2 == 0 ? in[i + n / 2] >> 4 : in[i + n / 2] & 0x0F) : in[i + n]);
      }
      // Five 4-bit pixels take 3 bytes, so `i` moves on by 4.
      i += bytes + (bytes % 2);
    }
  }
}

}  // namespace

LONG WatermarkPicture::DpiX() const { return Dpi(Header().biXPelsPerMeter); }
LONG WatermarkPicture::DpiY() const { return Dpi(Header().biYPelsPerMeter); }

std::optional<WatermarkPicture> DecodeWatermarkPicture(const BYTE* data, std::size_t size) {
  if (data == nullptr || size < FILE_HEADER_SIZE + INFO_HEADER_SIZE || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const BYTE* info = data + FILE_HEADER_SIZE;
  const std::size_t rest = size - FILE_HEADER_SIZE;
  const DWORD headerSize = Read32(info);
  if (headerSize < INFO_HEADER_SIZE || headerSize > rest) return std::nullopt;
  const auto width = static_cast<LONG>(Read32(info + 4));
  const auto rawHeight = static_cast<LONG>(Read32(info + 8));
  const WORD planes = Read16(info + 12);
  const WORD bits = Read16(info + 14);
  const DWORD compression = Read32(info + 16);
  const DWORD imageSize = Read32(info + 20);
  const DWORD used = Read32(info + 32);
  // Bounding the sides first keeps the negation of the height and the size products below from
  // overflowing: at most 65536 bytes a row and 16384 rows.
  if (planes != 1 || width <= 0 || width > WATERMARK_PICTURE_SIDE_MAX || rawHeight == 0 ||
      rawHeight < -WATERMARK_PICTURE_SIDE_MAX || rawHeight > WATERMARK_PICTURE_SIDE_MAX) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const bool runs = compression == BI_RLE8 || compression == BI_RLE4;
  if (compression != BI_RGB && !runs) return std::nullopt;
  // Run-length pictures are 8 or 4 bits as their method says, and bottom-up.
  if (runs && (bits != (compression == BI_RLE8 ? 8 : 4) || rawHeight < 0)) return std::nullopt;
  const LONG height = rawHeight < 0 ? -rawHeight : rawHeight;

  const std::size_t tableLimit = bits <= 8 ? std::size_t{1} << bits : 0;
  const std::size_t colours = used != 0 ? used : tableLimit;
  if (colours > (bits <= 8 ? tableLimit : 256)) return std::nullopt;
  const std::size_t tableBytes = colours * sizeof(RGBQUAD);
  // Ten pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives 32 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const std::size_t pixelBytes = stride * static_cast<std::size_t>(height);
  if (pixelBytes > WATERMARK_PICTURE_BYTES_MAX) return std::nullopt;
  // Expanded size says nothing about compressed size, so run-length pictures must state theirs in
  // the header.
  const std::size_t stored = runs ? imageSize : pixelBytes;
  if (headerSize + tableBytes > rest || stored > rest - headerSize - tableBytes || (runs && stored == 0)) {
    return std::nullopt;
  }

  WatermarkPicture picture;
  picture.bitsOffset = INFO_HEADER_SIZE + tableBytes;
  // Pixels that run-length data skips or never reaches keep this zero.
  picture.dib.assign(picture.bitsOffset + pixelBytes, 0);
  BITMAPINFOHEADER header{};
  std::memcpy(&header, info, INFO_HEADER_SIZE);
  header.biSize = INFO_HEADER_SIZE;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixelBytes);
  header.biClrUsed = static_cast<DWORD>(colours);
  std::memcpy(picture.dib.data(), &header, INFO_HEADER_SIZE);
  // Longer headers are stepped over by their own size; only their first 40 bytes were kept.
  const BYTE* table = info + headerSize;
  if (tableBytes != 0) std::memcpy(picture.dib.data() + INFO_HEADER_SIZE, table, tableBytes);
  const BYTE* pixels = table + tableBytes;
  BYTE* out = picture.dib.data() + picture.bitsOffset;
  if (runs) {
    ExpandRuns(pixels, stored, compression == BI_RLE4, width, height, stride, out);
  } else {
    std::memcpy(out, pixels, pixelBytes);
  }
  return picture;
}

std::optional<WatermarkPicture> LoadWatermarkPicture(const std::u16string& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD high = 0;
  const DWORD low = GetFileSize(handle, &high);
  // A sound picture within the limits is smaller than this.
  constexpr std::size_t FILE_MAX = WATERMARK_PICTURE_BYTES_MAX + (1u << 20);
  std::optional<WatermarkPicture> picture;
  if (high == 0 && low != INVALID_FILE_SIZE && low <= FILE_MAX) {
    std::vector<BYTE> bytes(low);
    DWORD read = 0;
    // A short read counts as failure, so the decoder sees whole files only.
    if (ReadFile(handle, bytes.data(), low, &read, nullptr) && read == low) {
      picture = DecodeWatermarkPicture(bytes.data(), bytes.size());
    }
  }
  CloseHandle(handle);
  return picture;
}
