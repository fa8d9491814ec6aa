// The tests' PCL decoder on streams written by hand: what it reads back, and
// that a broken stream gives an error instead of a crash.
#include <gtest/gtest.h>

#include <random>

#include "support/pcl_decoder.h"

namespace {

std::string Esc(const std::string& text) { return "\x1b" + text; }

TEST(PclDecoder, FollowsTheCursorAndTheSeedRow) {
  const std::string stream = Esc("E") + Esc("*p100x50Y") + Esc("*p+10Y") + Esc("*p-20X") + Esc("*r1A") + Esc("*b0m2W") +
                             std::string("\xF0\x0F", 2) +
                             // Method 9 on the seed: replace byte 1 by 0xAA.
                             Esc("*b9m2W") + std::string("\x08\xAA", 2) +
                             // Method 2: a run of three 0x11, then a literal 0x22.
                             Esc("*b2m4W") + std::string("\xFE\x11\x00\x22", 4) + Esc("*rB") + "\x0c";
  const PclDecoded decoded = DecodePcl(stream);
  ASSERT_EQ(decoded.error, "");
  EXPECT_EQ(decoded.formFeeds, 1u);
  EXPECT_EQ(decoded.textBytes, 0u);
  ASSERT_EQ(decoded.rows.size(), 3u);
  EXPECT_EQ(decoded.rows[0].x, 80);
  EXPECT_EQ(decoded.rows[0].y, 60);
  EXPECT_EQ(decoded.rows[0].bytes, (std::vector<std::uint8_t>{0xF0, 0x0F}));
  EXPECT_EQ(decoded.rows[1].bytes, (std::vector<std::uint8_t>{0xF0, 0xAA}));
  EXPECT_EQ(decoded.rows[1].y, 61);
  EXPECT_EQ(decoded.rows[2].bytes, (std::vector<std::uint8_t>{0x11, 0x11, 0x11, 0x22}));
  EXPECT_EQ(decoded.cursorY, 63);
  EXPECT_EQ(decoded.Find("*pX").size(), 2u);
  EXPECT_EQ(decoded.Find("E").size(), 1u);
}

// A delta row after a restart of raster graphics works on an empty seed,
// as the printer's does.
TEST(PclDecoder, RestartClearsTheSeedRow) {
  const std::string stream = Esc("*r1A") + Esc("*b0m1W") + "\xFF" + Esc("*rB") + Esc("*r1A") + Esc("*b9m2W") +
                             std::string("\x08\x01", 2) + Esc("*rB");
  const PclDecoded decoded = DecodePcl(stream);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.rows.size(), 2u);
  EXPECT_EQ(decoded.rows[1].bytes, (std::vector<std::uint8_t>{0x00, 0x01}));
}

TEST(PclDecoder, RowsAdvancingLeftFillColumns) {
  PclRasterOptions options;
  options.rowsAdvanceLeft = true;
  options.unitsPerRow = 2;
  const std::string stream = Esc("*p8x0Y") + Esc("*r1A") + Esc("*b0m1W") + "\x80" + Esc("*b1W") + "\x40" + Esc("*rB");
  const PclDecoded decoded = DecodePcl(stream, options);
  ASSERT_EQ(decoded.error, "");
  const PclPage page = RenderRaster(decoded, options, 4, 4);
  EXPECT_TRUE(page.Black(3, 0));
  EXPECT_TRUE(page.Black(2, 1));
  EXPECT_EQ(page.clipped, 0u);
  EXPECT_EQ(decoded.cursorX, 4);
}

TEST(PclDecoder, BrokenStreamsGiveErrors) {
  const struct {
    const char* name;
    std::string stream;
  } cases[] = {
      {"escape_at_end", "\x1b"},
      {"no_letter", Esc("*p12")},
      {"bad_character", Esc("*p1\x01")},
      {"data_past_end", Esc("*b10W") + "abc"},
      {"negative_data", Esc("*b-1W")},
      {"huge_number", Esc("*p99999999999999999999X")},
      {"unknown_method", Esc("*b5M")},
      {"packbits_cut", Esc("*b2m1W") + "\x05"},
      {"packbits_too_long", Esc("*b2m4W") + std::string("\x81\x00\x81\x00", 4)},
      {"delta_cut", Esc("*b9m2W") + std::string("\x07\xFF", 2)},
      {"delta_too_far", Esc("*b9m4W") + std::string("\x78\xFF\xFF\x00", 4)},
  };
  PclRasterOptions options;
  options.maxRowBytes = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(DecodePcl(c.stream, options).error, "");
  }
}

// Random bytes and random cuts of a valid stream are read without a crash.
TEST(PclDecoder, SurvivesGarbage) {
  std::mt19937 random(7);
  const std::string valid = Esc("*r1A") + Esc("*b9m6W") + std::string("\x7F\xFF\xFF\x05\x01\x02", 6) + Esc("*rB");
  for (int i = 0; i < 2000; ++i) {
    std::string stream = valid.substr(0, random() % (valid.size() + 1));
    for (int n = static_cast<int>(random() % 24); n > 0; --n)
      stream += static_cast<char>(random() % 4 == 0 ? 0x1B : random());
    const PclDecoded decoded = DecodePcl(stream);
    for (const PclRasterRow& row : decoded.rows) EXPECT_LE(row.bytes.size(), PclRasterOptions{}.maxRowBytes);
  }
}

}  // namespace
