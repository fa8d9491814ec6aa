// Method 1027 at 1200 dpi: the word codes of a row, and the blocks of the
// band transfer with their strips, windows and the code buffer's limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/band_start.h"
#include "raster/method1200.h"
#include "raster/word_delta.h"
#include "raster_methods_fixture.h"
#include "stream/row_codes.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Words(std::size_t count, WORD word) {
  Bytes row;
  for (std::size_t i = 0; i < count; ++i) row.insert(row.end(), {static_cast<BYTE>(word >> 8), static_cast<BYTE>(word)});
  return row;
}

Bytes Codes(const Bytes& row, const Bytes* previous = nullptr) {
  Bytes buffer(2 * row.size() + 64);
  CodeBuffer codes{buffer.data(), buffer.size(), 0};
  EXPECT_TRUE(EncodeWordDeltaRow(row.data(), previous == nullptr ? nullptr : previous->data(), row.size() / 2, codes));
  buffer.resize(codes.used);
  return buffer;
}

TEST(WordDeltaCodes, FirstRowCodes) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes codes;
  };
  Bytes distinct;
  for (int i = 0; i < 3; ++i) distinct.insert(distinct.end(), {static_cast<BYTE>(i + 1), 0x10});
  Bytes tail = Words(5, 0x1234);
  tail.insert(tail.end(), {0xAB, 0xCD});
  const Case cases[] = {
      {"byte fill", Words(10, 0x0000), {0xC0 | 10, 0x00}},
      {"nibble fill", Words(40, 0x5555), {0xAA, 0x28}},
      {"nibble fill at its limit", Words(511, 0xFFFF), {0xA0 | 15 << 1 | 1, 0xFF}},
      {"word fill past the nibble fill", Words(600, 0x7777), {0x82, 0x58, 0x77, 0x77}},
      {"word fill of unequal nibbles", Words(32, 0x1212), {0x80, 0x20, 0x12, 0x12}},
      {"word fill", Words(5, 0x1234), {0x80, 0x05, 0x12, 0x34}},
      {"literal", distinct, {0x00, 0x30, 1, 0x10, 2, 0x10, 3, 0x10}},
      {"lone last word", tail, {0x80, 0x05, 0x12, 0x34, 0x00, 0x10, 0xAB, 0xCD}},
  };
  for (const Case& c : cases) EXPECT_EQ(Codes(c.row), c.codes) << c.name;
}

TEST(WordDeltaCodes, LiteralsStopBeforeThreeEqualWordsAndAt255Words) {
  Bytes row = {0x01, 0x02, 0x03, 0x04};
  const Bytes run = Words(3, 0x0909);
  row.insert(row.end(), run.begin(), run.end());
  EXPECT_EQ(Codes(row), (Bytes{0x00, 0x20, 0x01, 0x02, 0x03, 0x04, 0xC3, 0x09}));
  // Two equal words inside a literal stay in it.
  Bytes pair = {0x01, 0x02, 0x05, 0x05, 0x05, 0x05, 0x07, 0x08};
  EXPECT_EQ(Codes(pair), (Bytes{0x00, 0x40, 0x01, 0x02, 0x05, 0x05, 0x05, 0x05, 0x07, 0x08}));
  Bytes noise;
  for (int i = 0; i < 300; ++i) noise.insert(noise.end(), {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8)});
  const Bytes codes = Codes(noise);
  ASSERT_EQ(codes.size(), 2 + 510 + 2 + 90u);
  EXPECT_EQ(codes[0], 0x0F);
  EXPECT_EQ(codes[1], 0xF0);
  EXPECT_EQ(codes[512], 0x02);
  EXPECT_EQ(codes[513], 0xD0);
}

TEST(WordDeltaCodes, LaterRowsCopyTheRowAbove) {
  Bytes previous = Words(300, 0x1234);
  previous[10] = 0x99;
  EXPECT_EQ(Codes(previous, &previous), (Bytes{0xE1, 0x2C}));  // one copy of 300 words
  Bytes row = previous;
  row[21] = 0x00;  // word 10 differs: one word literally, then the rest is copied
  EXPECT_EQ(Codes(row, &previous), (Bytes{0xE0, 10, 0x00, 0x10, 0x12, 0x00, 0xE1, 0x21}));
}

// A literal cut short by three equal words, of which the first is copied and
// the other two filled, costs more than the five words sent as they are: so
// they are. A row the codes make cheaper keeps them.
TEST(WordDeltaCodes, ARowNeverCostsMoreThanItsLiterals) {
  const Bytes previous = {0x00, 0x00, 0x11, 0x00, 0x11, 0x11, 0x11, 0x00, 0x11, 0x11};
  const Bytes row = {0x22, 0x11, 0x11, 0x00, 0x11, 0x00, 0x11, 0x00, 0x22, 0x22};
  Bytes literal = {0x00, 0x50};
  literal.insert(literal.end(), row.begin(), row.end());
  EXPECT_EQ(Codes(row, &previous), literal);
  EXPECT_EQ(Codes(row), (Bytes{0x00, 0x10, 0x22, 0x11, 0x80, 0x03, 0x11, 0x00, 0x00, 0x10, 0x22, 0x22}));
}

// Blocks of rows that each change the one above at random places, encoded
// and read back by the stream reader: the same rows, each within the cost
// of its literals.
TEST(WordDeltaCodes, BlocksReadBackAsTheRowsThatWereCoded) {
  std::mt19937 random(1027);
  for (int density : {1, 3, 10, 50}) {
    constexpr std::size_t WORDS = 400, ROWS = 20;
    Bytes row = Words(WORDS, 0);
    std::vector<Bytes> rows;
    Bytes block(9 + ROWS * (2 * WORDS + 8));
    CodeBuffer codes{block.data() + 9, block.size() - 9, 0};
    for (std::size_t r = 0; r < ROWS; ++r) {
      for (BYTE& b : row) {
        if (static_cast<int>(random() % 100) < density) b = static_cast<BYTE>(random() % 4 == 0 ? random() : 0xFF);
      }
      const SIZE_T before = codes.used;
      ASSERT_TRUE(EncodeWordDeltaRow(row.data(), rows.empty() ? nullptr : rows.back().data(), WORDS, codes));
      EXPECT_LE(codes.used - before, 2 * WORDS + 4) << "density " << density << " row " << r;
      rows.push_back(row);
    }
    block.resize(9 + codes.used);
    const std::size_t length = codes.used + 7;
    const BYTE header[9] = {static_cast<BYTE>(length >> 8), static_cast<BYTE>(length), 0, 0, 0, 0, ROWS, WORDS >> 8, WORDS & 0xFF};
    std::copy(header, header + 9, block.begin());
    WordBlock decoded;
    std::string error;
    ASSERT_TRUE(DecodeWordBlock(block, decoded, error)) << error;
    ASSERT_EQ(decoded.rows.size(), ROWS);
    for (std::size_t r = 0; r < ROWS; ++r) EXPECT_EQ(Bytes(decoded.rows[r].begin(), decoded.rows[r].end()), rows[r]) << r;
  }
}

TEST(WordDeltaCodes, CodesThatDoNotFitLeaveTheBufferAsItWas) {
  const Bytes row = Words(8, 0x0102);
  Bytes buffer(3);
  CodeBuffer codes{buffer.data(), buffer.size(), 1};
  EXPECT_FALSE(EncodeWordDeltaRow(row.data(), nullptr, 8, codes));
  EXPECT_EQ(codes.used, 1u);
}

// The word codes a word at a time: a copy of the words equal to the row
// above, else a fill of two or more equal words, else a literal up to the
// next three equal words.
Bytes ReferenceCodes(const Bytes& row, const Bytes* previous) {
  const std::size_t words = row.size() / 2;
  const auto word = [&](const Bytes& r, std::size_t i) { return r[2 * i] << 8 | r[2 * i + 1]; };
  Bytes out;
  for (std::size_t p = 0; p < words;) {
    std::size_t same = 0;
    while (previous != nullptr && p + same < words && same < WORD_DELTA_RUN_MAX &&
           word(row, p + same) == word(*previous, p + same)) {
      ++same;
    }
    if (same > 0) {
      out.insert(out.end(), {static_cast<BYTE>(WORD_DELTA_COPY | same >> 8), static_cast<BYTE>(same)});
      p += same;
      continue;
    }
    const BYTE high = row[2 * p], low = row[2 * p + 1];
    std::size_t run = 1;
    while (p + run < words && run < WORD_DELTA_RUN_MAX && word(row, p + run) == word(row, p)) ++run;
    if (run >= 2) {
      if (high == low && run <= WORD_DELTA_BYTE_FILL_MAX) {
        out.insert(out.end(), {static_cast<BYTE>(WORD_DELTA_BYTE_FILL | run), high});
      } else if (high == low && high >> 4 == (high & 15) && run <= WORD_DELTA_NIBBLE_FILL_MAX) {
        out.insert(out.end(), {static_cast<BYTE>(WORD_DELTA_NIBBLE_FILL | (high & 15) << 1 | run >> 8),
                               static_cast<BYTE>(run)});
      } else {
        out.insert(out.end(), {static_cast<BYTE>(WORD_DELTA_WORD_FILL | run >> 8), static_cast<BYTE>(run), high, low});
      }
      p += run;
      continue;
    }
    std::size_t q = p + 1;
    while (q - p < WORD_DELTA_LITERAL_MAX && q + 2 < words &&
           !(word(row, q) == word(row, q + 1) && word(row, q + 1) == word(row, q + 2))) {
      ++q;
    }
    const std::size_t count =
        words - p < 2 ? 1 : q + 2 < words ? q - p : std::min<std::size_t>(words - p, WORD_DELTA_LITERAL_MAX);
    out.insert(out.end(), {static_cast<BYTE>(count >> 4), static_cast<BYTE>((count & 15) << 4)});
    out.insert(out.end(), row.begin() + 2 * p, row.begin() + 2 * (p + count));
    p += count;
  }
  return out;
}

// The codes against the reference on random rows of few word values (runs,
// triples and copies are common) and rows of noise (literals at their
// limit), first rows and later rows, of several widths.
TEST(WordDeltaCodes, MatchTheReference) {
  std::mt19937 random(1027);
  for (const std::size_t words : {1, 2, 3, 5, 8, 13, 300, 625}) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE("words " + std::to_string(words) + " round " + std::to_string(round));
      const bool noise = round % 4 == 3;
      Bytes previous(2 * words), row(2 * words);
      for (std::size_t i = 0; i < words; ++i) {
        const WORD value = noise ? static_cast<WORD>(random()) : static_cast<WORD>(random() % 3 * 0x1111);
        previous[2 * i] = static_cast<BYTE>(value >> 8);
        previous[2 * i + 1] = static_cast<BYTE>(value);
      }
      for (std::size_t i = 0; i < row.size(); ++i) row[i] = random() % 4 == 0 ? static_cast<BYTE>(random() % 2 * 0x11) : previous[i];
      EXPECT_EQ(Codes(previous), ReferenceCodes(previous, nullptr));
      EXPECT_EQ(Codes(row, &previous), ReferenceCodes(row, &previous));
    }
  }
}

using Method1200Test = RasterMethodsTest;

TEST_F(Method1200Test, ABlockEndsAtTheNextStrip) {
  MakeDevice(1200, CAPS_PJL);
  // The page's rows start 100 rows down; ink only on page row 125, three rows
  // above a strip boundary.
  TestBand band(4800, 60, false);
  band.SetBlack(1000, 25);
  band.SetBlack(1001, 40);
  const std::string bytes = Capture([&] {
    StartBandRaster(Device(), *band.get());
    TransferBand1200(Device(), band.get());
  });
  const StreamJob decoded = DecodeStream(bytes);
  ASSERT_EQ(decoded.Errors(), "");
  ASSERT_EQ(decoded.blocks.size(), 2u);
  EXPECT_EQ(decoded.blocks[0].firstRow, 125u);
  EXPECT_EQ(decoded.blocks[0].rows, 3u);
  EXPECT_EQ(decoded.blocks[1].firstRow, 140u);
  EXPECT_EQ(decoded.blocks[1].rows, 20u);  // to the band's end
  // The first block announces the method; raster graphics end with the band.
  EXPECT_NE(bytes.find("\x1b*r1A\x1b*b1027m"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\x1b*rB");
  // A window from its 32-dot boundary: dot 140 + 1000 lies in bytes 142 and
  // 143, the window starts at byte 140 and covers two words.
  EXPECT_EQ(decoded.blocks[0].x, 1120u);
  EXPECT_EQ(decoded.blocks[0].words, 2u);
  EXPECT_TRUE(LinesOf(decoded.pages[0]).Byte(125, 142) & (0x80 >> 4));
}

TEST_F(Method1200Test, CursorAndMethodStateAfterTheBand) {
  MakeDevice(1200, CAPS_PJL, true);
  Device()->pageExtent = 2400;
  TestBand band(64, 800, false);
  band.SetBlack(63, 5);
  band.SetBlack(2, 700);
  Capture([&] {
    StartBandRaster(Device(), *band.get());
    const LONG x = Device()->curX;
    const LONG y = Device()->curY;
    TransferBand1200(Device(), band.get());
    EXPECT_EQ(Device()->curX, x);
    EXPECT_EQ(Device()->curY, y);
    EXPECT_EQ(Device()->rasterStarted, 0);
  });
  EXPECT_TRUE(band.IsWhite());
}

TEST_F(Method1200Test, NoisyRowsFillTheCodeBufferAndGoOnInAFurtherBlock) {
  MakeDevice(1200, CAPS_PJL);
  // Rows of noise across 9600 dots: far more codes than one block holds.
  TestPage page;
  page.width = 9600;
  page.height = 28 + 128;  // the rest of the first strip and a whole one
  page.black.resize(static_cast<std::size_t>(page.width) * page.height);
  std::mt19937 random(5);
  for (auto& dot : page.black) dot = random() % 2;
  PrinterRows expected;
  const std::string bytes = Capture([&] { expected = PlayPage(page, {1200, false, false, 1}, TransferBand1200); });
  const StreamJob decoded = DecodeStream(bytes);
  ASSERT_EQ(decoded.Errors(), "");
  ASSERT_GE(decoded.blocks.size(), 2u);
  // Every block starts where the one before it ended, in the same window.
  for (std::size_t i = 1; i < decoded.blocks.size(); ++i) {
    EXPECT_EQ(decoded.blocks[i].firstRow, decoded.blocks[i - 1].firstRow + decoded.blocks[i - 1].rows);
    EXPECT_EQ(decoded.blocks[i].x, decoded.blocks[0].x);
  }
  const PagePlacement placement = PagePlacement1200(Device());
  ExpectPage(expected, static_cast<std::size_t>(placement.y), static_cast<std::size_t>(placement.x), 1 << 20,
             decoded.pages[0]);
}

}  // namespace
