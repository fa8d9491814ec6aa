// Watermark pictures: BMP files read with every size checked, run-length
// compressed pictures expanded, into a DIB that the drawing functions take.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pxwin/gdi.h"

// The largest picture taken: each side, and the bytes of its pixels.
constexpr LONG WATERMARK_PICTURE_SIDE_MAX = 16384;
constexpr std::size_t WATERMARK_PICTURE_BYTES_MAX = 64u << 20;

struct WatermarkPicture {
  // A packed DIB: the 40-byte header (BI_RGB, bottom-up or top-down as the
  // file had it), the colour table, then the rows padded to 4 bytes.
  std::vector<BYTE> dib;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(dib.data()); }
  const BITMAPINFOHEADER& Header() const { return Info()->bmiHeader; }
  const BYTE* Bits() const { return dib.data() + bitsOffset; }
  std::size_t bitsOffset = 0;
  LONG Width() const { return Header().biWidth; }
  LONG Height() const { return Header().biHeight < 0 ? -Header().biHeight : Header().biHeight; }
  // Dots per inch the picture was made for; 72 when it says none.
  LONG DpiX() const;
  LONG DpiY() const;
};

// The picture of the BMP file's bytes; none for anything that is not a
// sound BMP of 1, 4, 8, 24 or 32 bits (run-length compressed at 4 or 8)
// within the limits above.
std::optional<WatermarkPicture> DecodeWatermarkPicture(const BYTE* data, std::size_t size);
// The picture of a BMP file; none when it cannot be read or decoded.
std::optional<WatermarkPicture> LoadWatermarkPicture(const std::u16string& file);
