// Watermark pictures from BMP files: sound pictures decoded, run-length
// pictures expanded pixel for pixel, and every damaged or hostile file
// refused without reading past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/watermark_picture.h"

namespace {

// Builds small BMP files in memory, hands them to DecodeWatermarkPicture and checks what comes
// back. A test fills a Header, Bmp lays it out as bytes with a grey colour table and the given
// pixels, and Row reads a decoded line back. The defaults describe a sound 4 × 2 picture of 8 bits
// per pixel, so a case changes just the fields it is about. Nothing makes header, table and pixels
// agree, which is how the damaged files are made.
struct Header {
  std::int32_t width = 4;
  std::int32_t height = 2;
  std::uint16_t planes = 1;
  std::uint16_t bits = 8;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t ppm = 0;
  std::uint32_t used = 0;
  std::uint32_t headerSize = 40;
};

// BMP numbers are little-endian, so the low byte goes first: 40 becomes 28 00 00 00 in hex.
void Put32(std::vector<BYTE>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A BMP file: the file header, the info header, `table` colours of grey and
// then `pixels` as they stand.
std::vector<BYTE> Bmp(const Header& h, std::size_t table, const std::vector<BYTE>& pixels) {
  std::vector<BYTE> out = {'B', 'M'};
  // File size and pixel offset stay zero, so the sound pictures below also show that decoding does
  // not depend on them.
  out.resize(14, 0);
  Put32(out, h.headerSize);
  Put32(out, static_cast<std::uint32_t>(h.width));
  Put32(out, static_cast<std::uint32_t>(h.height));
  // Planes and bits are 16-bit fields written as a low byte and a zero, so a test value must stay
  // below 256.
  out.push_back(static_cast<BYTE>(h.planes));
  out.push_back(0);
  out.push_back(static_cast<BYTE>(h.bits));
  out.push_back(0);
  Put32(out, h.compression);
  Put32(out, h.imageSize);
  Put32(out, static_cast<std::uint32_t>(h.ppm));
  Put32(out, static_cast<std::uint32_t>(h.ppm));
  Put32(out, h.used);
  Put32(out, 0);
  // Changes nothing for the usual 40 bytes; a larger headerSize is padded with zeros so that the
  // table still follows the header.
  out.resize(14 + h.headerSize, 0);
  for (std::size_t i = 0; i < table; ++i) {
    const auto grey = static_cast<BYTE>(i);
    out.insert(out.end(), {grey, grey, grey, 0});
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::vector<BYTE> Row(const WatermarkPicture& p, LONG y) {
  // Rows are padded to 4 bytes: 4 pixels of 24 bits are 96 bits, (96 + 31) / 32 * 4 = 12 bytes.
  // The padding is part of the returned row, and y counts rows in stored order without a range
  // check.
  const std::size_t stride = (static_cast<std::size_t>(p.Width()) * p.Header().biBitCount + 31) / 32 * 4;
  const BYTE* row = p.Bits() + stride * static_cast<std::size_t>(y);
  return std::vector<BYTE>(row, row + stride);
}

TEST(WatermarkPicture, SoundPicturesAreTakenWithTheirResolution) {
  Header h;
  // 11811 pixels per metre × 0.0254 is 299.9997, so the result must be rounded; cutting it would
  // give 299.
  h.ppm = 11811;  // 300 dpi
  // The file is a temporary that is gone after this statement, yet the picture is read below, so
  // it must hold its own pixels.
  const auto picture = DecodeWatermarkPicture(Bmp(h, 256, std::vector<BYTE>(8, 7)).data(), 14 + 40 + 1024 + 8);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 4);
  EXPECT_EQ(picture->Height(), 2);
  EXPECT_EQ(picture->DpiX(), 300);
  EXPECT_EQ(Row(*picture, 1), (std::vector<BYTE>{7, 7, 7, 7}));

  Header top = h;
  // A negative height marks rows stored from the top down; the picture reports it as 2. Two rows
  // of 12 bytes make the 24 pixel bytes.
  top.height = -2;
  top.bits = 24;
  top.ppm = 0;
  const std::vector<BYTE> file = Bmp(top, 0, std::vector<BYTE>(24, 9));
  const auto topDown = DecodeWatermarkPicture(file.data(), file.size());
  ASSERT_TRUE(topDown);
  EXPECT_EQ(topDown->Height(), 2);
  EXPECT_EQ(topDown->DpiY(), 72) << "no resolution given";
}

TEST(WatermarkPicture, RunsAreExpandedAndKeptInsideThePicture) {
  Header h;
  h.compression = 1;
  h.used = 4;
  // Row 0: 3 × 5 then one absolute run (3 pixels) cut by the row's end; row 1:
  // a move past the right edge, a run that overflows, end of picture.
  const std::vector<BYTE> runs = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 9, 0, 200, 4, 0, 1};
  // Run data has no size that follows from width and height, so the header has to give it, here 18
  // bytes.
  h.imageSize = static_cast<std::uint32_t>(runs.size());
  const std::vector<BYTE> file = Bmp(h, 4, runs);
  const auto picture = DecodeWatermarkPicture(file.data(), file.size());
  ASSERT_TRUE(picture);
  // The pixels are held expanded, so the header must no longer call them run-length data.
  EXPECT_EQ(picture->Header().biCompression, 0u);
  EXPECT_EQ(Row(*picture, 0), (std::vector<BYTE>{5, 5, 5, 1}));
  EXPECT_EQ(Row(*picture, 1), (std::vector<BYTE>{0, 0, 0, 0}));

  Header four;
  four.bits = 4;
  four.compression = 2;
  // The run of 3 alternates the nibbles 1, 2, 1. The absolute run offers A, B, C, D, but only
  // column 3 is left, so A is kept: 0x12, 0x1A, then two bytes of padding.
  const std::vector<BYTE> nibbles = {3, 0x12, 0, 4, 0xAB, 0xCD, 0, 1};
  four.imageSize = static_cast<std::uint32_t>(nibbles.size());
  const std::vector<BYTE> fourFile = Bmp(four, 16, nibbles);
  const auto fourBits = DecodeWatermarkPicture(fourFile.data(), fourFile.size());
  ASSERT_TRUE(fourBits);
  EXPECT_EQ(Row(*fourBits, 0), (std::vector<BYTE>{0x12, 0x1A, 0, 0}));
}

TEST(WatermarkPicture, DamagedAndHostileFilesAreRefused) {
  // Builds the file, drops `cut` bytes from its end and expects no picture; `why` names the case
  // when one is accepted.
  const auto refused = [](const char* why, const Header& h, std::size_t table, const std::vector<BYTE>& pixels,
                          std::size_t cut = 0) {
    std::vector<BYTE> file = Bmp(h, table, pixels);
    file.resize(file.size() - cut);
    EXPECT_FALSE(DecodeWatermarkPicture(file.data(), file.size())) << why;
  };
  const std::vector<BYTE> eight(8, 1);
  Header h;
  refused("the pixels are one byte short", h, 256, eight, 1);
  refused("the colour table is cut", h, 256, {}, 8 + 100);
  Header wide = h;
  // In 32-bit arithmetic width * 8 + 31 would wrap to 23 and give a row size of 0.
  wide.width = 0x7FFFFFFF;
  refused("the row size overflows", wide, 256, eight);
  Header huge = h;
  // 16000 × 16000 × 4 is 1,024,000,000 bytes, which still fits in 32 bits, so this is not another
  // overflow case.
  huge.width = 16000;
  huge.height = 16000;
  huge.bits = 32;
  refused("too many pixels", huge, 0, eight);
  Header flat = h;
  flat.height = 0;
  refused("no rows", flat, 256, eight);
  Header colours = h;
  colours.used = 0xFFFFFFFF;
  refused("more colours than the bits can name", colours, 256, eight);
  Header odd = h;
  odd.bits = 16;
  refused("a pixel size that is not offered", odd, 0, eight);
  Header fields = h;
  fields.compression = 3;
  refused("bit fields", fields, 256, eight);
  Header runs = h;
  runs.compression = 1;
  runs.imageSize = 0x7FFFFFF0;
  refused("the declared run data is longer than the file", runs, 256, eight);
  Header runsTopDown = runs;
  runsTopDown.imageSize = 8;
  runsTopDown.height = -2;
  refused("runs from the top down", runsTopDown, 256, eight);
  Header runsWrongBits = runsTopDown;
  // Height and run size are sound again here, which leaves the pixel size as the mismatch.
  runsWrongBits.height = 2;
  runsWrongBits.bits = 4;
  refused("8-bit runs in a 4-bit picture", runsWrongBits, 16, eight);
  Header header = h;
  // Bmp pads the file to 5014 bytes and the cut leaves 1014: the 40 known header bytes are there,
  // but the declared 5000 are not.
  header.headerSize = 5000;
  refused("the info header is longer than the file", header, 0, {}, 4000);
  Header planes = h;
  planes.planes = 3;
  refused("planes", planes, 256, eight);

  std::vector<BYTE> notBmp = Bmp(h, 256, eight);
  notBmp[0] = 'P';
  EXPECT_FALSE(DecodeWatermarkPicture(notBmp.data(), notBmp.size()));
  // The buffer behind the pointer is whole, so the refusal must come from the size alone; 53 is
  // one byte short of both headers.
  for (std::size_t size : {0, 2, 14, 53}) EXPECT_FALSE(DecodeWatermarkPicture(Bmp(h, 256, eight).data(), size)) << size;
  EXPECT_FALSE(LoadWatermarkPicture(u"C:\\no\\such\\picture.bmp"));
}

}  // namespace
