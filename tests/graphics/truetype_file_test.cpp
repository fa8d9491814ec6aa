// The font file reader and the soft-font bytes made from a small font of our
// own (tests/fixtures/text/make_small_fonts.py): the tables it finds, the
// glyphs and components, the refusals of damaged files, and the format 15
// header, class 15 characters, bitmap header and class 1 characters byte for
// byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "support/state.h"
#include "text/soft_font_format.h"
#include "text/truetype_file.h"

namespace {

std::vector<std::uint8_t> FontFile(const std::string& name) {
  std::ifstream in(SourcePath("tests/fixtures/text/" + name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned SumFrom(const SoftFontData& data, std::size_t from) {
  return std::accumulate(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(), 0u);
}

TEST(TrueTypeFile, ReadsTheSmallFont) {
  const auto bytes = FontFile("small.ttf");
  const auto font = ReadTrueTypeFile(bytes);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->unitsPerEm, 1000);
  EXPECT_EQ(font->glyphCount, 6);
  EXPECT_EQ(font->indexToLocFormat, 1);
  EXPECT_EQ(font->xMax - font->xMin, 600);
  EXPECT_EQ(GlyphOfCharacter(*font, 'A'), 2);
  EXPECT_EQ(GlyphOfCharacter(*font, 0xC4), 5);
  EXPECT_EQ(GlyphOfCharacter(*font, 'Z'), 0);
  EXPECT_EQ(AdvanceWidth(*font, GlyphOfCharacter(*font, ' ')), 250);
  EXPECT_EQ(FontName(*font, 3), "Small Sans 1.0");
  ASSERT_TRUE(GlyphBytes(*font, 1));
  EXPECT_TRUE(GlyphBytes(*font, 1)->empty());  // the space
  EXPECT_FALSE(GlyphBytes(*font, 6));
  EXPECT_EQ(ComponentsOf(*GlyphBytes(*font, 2)), std::vector<std::uint16_t>{});
  EXPECT_EQ(ComponentsOf(*GlyphBytes(*font, 5)), (std::vector<std::uint16_t>{2, 4}));
}

TEST(TrueTypeFile, RefusesDamagedFiles) {
  const auto good = FontFile("small.ttf");
  ASSERT_TRUE(ReadTrueTypeFile(good));
  struct Case {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  };
  const std::size_t firstEntry = 12;
  const std::vector<Case> cases = {
      {"a collection's signature", 0, {'t', 't', 'c', 'f'}},
      {"a CFF font's signature", 0, {'O', 'T', 'T', 'O'}},
      {"more tables than the file holds", 4, {0x01, 0x00}},
      {"no tables", 4, {0, 0}},
      {"a table beyond the file", firstEntry + 8, {0x7F, 0, 0, 0}},
      {"a table longer than the file", firstEntry + 12, {0x00, 0x10, 0, 0}},
  };
  for (const Case& c : cases) {
    auto bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_FALSE(ReadTrueTypeFile(bad)) << c.what;
  }
  for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{100}, good.size() - 3}) {
    EXPECT_FALSE(ReadTrueTypeFile(std::span(good).first(cut))) << cut;
  }
  EXPECT_FALSE(ReadTrueTypeFile(FontFile("small-truncated-loca.ttf")));
  // A composite that names itself is read; the download stops it.
  const auto self = FontFile("small-self-composite.ttf");
  const auto font = ReadTrueTypeFile(self);
  ASSERT_TRUE(font);
  EXPECT_EQ(ComponentsOf(*GlyphBytes(*font, 5)), (std::vector<std::uint16_t>{5, 4}));
  // Component records that run past the glyph.
  const std::vector<std::uint8_t> cut = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x23, 0x00};
  EXPECT_FALSE(ComponentsOf(cut));
}

TEST(SoftFontFormat, OutlineHeaderOfTheSmallFont) {
  const auto bytes = FontFile("small.ttf");
  const auto font = ReadTrueTypeFile(bytes);
  ASSERT_TRUE(font);
  const auto header = OutlineFontHeader(*font, {1200, 700, "Small Sans 1.0\x01"});
  ASSERT_TRUE(header);
  const SoftFontData& h = *header;
  // The descriptor: size 72, format 15, type 2; cell 600 x 900; spacing 1;
  // the PCLT's symbol set, x-height, weight, family, serif style, cap height
  // and font number; pitch 250 (the space); last code 255; the name; scale
  // 1000, underline -200 and 50; scaling technology 1.
  const SoftFontData descriptor = {
      0,   72,  15,  2,   0,   0,   0,   0,   2,   88,  3,   132, 0,   1,   0,   0x40, 0,   250,
      0,   0,   1,   224, 0,   0,   2,   0x11, 0x10, 0x42, 0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   255, 0,   0,   2,   188, 0,   0,   0x12, 0x34, 'S', 'm', 'a', 'l', 'l', ' ',
      'S', 'a', 'n', 's', ' ', '1', '.', '0', '?', 0,   3,   232, 0xFF, 0x38, 0,   50,  1,   0};
  ASSERT_GE(h.size(), 72u);
  EXPECT_EQ(SoftFontData(h.begin(), h.begin() + 72), descriptor);
  // PA with the PANOSE bytes, GT, the null segment, the reserved byte.
  EXPECT_EQ(SoftFontData(h.begin() + 72, h.begin() + 86),
            (SoftFontData{'P', 'A', 0, 10, 2, 11, 6, 4, 2, 2, 2, 2, 2, 4}));
  EXPECT_EQ(h[86], 'G');
  EXPECT_EQ(h[87], 'T');
  const std::size_t gt = static_cast<std::size_t>(h[88] << 8 | h[89]);
  ASSERT_EQ(h.size(), 90 + gt + 6);
  EXPECT_EQ(SoftFontData(h.end() - 6, h.end() - 1), (SoftFontData{0xFF, 0xFF, 0, 0, 0}));
  EXPECT_EQ(SumFrom(h, 64) % 256, 0u);
  // The directory: "gdir" first, then cvt, head, hhea, hmtx, maxp, prep (the
  // small font has no fpgm), offsets from the directory's start.
  const FontBytes dir = std::span(h).subspan(90, gt);
  EXPECT_EQ(Be16(dir, 4), 7);
  EXPECT_EQ(Be16(dir, 10), 0);
  const std::vector<std::uint32_t> tags = {TableTag("gdir"), TableTag("cvt "), TableTag("head"), TableTag("hhea"),
                                           TableTag("hmtx"), TableTag("maxp"), TableTag("prep")};
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const std::size_t entry = 12 + 16 * i;
    EXPECT_EQ(Be32(dir, entry), tags[i]) << i;
    if (i == 0) continue;
    const FontBytes table = font->Table(tags[i]);
    const std::uint32_t offset = Be32(dir, entry + 8);
    EXPECT_EQ(Be32(dir, entry + 12), table.size()) << i;
    EXPECT_EQ(offset % 4, 0u);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), dir.begin() + offset)) << i;
  }
  // Each table's checksum is the one the file's own directory gives it.
  for (const TrueTypeTable& table : font->tables) {
    for (std::size_t i = 1; i < tags.size(); ++i) {
      if (table.tag != tags[i]) continue;
      const auto index = static_cast<std::size_t>(&table - font->tables.data());
      EXPECT_EQ(Be32(dir, 12 + 16 * i + 4), Be32(bytes, 12 + 16 * index + 4)) << i;
    }
  }
}

TEST(SoftFontFormat, OutlineHeaderWithoutPcltAndTooLarge) {
  // The huge metrics table makes a header no command can carry.
  const auto huge = FontFile("small-huge-hmtx.ttf");
  const auto font = ReadTrueTypeFile(huge);
  ASSERT_TRUE(font);
  EXPECT_FALSE(OutlineFontHeader(*font, {1200, 700, ""}));
}

TEST(SoftFontFormat, OutlineCharacters) {
  const std::vector<std::uint8_t> glyph = {0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0xAA};
  const auto data = OutlineCharacter(0x0102, glyph);
  ASSERT_TRUE(data);
  const SoftFontData expected = {15, 0, 2, 15, 0, 15, 0x01, 0x02, 0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0xAA, 0, 0x2F};
  EXPECT_EQ(*data, expected);
  EXPECT_EQ(SumFrom(*data, 4) % 256, 0u);
  EXPECT_EQ(data->size(), glyph.size() + 10);
  const std::vector<std::uint8_t> large(MOST_COMMAND_DATA - 9, 0);
  EXPECT_FALSE(OutlineCharacter(1, large));
  EXPECT_TRUE(OutlineCharacter(1, std::span(large).first(large.size() - 1)));
}

TEST(SoftFontFormat, BitmapHeaders) {
  BitmapHeaderInput input{false, true, 40, 60, 52, 25, 1225, 255, "Small Sans Regular", 600};
  const SoftFontData expected = {
      0,   68,  20,  2,   0,   0,   0,   40,  0,   60,  0,   52,  1,   1,   1,   53,  0,   100, 0,   49,  0,   36,
      0,   0,   0,   254, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   255, 0,   0,   0,   0,
      0,   0,   0,   0,   'S', 'm', 'a', 'l', 'l', ' ', 'S', 'a', 'n', 's', ' ', 'R', 'e', 'g', 0,   0,   2,   88,
      2,   88};
  EXPECT_EQ(BitmapFontHeader(input), expected);
  input.shortForm = true;
  const SoftFontData shortForm = BitmapFontHeader(input);
  ASSERT_EQ(shortForm.size(), 64u);
  EXPECT_EQ(shortForm[1], 64);
  EXPECT_EQ(shortForm[2], 0);
}

// The glyph's pixel (x, y), for either orientation.
bool Pixel(const GlyphBitmap& g, std::int32_t x, std::int32_t y) {
  const std::size_t row = (static_cast<std::size_t>(g.width) + 7) / 8;
  return (g.rows[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
}

TEST(SoftFontFormat, BitmapCharactersAndTheirLandscapeTurn) {
  // An "L" of 3 x 5 pixels whose top-left pixel is 4 above and 1 right of
  // the origin.
  GlyphBitmap upright{3, 5, 1, -4, 5, {0x80, 0x80, 0x80, 0x80, 0xE0}};
  const auto portrait = BitmapCharacter(upright, false);
  ASSERT_TRUE(portrait);
  ASSERT_EQ(portrait->size(), 1u);
  EXPECT_EQ((*portrait)[0], (SoftFontData{4, 0, 14, 1, 0, 0, 0, 1, 0, 4, 0, 3, 0, 5, 0, 20, 0x80, 0x80, 0x80, 0x80, 0xE0}));

  // Turned, every pixel lies where the landscape page's axes put it: the
  // page's x up the sheet, its y across.
  const GlyphBitmap turned = TurnForLandscape(upright);
  EXPECT_EQ(turned.width, 8);
  EXPECT_EQ(turned.height, 3);
  for (std::int32_t y = 0; y < upright.height; ++y) {
    for (std::int32_t x = 0; x < upright.width; ++x) {
      // Sheet offsets from the origin: across = page y, down = -page x.
      const std::int32_t across = upright.top + y, down = -(upright.left + x);
      EXPECT_EQ(Pixel(turned, across - turned.left, down - turned.top), Pixel(upright, x, y)) << x << "," << y;
    }
  }
  const auto landscape = BitmapCharacter(turned, true);
  ASSERT_TRUE(landscape);
  EXPECT_EQ(SoftFontData((*landscape)[0].begin(), (*landscape)[0].begin() + 16),
            (SoftFontData{4, 0, 14, 1, 1, 0, 0xFF, 0xFC, 0, 3, 0, 8, 0, 3, 0, 20}));

  // More than 16384 bytes go in pieces, later ones with the continuation header.
  GlyphBitmap large{800, 200, 0, -200, 800, std::vector<std::uint8_t>(100 * 200, 0x55)};
  const auto pieces = BitmapCharacter(large, false);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 2u);
  EXPECT_EQ((*pieces)[0].size(), 16u + 16384u);
  EXPECT_EQ((*pieces)[1].size(), 2u + 20000u - 16384u);
  EXPECT_EQ((*pieces)[1][0], 4);
  EXPECT_EQ((*pieces)[1][1], 1);
  GlyphBitmap tooLarge{16385, 1, 0, 0, 1, std::vector<std::uint8_t>(2049, 0)};
  EXPECT_FALSE(BitmapCharacter(tooLarge, false));
}

}  // namespace
