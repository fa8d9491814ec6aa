/*
 * Builds soft font downloads byte by byte, feeds them to a SoftFontStore and checks the exact dots
 * that its characters leave on a sheet. The order is the same throughout: define a font, define
 * characters under its number, then draw at a reference point and compare dots, advance or
 * diagnostics. Bitmap fonts are made up by the helpers, so their expected dots can be worked out
 * by hand. TrueType fonts are cut from an installed font file, and FreeType's own rendering of
 * that file serves as the reference. Downloads that have to be refused are checked for the
 * diagnostic and offset they leave.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "stream/soft_font.h"
#include "stream/stream_draw_truetype_download.h"

namespace {

// Builds a font header with just the fields these tests need and zeros elsewhere. Format 20
// carries its own resolution in four extra bytes, here 600 by 600 dpi; a format 0 font is drawn as
// 300 dpi.
std::vector<std::uint8_t> BitmapHeader(int format) {
  std::vector<std::uint8_t> header(format == 20 ? 68 : 64, 0);
  // The descriptor size is a big-endian pair in bytes 0 and 1. Both sizes fit in one byte, so byte
  // 0 stays zero.
  header[1] = static_cast<std::uint8_t>(header.size());
  header[2] = static_cast<std::uint8_t>(format);
  header[3] = 2;
  header[13] = 1;
  // Distances are in quarter dots: 40 / 4 = 10.
  header[17] = 40;  // pitch 10 dots
  if (format == 20) {
    header[64] = 600 >> 8, header[65] = 600 & 0xFF;
    header[66] = 600 >> 8, header[67] = 600 & 0xFF;
  }
  return header;
}

// A format 4 character: its descriptor, then the rows.
std::vector<std::uint8_t> BitmapCharacter(int characterClass, int left, int top, int width,
                                          int height, int advanceDots,
                                          std::vector<std::uint8_t> rows) {
  // The second byte is 0 for a first block and 1 for a continuation. The 14 counts the descriptor
  // from its own byte on: 4 bytes here and the 10 that follow.
  std::vector<std::uint8_t> data = {4, 0, 14, static_cast<std::uint8_t>(characterClass), 0, 0};
  // Values go out as big-endian 16-bit numbers. Masking keeps negative offsets in two's
  // complement, so -10 becomes 0xFF 0xF6. Only the advance is in quarter dots.
  for (int value : {left, top, width, height, advanceDots * 4}) {
    data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    data.push_back(static_cast<std::uint8_t>(value & 0xFF));
  }
  data.insert(data.end(), rows.begin(), rows.end());
  return data;
}

// Dots come out row by row and left to right within a row. Expected lists have to use the same
// order, since the vectors are compared element by element.
std::vector<std::pair<std::int64_t, std::int64_t>> BlackDots(const Sheet& sheet) {
  std::vector<std::pair<std::int64_t, std::int64_t>> dots;
  for (std::int64_t y = 0; y < sheet.height; ++y)
    for (std::int64_t x = 0; x < sheet.width; ++x)
      if (sheet.Black(x, y)) dots.emplace_back(x, y);
  return dots;
}

TEST(StreamDrawSoftFont, BitmapCharactersDrawAtTheirOffsetsFromTheReferencePoint) {
  SoftFontStore store;
  StreamDiagnostics diagnostics;
  ASSERT_TRUE(store.DefineFont(7, BitmapHeader(20), 0, diagnostics));
  // 10 dots wide, 2 rows: the first row's first and last dots, the second row full.
  ASSERT_TRUE(store.DefineCharacter(
      7, 'A', BitmapCharacter(1, 2, 5, 10, 2, 12, {0x80, 0x40, 0xFF, 0xC0}), 100, diagnostics));
  // Class 2: one row repeated once, runs of 3 white, 4 black.
  ASSERT_TRUE(store.DefineCharacter(7, 'B', BitmapCharacter(2, 0, 0, 8, 2, 9, {1, 3, 4}), 200,
                                    diagnostics));
  EXPECT_TRUE(diagnostics.empty());
  ASSERT_NE(store.Font(7), nullptr);
  EXPECT_EQ(store.Font(7)->format, 20);
  EXPECT_EQ(store.Font(7)->pitch, 10);
  ASSERT_EQ(store.Characters(7).size(), 2u);
  EXPECT_EQ(store.Characters(7)[0].width, 10);

  auto sheet = MakeSheet(40, 40);
  ASSERT_TRUE(sheet);
  // The left offset is added and the top offset subtracted: 10 + 2 = 12 and 20 - 5 = 15 give the
  // first dot.
  auto advance = store.DrawCharacter(*sheet, 7, 'A', {10, 20}, 600, 0);
  ASSERT_TRUE(advance);
  EXPECT_EQ(*advance, 12);
  std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{12, 15}, {21, 15}};
  for (std::int64_t x = 12; x < 22; ++x) expected.emplace_back(x, 16);
  EXPECT_EQ(BlackDots(*sheet), expected);

  auto second = MakeSheet(20, 20);
  EXPECT_EQ(*store.DrawCharacter(*second, 7, 'B', {0, 10}, 600, 0), 9);
  EXPECT_EQ(BlackDots(*second),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{
                {3, 10}, {4, 10}, {5, 10}, {6, 10}, {3, 11}, {4, 11}, {5, 11}, {6, 11}}));
  // A character that was not downloaded and a font that was not defined both give an empty result.
  EXPECT_FALSE(store.DrawCharacter(*second, 7, 'C', {0, 0}, 600, 0));
  EXPECT_FALSE(store.DrawCharacter(*second, 8, 'A', {0, 0}, 600, 0));
}

TEST(StreamDrawSoftFont, ContinuationBlocksCompleteTheCharacter) {
  SoftFontStore store;
  StreamDiagnostics diagnostics;
  ASSERT_TRUE(store.DefineFont(1, BitmapHeader(0), 0, diagnostics));
  // Two rows of 8 dots need 2 bytes and only 1 is sent. The block is still accepted, because a
  // continuation may bring the rest.
  ASSERT_TRUE(store.DefineCharacter(1, 65, BitmapCharacter(1, 0, 0, 8, 2, 8, {0xFF}), 0,
                                    diagnostics));
  ASSERT_TRUE(store.DefineCharacter(1, 65, std::vector<std::uint8_t>{4, 1, 0x81}, 50, diagnostics));
  auto sheet = MakeSheet(8, 4);
  // A 300 dpi font on a 300 dpi sheet: row 0 full, row 1 the two edge dots.
  store.DrawCharacter(*sheet, 1, 65, {0, 0}, 300, 0);
  // Row 0 gives 8 dots and 0x81 gives 2, so 10 in all. At 600 dpi each dot becomes 2x2, hence 40
  // below.
  EXPECT_EQ(sheet->CountBlack(), 10u);
  EXPECT_TRUE(sheet->Black(7, 1));
  // The same font drawn at 600 dpi doubles in both directions.
  auto doubled = MakeSheet(16, 8);
  EXPECT_EQ(*store.DrawCharacter(*doubled, 1, 65, {0, 0}, 600, 0), 16);
  EXPECT_EQ(doubled->CountBlack(), 40u);
  // A continuation for another character is refused.
  EXPECT_FALSE(store.DefineCharacter(1, 66, std::vector<std::uint8_t>{4, 1, 0xFF}, 80, diagnostics));
  // The count covers the whole test, so it also shows that the accepted blocks reported nothing.
  EXPECT_EQ(diagnostics.size(), 1u);
}

TEST(StreamDrawSoftFont, AHugeCompressedCharacterCostsOnlyWhatLandsOnTheSheet) {
  SoftFontStore store;
  StreamDiagnostics diagnostics;
  ASSERT_TRUE(store.DefineFont(1, BitmapHeader(0), 0, diagnostics));
  // 16000 x 16000 dots, all black, in a few kilobytes: each row a white run
  // of 0 and black runs of 250, repeated 255 times; the last block is cut at
  // the character's height.
  std::vector<std::uint8_t> runs;
  // A block stands for 1 + 255 = 256 rows, so 62 blocks reach row 15872 and the last one is used
  // for only 128 of its rows. A run length is one byte, so the 16000 dots of a row take 64 black
  // runs of 250 with empty white runs between them.
  for (int block = 0; block < 63; ++block) {
    runs.push_back(255);
    for (int i = 0; i < 64; ++i) runs.insert(runs.end(), {0, 250});
  }
  ASSERT_TRUE(store.DefineCharacter(1, 65, BitmapCharacter(2, -10, 10, 16000, 16000, 1, runs), 0,
                                    diagnostics));
  auto sheet = MakeSheet(64, 64);
  ASSERT_TRUE(store.DrawCharacter(*sheet, 1, 65, {0, 0}, 300, 0));
  EXPECT_EQ(sheet->CountBlack(), 64u * 64u);
  // The offsets put the top left corner at (-10, -10), so the character covers the whole sheet and
  // all its other dots are counted as clipped.
  EXPECT_EQ(sheet->clipped, 16000u * 16000u - 64u * 64u);
  // Drawn at twice the font's resolution, the off-sheet count scales with it.
  auto doubled = MakeSheet(64, 64);
  ASSERT_TRUE(store.DrawCharacter(*doubled, 1, 65, {0, 0}, 600, 0));
  EXPECT_EQ(doubled->CountBlack(), 64u * 64u);
  EXPECT_EQ(doubled->clipped, 4u * 16000u * 16000u - 64u * 64u);
}

// Checks that a refused download leaves nothing in the store and exactly one diagnostic. A case
// with an empty character expects the header itself to fail; otherwise the header must be accepted
// and the character refused.
TEST(StreamDrawSoftFont, HostileDownloadsAreRefusedWithTheirOffset) {
  auto truncatedTrueType = BitmapHeader(0);
  truncatedTrueType[2] = 15;
  truncatedTrueType.resize(72);
  truncatedTrueType[1] = 72;
  // The segment claims 0x4000 = 16384 bytes, but only two follow.
  truncatedTrueType.insert(truncatedTrueType.end(), {'G', 'T', 0x40, 0x00, 1, 2});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> character;
  };
  auto bigSize = BitmapHeader(0);
  // The size now reads 0x1040 = 4160, while the header still holds 64 bytes.
  bigSize[0] = 0x10;
  const Case cases[] = {
      {"empty header", {}, {}},
      {"unknown format", {0, 64, 9}, {}},
      {"descriptor longer than data", bigSize, {}},
      {"segment past the end", truncatedTrueType, {}},
      {"character too wide", BitmapHeader(0), BitmapCharacter(1, 0, 0, 30000, 1, 1, {})},
      {"character class", BitmapHeader(0), BitmapCharacter(9, 0, 0, 1, 1, 1, {0x80})},
      {"short descriptor", BitmapHeader(0), {4, 0, 14, 1}},
      {"TrueType character in a bitmap font", BitmapHeader(0), {15, 0, 2, 15, 0, 4, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoftFontStore store;
    StreamDiagnostics diagnostics;
    const bool font = store.DefineFont(3, c.header, 1000, diagnostics);
    if (c.character.empty()) {
      EXPECT_FALSE(font);
      EXPECT_EQ(store.Font(3), nullptr);
    } else {
      ASSERT_TRUE(font);
      EXPECT_FALSE(store.DefineCharacter(3, 65, c.character, 2000, diagnostics));
      EXPECT_TRUE(store.Characters(3).empty());
    }
    ASSERT_EQ(diagnostics.size(), 1u);
    // Headers are said to start at offset 1000 and characters at 2000, so a position relative to
    // the block alone would fall below the limit.
    EXPECT_GE(diagnostics[0].offset, 1000u);
  }
  SoftFontStore store;
  StreamDiagnostics diagnostics;
  EXPECT_FALSE(store.DefineCharacter(99, 65, BitmapCharacter(1, 0, 0, 1, 1, 1, {0x80}), 5,
                                     diagnostics));
  EXPECT_EQ(diagnostics.at(0).offset, 5u);
}

// Loads one installed font twice: as a parsed file that supplies the download bytes, and as a
// FreeType face that draws the reference. The header is downloaded as font 16385 before each test,
// so a test only has to add characters.
class StreamDrawTrueType : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = InstalledFont("DejaVuSans.ttf");
    // Skipping here leaves the handles null, and TearDown still runs, which is why it tests them.
    if (path.empty() || !LoadTrueTypeFile(path, font_)) GTEST_SKIP() << "DejaVu Sans not installed";
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    ASSERT_EQ(FT_New_Face(library_, path.c_str(), 0, &face_), 0);
    StreamDiagnostics diagnostics;
    ASSERT_TRUE(store_.DefineFont(16385, TrueTypeHeader(font_), 0, diagnostics));
    EXPECT_TRUE(diagnostics.empty()) << FormatDiagnostic(diagnostics.at(0));
  }
  void TearDown() override {
    // The face goes first, because closing the library also destroys the faces it still holds.
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  // Sends the glyph of a Unicode character under a character code chosen by the caller. The glyph
  // index is returned because Reference looks glyphs up by index, not by code.
  std::uint16_t Download(char32_t character, std::uint32_t code) {
    const auto index = static_cast<std::uint16_t>(FT_Get_Char_Index(face_, character));
    StreamDiagnostics diagnostics;
    EXPECT_TRUE(store_.DefineCharacter(16385, code, TrueTypeCharacter(index, font_.Glyph(index)),
                                       0, diagnostics));
    EXPECT_TRUE(diagnostics.empty());
    return index;
  }

  // The glyph drawn by FreeType from the font file, the same way.
  Sheet Reference(std::uint16_t index, SheetPoint origin, double em) {
    auto sheet = MakeSheet(300, 300);
    // At 72 dpi a point is one pixel, so the em is given directly in dots, scaled by 64 for
    // FreeType's 26.6 fixed point.
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(em * 64), 72, 72);
    // Hinting would move the outline and an embedded bitmap would replace it, so both are turned
    // off to compare plain scaled outlines.
    FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO);
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      PlaceBits(*sheet, static_cast<std::int64_t>(origin.x) + face_->glyph->bitmap_left,
                static_cast<std::int64_t>(origin.y) - face_->glyph->bitmap_top + row,
                bitmap.buffer + row * static_cast<unsigned>(bitmap.pitch), bitmap.width);
    return *sheet;
  }

  // Counts the dots that differ by XOR of the packed bits. Both sheets must have the same size, as
  // the loop is bounded by the first one only.
  static std::size_t Differences(const Sheet& a, const Sheet& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.bits.size(); ++i)
      count += static_cast<std::size_t>(__builtin_popcount(a.bits[i] ^ b.bits[i]));
    return count;
  }

  TrueTypeFile font_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  SoftFontStore store_;
};

TEST_F(StreamDrawTrueType, AGlyphDrawsAsFreeTypeDrawsItFromTheFontFile) {
  const std::uint16_t index = Download(U'g', 103);
  ASSERT_EQ(store_.Font(16385)->segments, (std::vector<std::string>{"GT", "NULL"}));
  auto sheet = MakeSheet(300, 300);
  StreamDiagnostics diagnostics;
  const auto advance = store_.DrawCharacter(*sheet, 16385, 103, {50, 200}, 600, 150, 0, diagnostics);
  ASSERT_TRUE(advance) << (diagnostics.empty() ? "" : FormatDiagnostic(diagnostics[0]));
  EXPECT_TRUE(diagnostics.empty());
  const Sheet reference = Reference(index, {50, 200}, 150);
  // Guards against two nearly empty sheets passing as equal.
  EXPECT_GT(reference.CountBlack(), 1000u);
  EXPECT_LE(Differences(*sheet, reference), 5u);
  // The advance is read from the glyph slot that Reference has just loaded, so this must come
  // after that call. It is 16.16 fixed point, hence the division.
  EXPECT_NEAR(*advance, face_->glyph->linearHoriAdvance / 65536.0, 0.01);
  // 'g' descends below the baseline.
  bool below = false;
  for (std::int64_t x = 0; x < 300; ++x) below |= sheet->Black(x, 215);
  EXPECT_TRUE(below);
}

TEST_F(StreamDrawTrueType, CompositeGlyphsReportComponentsNotDownloaded) {
  const auto index = static_cast<std::uint16_t>(FT_Get_Char_Index(face_, U'\u00C4'));  // A diaeresis
  auto glyph = font_.Glyph(index);
  ASSERT_GE(glyph.size(), 10u);
  // A negative contour count marks a composite glyph, without which the test would prove nothing.
  ASSERT_LT(static_cast<std::int16_t>(glyph[0] << 8 | glyph[1]), 0) << "expected a composite";
  StreamDiagnostics diagnostics;
  ASSERT_TRUE(store_.DefineCharacter(16385, 196, TrueTypeCharacter(index, glyph), 0, diagnostics));
  auto sheet = MakeSheet(300, 300);
  store_.DrawCharacter(*sheet, 16385, 196, {50, 200}, 600, 150, 77, diagnostics);
  ASSERT_EQ(diagnostics.size(), 1u);
  // 77 is the offset passed to DrawCharacter; the character itself was downloaded with offset 0.
  EXPECT_EQ(diagnostics[0].offset, 77u);
  EXPECT_NE(diagnostics[0].message.find("not downloaded"), std::string::npos);
}

TEST_F(StreamDrawTrueType, RecursiveCompositesAreNotFollowed) {
  // Glyph 5 made of glyph 6, glyph 6 made of glyph 5.
  auto composite = [](std::uint16_t component) {
    // A contour count of -1, a box of 100 by 100 units, then one component: flags for byte-sized x
    // and y offsets, the glyph index and a zero shift. No flag announces another component, so the
    // list ends there.
    return std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0, 100, 0, 100,
                                     0x00, 0x02, 0, static_cast<std::uint8_t>(component), 0, 0};
  };
  StreamDiagnostics diagnostics;
  ASSERT_TRUE(store_.DefineCharacter(16385, 65, TrueTypeCharacter(5, composite(6)), 0, diagnostics));
  // Components refer to glyph indexes, not character codes, so glyph 6 is found although it was
  // sent as character 256. Drawing then goes from 5 to 6 and back to 5, where it must stop.
  ASSERT_TRUE(store_.DefineCharacter(16385, 256, TrueTypeCharacter(6, composite(5)), 0, diagnostics));
  auto sheet = MakeSheet(100, 100);
  EXPECT_FALSE(store_.DrawCharacter(*sheet, 16385, 65, {10, 80}, 600, 50, 9, diagnostics));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].message.find("contains itself"), std::string::npos);
}

TEST_F(StreamDrawTrueType, GlobalTablesPastTheirSegmentAreRefused) {
  auto header = TrueTypeHeader(font_);
  // The first real table entry's length (after the gdir entry) made huge.
  const std::size_t entry = 72 + 4 + 12 + 16 + 12;
  header.at(entry) = 0x7F;
  SoftFontStore store;
  StreamDiagnostics diagnostics;
  EXPECT_FALSE(store.DefineFont(1, header, 0, diagnostics));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].message.find("runs past the GT segment"), std::string::npos);
}

}  // namespace
