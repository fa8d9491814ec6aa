// PCL 5 raster as the widely used drivers send it (methods 1, 3 and 5, the
// presentation mode, the source raster width and height), PCL XL jobs passed
// over, repeated diagnostics summarised per page, and the first cursor
// position on PCL's first line.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "stream/decoder.h"
#include "stream/listing.h"
#include "support/stream_text.h"

namespace {

const std::string UEL = Esc("%-12345X");
using Bytes8 = std::vector<std::uint8_t>;

// The page's rows as (y, bytes).
std::vector<std::pair<std::int64_t, Bytes8>> RowsOf(const StreamJob& job) {
  std::vector<std::pair<std::int64_t, Bytes8>> rows;
  for (const RasterRow& row : job.AllRows()) rows.emplace_back(row.y, row.bytes);
  return rows;
}

// Each method decoded against the seed row as the printer keeps it: the last
// row decoded, zeroed at Start Raster and kept across a method switch.
TEST(StreamRaster, MethodsDecodeAgainstTheSeedRow) {
  const struct {
    const char* name;
    std::string rows;  // sent after the cursor is put at 0, 0 and raster started there
    std::vector<std::pair<std::int64_t, Bytes8>> expected;
  } cases[] = {
      {"run_length", Esc("*b1m4W") + Bytes({0x02, 0xAA, 0x00, 0x0F}), {{0, {0xAA, 0xAA, 0xAA, 0x0F}}}},
      // Two bytes at offset 1, then one byte right after them.
      {"delta_replaces_in_the_seed",
       Esc("*b0m4W") + Bytes({0x11, 0x22, 0x33, 0x44}) + Esc("*b3m5W") + Bytes({0x21, 0xAA, 0xBB, 0x00, 0xCC}),
       {{0, {0x11, 0x22, 0x33, 0x44}}, {1, {0x11, 0xAA, 0xBB, 0xCC}}}},
      {"delta_empty_repeats", Esc("*b0m2W") + Bytes({0x12, 0x34}) + Esc("*b3m0W"), {{0, {0x12, 0x34}}, {1, {0x12, 0x34}}}},
      {"method_switch_keeps_seed", Esc("*b2m3W") + Bytes({0x01, 0x12, 0x34}) + Esc("*b3m2W") + Bytes({0x01, 0x56}),
       {{0, {0x12, 0x34}}, {1, {0x12, 0x56}}}},
      {"start_raster_zeroes_seed",
       Esc("*b0m2W") + Bytes({0xFF, 0xFF}) + Esc("*rB") + Esc("*r1A") + Esc("*b3m2W") + Bytes({0x01, 0x56}),
       {{0, {0xFF, 0xFF}}, {1, {0x00, 0x56}}}},
      // Literal, delta, 2 duplicates, 3 empty rows (they zero the seed), delta, run length.
      {"adaptive",
       Esc("*b5m29W") + Bytes({0, 0, 2, 0xAB, 0xCD, 3, 0, 2, 0x01, 0xEE, 5, 0, 2, 4, 0, 3, 3, 0, 2, 0x01, 0x11, 1, 0, 2,
                               0x01, 0x77}) +
           Bytes({5, 0, 0}),
       {{0, {0xAB, 0xCD}},
        {1, {0xAB, 0xEE}},
        {2, {0xAB, 0xEE}},
        {3, {0xAB, 0xEE}},
        {7, {0x00, 0x11}},
        {8, {0x77, 0x77}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamJob job = DecodeStream(Esc("*p0x0Y") + Esc("*r1A") + c.rows + Esc("*rB") + "\x0c");
    ASSERT_EQ(job.Errors(), "");
    EXPECT_EQ(RowsOf(job), c.expected);
  }
}

// A delta offset of 31 adds the bytes that follow while they are 255.
TEST(StreamRaster, DeltaRowOffsetExtension) {
  const StreamJob job = DecodeStream(Esc("*b3m4W") + Bytes({0x1F, 0xFF, 0x02, 0x80}) + Esc("*b3m3W") + Bytes({0x1F, 0x00, 0x01}));
  ASSERT_EQ(job.Errors(), "");
  const auto rows = job.AllRows();
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].bytes.size(), 289u);  // offset 31 + 255 + 2, one byte
  EXPECT_EQ(rows[0].bytes.back(), 0x80);
  EXPECT_EQ(std::count(rows[0].bytes.begin(), rows[0].bytes.end(), 0), 288);
  EXPECT_EQ(rows[1].bytes[31], 0x01);
  EXPECT_EQ(rows[1].bytes.back(), 0x80);
}

TEST(StreamRaster, BrokenRowsAreReportedAndMoveTheCursor) {
  const struct {
    const char* name;
    std::string row;
    const char* says;
  } cases[] = {
      {"run_length_odd", Esc("*b1m3W") + Bytes({0x01, 0xAA, 0x02}), "expected pairs"},
      {"delta_cut", Esc("*b3m2W") + Bytes({0x40, 0x01}), "replacement of 3 bytes expected, 1 left"},
      {"delta_extension_cut", Esc("*b3m1W") + Bytes({0x1F}), "offset extension expected"},
      {"delta_too_far", Esc("*b3m5W") + Bytes({0x1F, 0xFF, 0xFF, 0x00, 0x01}), "row limit"},
      {"adaptive_header_cut", Esc("*b5m2W") + Bytes({0, 0}), "header cut"},
      {"adaptive_bad_code", Esc("*b5m3W") + Bytes({6, 0, 0}), "row code 6"},
      {"adaptive_row_cut", Esc("*b5m4W") + Bytes({0, 0, 2, 0xFF}), "with 2 bytes, 1 left"},
  };
  StreamOptions options;
  options.maxRowBytes = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamJob job = DecodeStream(Esc("*p0x0Y") + c.row + Esc("*b0m1W") + "\x80", options);
    ASSERT_EQ(job.diagnostics.size(), 1u) << job.Errors();
    EXPECT_NE(job.diagnostics[0].message.find(c.says), std::string::npos) << job.Errors();
    const auto rows = job.AllRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().bytes, Bytes8{0x80}) << "the row after the broken one is read";
  }
  // A broken row takes its place: the next row lands one row further down.
  const StreamJob job = DecodeStream(Esc("*p0x0Y") + Esc("*b1m1W") + "\x01" + Esc("*b0m1W") + "\x80");
  ASSERT_EQ(job.AllRows().size(), 1u);
  EXPECT_EQ(job.AllRows()[0].y, 1);
}

// Esc*r#F, Esc*r#S and Esc*r#T hold for the raster graphic they precede.
TEST(StreamRaster, PresentationWidthAndHeight) {
  // Landscape rows run along the physical width unless Esc*r0F turns them with the page.
  const std::string landscape = Esc("&l1O") + Esc("*p40x0Y") + Esc("*r1A") + Esc("*b0m1W") + "\x80" + Esc("*rB");
  EXPECT_TRUE(DecodeStream(landscape).AllRows().at(0).advancesLeft);
  EXPECT_TRUE(DecodeStream(Esc("*r0F") + Esc("*r3F") + landscape).AllRows().at(0).advancesLeft);
  const auto turned = DecodeStream(Esc("*r0F") + landscape).AllRows().at(0);
  EXPECT_FALSE(turned.advancesLeft);
  EXPECT_EQ(turned.x, 40);
  EXPECT_TRUE(DecodeStream(Esc("*r0F") + Esc("E") + landscape).AllRows().at(0).advancesLeft) << "a reset restores 3";

  // The width crops each row to its dots.
  const StreamJob cropped = DecodeStream(Esc("*r12S") + Esc("*r1A") + Esc("*b0m3W") + Bytes({0xFF, 0xFF, 0xFF}) +
                                         Esc("*b3m2W") + Bytes({0x00, 0x0F}));
  ASSERT_EQ(cropped.Errors(), "");
  EXPECT_EQ(RowsOf(cropped)[0].second, (Bytes8{0xFF, 0xF0}));
  EXPECT_EQ(RowsOf(cropped)[1].second, (Bytes8{0x0F, 0xF0})) << "the seed keeps the whole row";

  // The height ends each raster graphic after its rows; the cursor stays there.
  std::string rows = Esc("*p0x0Y") + Esc("*r2T") + Esc("*r1A");
  for (int i = 0; i < 3; ++i) rows += Esc("*b0m1W") + "\x80";
  rows += Esc("*b5m3W") + Bytes({5, 0, 9}) + Esc("*rB") + Esc("*r1A") + Esc("*r9T") + Esc("*b0m1W") + "\x40" +
          Esc("*b1W") + "\x40" + Esc("*b1W") + "\x40";
  const StreamJob limited = DecodeStream(rows);
  ASSERT_EQ(limited.Errors(), "");
  const auto kept = RowsOf(limited);
  ASSERT_EQ(kept.size(), 4u) << "Esc*r9T inside the graphic is ignored";
  EXPECT_EQ(kept[1].first, 1);
  EXPECT_EQ(kept[2].first, 2);
  EXPECT_EQ(kept[3].first, 3);
  EXPECT_EQ(limited.cursorY, 4);
  EXPECT_EQ(limited.pages.at(0).summary.rows, 15u);
}

// The page summary and the listing name the methods and count every row,
// the empty rows of method 5 too.
TEST(StreamRaster, SummaryListsTheMethods) {
  const std::string stream = Esc("*r1A") + Esc("*b1m2W") + Bytes({0x00, 0xFF}) + Esc("*b3m0W") + Esc("*b5m6W") +
                             Bytes({4, 0, 10, 5, 0, 2}) + Esc("*rB") + "\x0c";
  const StreamJob job = DecodeStream(stream);
  ASSERT_EQ(job.Errors(), "");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].summary.methods, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(job.pages[0].summary.rows, 14u);
  const std::string text = FormatListing(job);
  EXPECT_NE(text.find("RASTER *bW run: 14 rows, 8 bytes, method 1, 3, 5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("methods 1 3 5, 14 rows"), std::string::npos) << text;
}

// A PCL XL job is one diagnostic and no page; what is not PCL XL is read as before.
TEST(StreamRaster, PclXlIsPassedOver) {
  const std::string xl = std::string(") HP-PCL XL;2;0;Comment\r\n") + Bytes({0xC0, 0x00, 0xF8, 0x86, 0x1B, 0x0C}) + "E\x0c\x0c" +
                         Bytes({0x1B, '*', 'b', 0x41, 0x44});
  const std::string pclPage = UEL + "@PJL ENTER LANGUAGE=PCL\n" + Esc("E") + Esc("*b0m1W") + "\x80" + "\x0c";
  const struct {
    const char* name;
    std::string stream;
    std::size_t pages;
    std::size_t xlJobs;       // diagnostics and listing entries naming PCL XL
    std::size_t diagnostics;  // in all
  } cases[] = {
      {"entered_by_pjl", UEL + "@PJL JOB\n@PJL ENTER LANGUAGE=PCLXL\n" + xl + UEL, 0, 1, 1},
      {"entered_by_pjl_spaced", UEL + "@pjl enter language = pclxl\r\n" + xl, 0, 1, 1},
      {"header_at_the_start", xl, 0, 1, 1},
      {"header_after_pjl", UEL + "@PJL SET RESOLUTION=600\n" + "(" + xl.substr(1), 0, 1, 1},
      {"ascii_binding_after_pjl", UEL + "@PJL\n" + "'" + xl.substr(1), 0, 1, 1},
      {"pcl_job_after_it", UEL + "@PJL ENTER LANGUAGE=PCLXL\n" + xl + pclPage + UEL, 1, 1, 1},
      {"pcl_job_before_it", pclPage + UEL + "@PJL ENTER LANGUAGE=PCLXL\n" + xl, 1, 1, 1},
      {"two_xl_jobs", UEL + xl + UEL + "@PJL ENTER LANGUAGE=PCLXL\n" + xl, 0, 2, 2},
      // Not PCL XL: read as PCL, as before.
      {"header_misspelt", ") HP-PCL XX;2;0\r\n", 1, 0, 0},
      {"header_cut", ") HP-PCL X", 1, 0, 0},
      {"header_not_at_the_start", "x) HP-PCL XL;2;0\r\n", 1, 0, 0},
      {"other_language", UEL + "@PJL ENTER LANGUAGE=POSTSCRIPT\n" + Esc("*b0m1W") + "\x80\x0c", 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamJob job = DecodeStream(c.stream);
    EXPECT_EQ(job.pages.size(), c.pages);
    EXPECT_EQ(job.diagnostics.size(), c.diagnostics) << job.Errors();
    const auto xlDiagnostics = std::count_if(job.diagnostics.begin(), job.diagnostics.end(), [](const StreamDiagnostic& d) {
      return d.message.find("PCL XL job of") != std::string::npos && d.message.find("not read") != std::string::npos;
    });
    EXPECT_EQ(static_cast<std::size_t>(xlDiagnostics), c.xlJobs);
    const auto xlEntries = std::count_if(job.listing.begin(), job.listing.end(),
                                         [](const ListingEntry& entry) { return entry.kind == "PCLXL"; });
    EXPECT_EQ(static_cast<std::size_t>(xlEntries), c.xlJobs);
  }
}

// Past the first three of a kind on a page, diagnostics are counted on one line.
TEST(StreamRaster, RepeatedDiagnosticsAreSummarisedPerPage) {
  std::string stream;
  std::vector<std::size_t> offsets;
  for (int i = 0; i < 10; ++i) {
    offsets.push_back(stream.size());
    stream += Esc("*b1m" + std::to_string(i % 2 == 0 ? 1 : 3) + "W") + std::string(i % 2 == 0 ? 1 : 3, '\x01');
  }
  stream += Esc("*b7m1W") + "x" + Esc("*b1W") + "x" + "\x0c";
  for (int i = 0; i < 3; ++i) stream += Esc("*b1m1W") + "\x01";
  const StreamJob job = DecodeStream(stream);
  std::vector<std::string> lines;
  for (const StreamDiagnostic& d : job.diagnostics) lines.push_back(FormatDiagnostic(d));
  ASSERT_EQ(lines.size(), 3u + 1u + 2u + 3u) << job.Errors();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(job.diagnostics[i].offset, offsets[i]);
  EXPECT_NE(lines[3].find("method 7"), std::string::npos);
  EXPECT_NE(lines[4].find("method 7"), std::string::npos);
  EXPECT_EQ(lines[5], "offset " + std::to_string(offsets[3]) +
                          ": ... and 7 more of the same kind on page 1 (the first at offset 0: method 1 row: run-length "
                          "data of 1 bytes; expected pairs of a count and a byte)");
  for (int i = 6; i < 9; ++i) EXPECT_NE(lines[i].find("run-length"), std::string::npos) << "page 2 starts its own count";
  const std::string listing = FormatListing(job);
  EXPECT_NE(listing.find("and 7 more of the same kind on page 1"), std::string::npos);
}

// Before any positioning the cursor is on PCL's first line: 3/4 of the line
// spacing below the top margin, in the unit of measure of the moment.
TEST(StreamRaster, FirstCursorPositionIsOnTheFirstLine) {
  const std::string row = Esc("*r1A") + Esc("*b0m1W") + "\x80";
  EXPECT_EQ(DecodeStream(row).AllRows().at(0).y, 38);  // 37.5 at 300 units per inch
  EXPECT_EQ(DecodeStream(Esc("&u600D") + Esc("*t600R") + row).AllRows().at(0).y, 75);
  EXPECT_EQ(DecodeStream(Esc("*p0x100Y") + Esc("E") + row).AllRows().at(0).y, 38);
  EXPECT_EQ(DecodeStream(Esc("&l8D") + Esc("E") + row).AllRows().at(0).y, 38) << "the reset's line spacing";
}

}  // namespace
