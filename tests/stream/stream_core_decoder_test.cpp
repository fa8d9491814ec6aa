// The stream reader on streams written by hand: every raster method with the
// printer's seed-row rules, cursor moves, page ends, the language switches,
// and broken or hostile input reported with its offset while reading goes on.
#include <gtest/gtest.h>

#include <random>

#include "stream/decoder.h"
#include "support/stream_text.h"

namespace {

const std::string UEL = Esc("%-12345X");

std::vector<std::uint8_t> Row(std::initializer_list<int> bytes) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST(StreamDecoder, FollowsTheCursorAndTheSeedRow) {
  const std::string stream = Esc("E") + Esc("*p100x50Y") + Esc("*p+10Y") + Esc("*p-20X") + Esc("*r1A") + Esc("*b0m2W") +
                             Bytes({0xF0, 0x0F}) +
                             // Method 9 on the seed: replace byte 1 by 0xAA.
                             Esc("*b9m2W") + Bytes({0x08, 0xAA}) +
                             // Method 2: a run of three 0x11, then a literal 0x22.
                             Esc("*b2m4W") + Bytes({0xFE, 0x11, 0x00, 0x22}) + Esc("*rB") + "\x0c";
  const StreamJob job = DecodeStream(stream);
  ASSERT_EQ(job.Errors(), "");
  EXPECT_EQ(job.formFeeds, 1u);
  EXPECT_EQ(job.textBytes, 0u);
  ASSERT_EQ(job.pages.size(), 1u);
  const auto& rows = job.pages[0].rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].x, 80);
  EXPECT_EQ(rows[0].y, 60);
  EXPECT_EQ(rows[0].bytes, Row({0xF0, 0x0F}));
  EXPECT_EQ(rows[1].bytes, Row({0xF0, 0xAA}));
  EXPECT_EQ(rows[1].y, 61);
  EXPECT_EQ(rows[2].bytes, Row({0x11, 0x11, 0x11, 0x22}));
  EXPECT_EQ(job.cursorY, 63);
  EXPECT_EQ(job.Find("*pX").size(), 2u);
  EXPECT_EQ(job.Find("E").size(), 1u);
  EXPECT_TRUE(job.pages[0].summary.ended);
  EXPECT_EQ(job.pages[0].summary.methods, (std::vector<int>{0, 9, 2}));
}

// Which seed a row is decoded against, as the printer keeps it.
TEST(StreamDecoder, SeedRowRules) {
  const struct {
    const char* name;
    std::string stream;
    std::vector<std::uint8_t> lastRow;
  } cases[] = {
      {"restart_clears", Esc("*r1A") + Esc("*b0m1W") + "\xFF" + Esc("*rB") + Esc("*r1A") + Esc("*b9m2W") + Bytes({0x08, 0x01}),
       Row({0x00, 0x01})},
      {"skip_rows_clears", Esc("*r1A") + Esc("*b0m1W") + "\xFF" + Esc("*b1Y") + Esc("*b9m2W") + Bytes({0x08, 0x01}),
       Row({0x00, 0x01})},
      {"delta_keeps_seed", Esc("*r1A") + Esc("*b0m2W") + Bytes({0x12, 0x34}) + Esc("*b9m2W") + Bytes({0x00, 0x56}),
       Row({0x56, 0x34})},
      {"empty_delta_repeats", Esc("*r1A") + Esc("*b0m2W") + Bytes({0x12, 0x34}) + Esc("*b9m0W"), Row({0x12, 0x34})},
      {"start_inside_raster_ignored",
       Esc("*r1A") + Esc("*b0m1W") + "\x0F" + Esc("*r1A") + Esc("*b9m2W") + Bytes({0x08, 0x01}), Row({0x0F, 0x01})},
      // Row records: 0xFF blanks the seed, a count of 0 repeats it.
      {"record_blank", Esc("*b1028m3W") + Bytes({0x01, 0x00, 0x77}) + Esc("*b1W") + "\xFF" + Esc("*b1W") + Bytes({0}), Row({0x00})},
      {"record_repeat", Esc("*b1028m3W") + Bytes({0x01, 0x00, 0x77}) + Esc("*b1W") + Bytes({0}), Row({0x77})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamJob job = DecodeStream(c.stream);
    ASSERT_EQ(job.Errors(), "");
    const auto rows = job.AllRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().bytes, c.lastRow);
  }
}

TEST(StreamDecoder, RowsAdvancingLeftFillColumns) {
  StreamOptions options;
  options.rowsAdvanceLeft = true;
  options.unitsPerRow = 2;
  const std::string stream = Esc("*p8x0Y") + Esc("*r1A") + Esc("*b0m1W") + "\x80" + Esc("*b1W") + "\x40" + Esc("*rB");
  const StreamJob job = DecodeStream(stream, options);
  ASSERT_EQ(job.Errors(), "");
  const Sheet page = RenderRows(job.AllRows(), 4, 4);
  EXPECT_TRUE(page.Black(3, 0));
  EXPECT_TRUE(page.Black(2, 1));
  EXPECT_EQ(page.clipped, 0u);
  EXPECT_EQ(job.cursorX, 4);
}

// The unit of measure and the raster resolution set how far a row moves the
// cursor; landscape pages advance rows to the left by themselves.
TEST(StreamDecoder, UnitsAndOrientationComeFromTheStream) {
  const std::string stream = Esc("&u300D") + Esc("*t150R") + Esc("*p0x100Y") + Esc("*r1A") + Esc("*b0m1W") + "\x80" +
                             Esc("*b1W") + "\x80" + Esc("*rB") + "\x0c" + Esc("&l1O") + Esc("*p40x0Y") + Esc("*r1A") +
                             Esc("*b1W") + "\x80" + Esc("*rB") + "\x0c";
  const StreamJob job = DecodeStream(stream);
  ASSERT_EQ(job.Errors(), "");
  ASSERT_EQ(job.pages.size(), 2u);
  EXPECT_EQ(job.pages[0].summary.resolution, 150);
  EXPECT_EQ(job.pages[0].rows[1].y, 51);  // 300 units per inch, 150 rows per inch
  EXPECT_EQ(job.pages[1].summary.orientation, 1);
  ASSERT_EQ(job.pages[1].rows.size(), 1u);
  EXPECT_TRUE(job.pages[1].rows[0].advancesLeft);
  EXPECT_EQ(job.pages[1].rows[0].x, 19);
  EXPECT_EQ(job.cursorX, 38);
}

// The family's row records: 1028 one per part, the parts of an escape
// sequence one block; 1030 in blocks of 0x00, a count and the records.
TEST(StreamDecoder, FamilyRowRecordMethods) {
  const std::string stream = Esc("*b1028m3w") + Bytes({0x01, 0x00, 0x81}) + "1w" + "\xFF" + "3W" + Bytes({0x01, 0x08, 0x42}) +
                             "\x0c" + Esc("*b1030m8W") + Bytes({0x00, 0x02, 0x01, 0x00, 0x11, 0x01, 0x08}) + "\x22" + "\x0c";
  const StreamJob job = DecodeStream(stream);
  ASSERT_EQ(job.Errors(), "");
  ASSERT_EQ(job.blocks.size(), 2u);
  EXPECT_EQ(job.blocks[0].method, 1028);
  EXPECT_EQ(job.blocks[0].rows, 3u);
  EXPECT_EQ(job.blocks[1].method, 1030);
  EXPECT_EQ(job.blocks[1].rows, 2u);
  ASSERT_EQ(job.pages.size(), 2u);
  const PrinterLines first = LinesOf(job.pages[0]);
  EXPECT_EQ(first.PrintedRows(), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(first.Bytes(2, 0, 3), Row({0x00, 0x42, 0x00}));  // the seed was blanked by the 0xFF record
  const PrinterLines second = LinesOf(job.pages[1]);
  EXPECT_EQ(second.Bytes(0, 0, 2), Row({0x11, 0x00}));
  EXPECT_EQ(second.Bytes(1, 0, 2), Row({0x11, 0x22}));
}

TEST(StreamDecoder, StripStartMustNotUseTheSeed) {
  // A block filling the first strip, then a row at the strip start that repeats the seed.
  std::string blanks = Bytes({0x00, 0x80});
  blanks += std::string(127, '\xFF');
  blanks += Bytes({0x01, 0x00, 0x55});
  const std::string stream = Esc("*b1030m" + std::to_string(blanks.size()) + "W") + blanks +
                             Esc("*b1030m3W") + Bytes({0x00, 0x01, 0x00});
  const StreamJob job = DecodeStream(stream);
  ASSERT_EQ(job.diagnostics.size(), 1u);
  EXPECT_NE(job.diagnostics[0].message.find("strip start"), std::string::npos);
}

TEST(StreamDecoder, WordBlocksOf1027) {
  // x = 32, y = 5, 2 rows of 2 words: a literal row, then a copy row.
  const std::string codes = Bytes({0x00, 0x20, 0xAB, 0xCD, 0x12, 0x34, 0xE0, 0x02});
  const std::string header = Bytes({0x00, static_cast<int>(codes.size() + 7), 0x00, 0x20, 0x00, 0x05, 0x02, 0x00, 0x02});
  const std::string stream =
      Esc("*b1027m" + std::to_string(header.size() + codes.size()) + "W") + header + codes + "\x0c";
  const StreamJob job = DecodeStream(stream);
  ASSERT_EQ(job.Errors(), "");
  ASSERT_EQ(job.blocks.size(), 1u);
  EXPECT_EQ(job.blocks[0].x, 32u);
  EXPECT_EQ(job.blocks[0].firstRow, 5u);
  const PrinterLines lines = LinesOf(job.pages[0]);
  EXPECT_EQ(lines.Bytes(5, 4, 4), Row({0xAB, 0xCD, 0x12, 0x34}));
  EXPECT_EQ(lines.Bytes(6, 4, 4), Row({0xAB, 0xCD, 0x12, 0x34}));
  EXPECT_EQ(lines.PrintedRows(), (std::vector<std::size_t>{5, 6}));
}

// A host-based job: the PJL header, the "@" commands, "@R" dropping the
// warm-up rows, "@F" ending each page.
TEST(StreamDecoder, HostBasedJob) {
  const std::string stream = UEL + "@PJL\n@PJL ENTER LANGUAGE = HBP\n" + "@U0" + Bytes({1, 0, 1, 0, 1, 0}) + "@L" +
                             Bytes({5}) + "@J" + Bytes({1, 9}) + "@G" + Bytes({0, 0, 2}) + Bytes({0xFF, 0xFF}) + "@R" +
                             Bytes({1}) + "@G" + Bytes({0, 0, 5}) + Bytes({0xFF, 0x01, 0x08, 0x3C, 0xFF}) + "@G" +
                             Bytes({0, 0, 1, 0xFF}) + "@F" + "@T" + Bytes({5}) + "@X" + UEL;
  const StreamJob job = DecodeStream(stream);
  ASSERT_EQ(job.Errors(), "");
  ASSERT_EQ(job.pages.size(), 1u);
  const PageSummary& page = job.pages[0].summary;
  EXPECT_EQ(page.personality, "HBP");
  EXPECT_EQ(page.resolution, 300);
  EXPECT_EQ(page.paperCode, 9);
  const PrinterLines lines = LinesOf(job.pages[0]);
  EXPECT_EQ(lines.PrintedRows(), (std::vector<std::size_t>{1}));
  EXPECT_EQ(lines.Bytes(1, 0, 2), Row({0x00, 0x3C}));
  EXPECT_EQ(job.pjl.size(), 2u);
}

// Every way a page ends, and pages that are only started.
TEST(StreamDecoder, PageEnds) {
  const struct {
    const char* name;
    std::string stream;
    std::vector<bool> ended;
  } cases[] = {
      {"form_feeds", "a\x0c\x0c", {true, true}},
      {"reset_after_marks", "a" + Esc("E") + Esc("E"), {true}},
      {"unfinished_last_page", "a\x0c" "b", {true, false}},
      {"uel_ends_page", "a" + UEL + "@PJL EOJ\n", {true}},
      {"nothing_printed", Esc("E") + UEL, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamJob job = DecodeStream(c.stream);
    EXPECT_EQ(job.Errors(), "");
    std::vector<bool> ended;
    for (const StreamPage& page : job.pages) ended.push_back(page.summary.ended);
    EXPECT_EQ(ended, c.ended);
  }
}

TEST(StreamDecoder, HpglRunsEndAtTheirExit) {
  const std::string stream = Esc("%0B") + "IN;PU10,10;PD20,20;" + Esc("%0A") + "x" + Esc("%1B") + "PU;" + Esc("E");
  const StreamJob job = DecodeStream(stream);
  std::vector<std::string> kinds;
  for (const ListingEntry& entry : job.listing) kinds.push_back(entry.kind + ":" + entry.name);
  ASSERT_GE(kinds.size(), 4u);
  EXPECT_EQ(kinds[0], "PCL:%B");
  EXPECT_EQ(kinds.back(), "PAGE:end");
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "PCL:%A"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "TEXT:text"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "PCL:E"), 1);
}

// Broken input: a diagnostic with the offset of the bad command, and the
// commands after it are still read.
TEST(StreamDecoder, BrokenStreamsAreReportedAndReadingGoesOn) {
  const std::string after = Esc("*p7X");
  const struct {
    const char* name;
    std::string stream;
    std::size_t offset;
    const char* says;
  } cases[] = {
      {"control_after_escape", "ab\x1b\x01" + after, 2, "control byte"},
      {"escape_inside_sequence", Esc("*p12") + "\x1b" + after, 5, "bad character"},
      {"bad_character", Esc("*p1\x01") + after, 4, "bad character"},
      {"negative_data", Esc("*b-1W") + after, 0, "negative data length"},
      {"huge_number", Esc("*p99999999999999999999X") + after, 3, "too large"},
      {"unknown_method", Esc("*b5m1W") + "x" + after, 0, "method 5"},
      {"packbits_cut", Esc("*b2m1W") + "\x05" + after, 0, "PackBits literal"},
      {"packbits_too_long", Esc("*b2m4W") + Bytes({0x81, 0x00, 0x81, 0x00}) + after, 0, "row limit"},
      {"delta_cut", Esc("*b9m2W") + Bytes({0x07, 0x05}) + after, 0, "literal of 13 bytes"},
      {"delta_too_far", Esc("*b9m4W") + Bytes({0x78, 0xFF, 0xFF, 0x00}) + after, 0, "row limit"},
      {"record_cut", Esc("*b1028m2W") + Bytes({0x02, 0x00}) + after, 0, "1028 row record"},
      {"block_header", Esc("*b1030m2W") + Bytes({0x01, 0x01}) + after, 0, "1030 block header"},
      {"word_block_length", Esc("*b1027m9W") + Bytes({0, 9, 0, 0, 0, 0, 1, 0, 1}) + after, 0, "length field"},
      {"word_block_window", Esc("*b1027m11W") + Bytes({0, 9, 0, 8, 0, 0, 1, 0, 1, 0xC1, 0}) + after, 0, "32-dot"},
      {"host_unknown", UEL + "@PJL ENTER LANGUAGE=HBP\n@Q" + UEL + after, 33, "unknown host-based command"},
      {"host_garbage", UEL + "@PJL ENTER LANGUAGE=HBP\nzz@X" + UEL + after, 33, "expected a command beginning"},
      {"host_record_short", UEL + "@PJL ENTER LANGUAGE=HBP\n@G" + Bytes({0, 0, 0x20, 0xFF}) + UEL + after, 33, "past the end"},
  };
  StreamOptions options;
  options.maxRowBytes = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamJob job = DecodeStream(c.stream, options);
    ASSERT_FALSE(job.diagnostics.empty());
    EXPECT_EQ(job.diagnostics[0].offset, c.offset) << job.Errors();
    EXPECT_NE(job.diagnostics[0].message.find(c.says), std::string::npos) << job.Errors();
    EXPECT_EQ(job.cursorX, 7) << "the command after the fault is read";
  }
}

TEST(StreamDecoder, DataRunningPastTheEndIsReported) {
  const StreamJob job = DecodeStream(Esc("*b10W") + "abc");
  ASSERT_EQ(job.diagnostics.size(), 1u);
  EXPECT_EQ(job.diagnostics[0].offset, 0u);
  EXPECT_NE(job.diagnostics[0].message.find("announces 10 data bytes"), std::string::npos);
}

// Rows that would blow up memory are capped: a page's raster has a ceiling.
TEST(StreamDecoder, DecodedRasterIsCapped) {
  StreamOptions options;
  options.maxPageRasterBytes = 1000;
  std::string stream = Esc("*r1A") + Esc("*b2m2W") + Bytes({0x81, 0x00});
  for (int i = 0; i < 20; ++i) stream += Esc("*b2W") + Bytes({0x81, 0x00});
  const StreamJob job = DecodeStream(stream, options);
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].summary.rows, 21u);
  EXPECT_EQ(job.pages[0].rows.size(), 7u);  // 7 rows of 128 bytes fit in 1000
  ASSERT_EQ(job.diagnostics.size(), 1u);
  EXPECT_NE(job.diagnostics[0].message.find("further rows are dropped"), std::string::npos);
}

// Random bytes and random cuts of valid streams never crash or loop, and no
// row grows past the limit.
TEST(StreamDecoder, SurvivesGarbage) {
  std::mt19937 random(7);
  const std::string valid[] = {
      Esc("*r1A") + Esc("*b9m6W") + Bytes({0x7F, 0xFF, 0xFF, 0x05, 0x01, 0x02}) + Esc("*rB"),
      Esc("*b1030m5W") + Bytes({0x00, 0x01, 0x01, 0x1F, 0xFF}),
      UEL + "@PJL ENTER LANGUAGE=HBP\n@G" + Bytes({0, 0, 3, 0x01, 0xBF, 0xFF}) + "@F",
  };
  StreamOptions options;
  options.maxRowBytes = 4096;
  for (int i = 0; i < 3000; ++i) {
    const std::string& base = valid[i % 3];
    std::string stream = base.substr(0, random() % (base.size() + 1));
    for (int n = static_cast<int>(random() % 24); n > 0; --n) stream += static_cast<char>(random() % 4 == 0 ? 0x1B : random());
    const StreamJob job = DecodeStream(stream, options);
    for (const RasterRow& row : job.AllRows()) ASSERT_LE(row.bytes.size(), options.maxRowBytes);
  }
}

}  // namespace
