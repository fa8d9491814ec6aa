// The row record and the row record encoders: blank and repeat forms, the
// command count, the sub-byte shift with its spill byte, strip starts, the
// binding shift, rows cut at the printer line and output cut at capacity.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/band_walk.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "raster/row_record.h"
#include "raster_methods_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

// A method-1028 stream of the given records, one escape sequence each.
std::string Stream1028(const Bytes& records, const std::vector<DWORD>& lengths) {
  std::string stream = "\x1b*b1028M";
  std::size_t at = 0;
  for (DWORD length : lengths) {
    stream += "\x1b*b" + std::to_string(length) + "W";
    stream.append(reinterpret_cast<const char*>(records.data() + at), length);
    at += length;
  }
  return stream;
}

class RowRecordTest : public RasterMethodsTest {
 protected:
  void SetUp() override { MakeDevice(600, CAPS_PJL | CAPS_ADVANCED_RASTER); }

  // Codes `rows` with `encode` one call per row (so that each record's
  // length is known) and decodes them as the printer would.
  template <class Encode>
  StreamJob RoundTrip(const std::vector<Bytes>& rows, Encode encode) {
    Bytes records(rows.size() * 2048);
    std::vector<DWORD> lengths;
    DWORD used = 0;
    for (const Bytes& row : rows) {
      const BandRows one{const_cast<BYTE*>(row.data()), static_cast<DWORD>(row.size()), 1};
      const RecordRun run = encode(one, records.data() + used, static_cast<DWORD>(records.size() - used));
      EXPECT_EQ(run.rows, 1u);
      lengths.push_back(run.bytes);
      used += run.bytes;
    }
    return DecodeStream(Stream1028(records, lengths));
  }
};

TEST_F(RowRecordTest, BlankRepeatAndLiteralForms) {
  Bytes seed(16, 0);
  Bytes output(64);
  const Bytes row(16, 0);
  EXPECT_EQ(EncodeRowRecord(row.data(), seed.data(), 0, output.data(), 0, true), 1u);
  EXPECT_EQ(output[0], 0xFF);
  // Nothing changed: no commands, the printer repeats its seed row.
  EXPECT_EQ(EncodeRowRecord(row.data(), seed.data(), 16, output.data(), 5, true), 1u);
  EXPECT_EQ(output[0], 0x00);
  // One byte changed at 12, behind 5 bytes of left offset: offset 17 needs an
  // extension byte (17 - 15).
  Bytes changed(16, 0);
  changed[12] = 0x3C;
  std::fill(seed.begin(), seed.end(), 0);
  ASSERT_EQ(EncodeRowRecord(changed.data(), seed.data(), 16, output.data(), 5, true), 4u);
  EXPECT_EQ(Bytes(output.begin(), output.begin() + 4), (Bytes{0x01, 15 << 3, 2, 0x3C}));
}

TEST_F(RowRecordTest, CountByteStopsAt254Commands) {
  // Every other byte changed: one command each until the last one takes the rest.
  Bytes row(600, 0);
  for (std::size_t i = 0; i < row.size(); i += 2) row[i] = static_cast<BYTE>(0x11 + i % 7);
  const StreamJob decoded = RoundTrip({row}, [&](const BandRows& rows, BYTE* out, DWORD capacity) {
    const RecordRun run = EncodeRowRecords(rows, out, capacity, 600, 0, Device());
    EXPECT_EQ(out[0], 254);
    return run;
  });
  ASSERT_EQ(decoded.Errors(), "");
  EXPECT_EQ(LinesOf(decoded.pages[0]).Bytes(0, 0, 600), row);
}

TEST_F(RowRecordTest, SubByteShiftKeepsTheSeedOfThePrinter) {
  // Rows that share bytes with the rows above, blank rows between them, and
  // rows that end in the last byte, so that the spill byte is sent.
  std::mt19937 random(7);
  std::vector<Bytes> rows;
  for (int r = 0; r < 60; ++r) {
    Bytes row(40, 0);
    if (r % 9 != 4) {
      for (BYTE& b : row) b = random() % 3 == 0 ? static_cast<BYTE>(random()) : 0;
      if (!rows.empty() && r % 3 == 0) {
        row = rows.back();
        row[random() % 40] ^= 0x81;
      }
      if (r % 5 == 0) row[39] = 0xFF;
    }
    rows.push_back(row);
  }
  for (BYTE shift : {0, 3, 7}) {
    SCOPED_TRACE(int{shift});
    Device()->subByteShift = shift;
    std::fill(SeedRow(Device()), SeedRow(Device()) + 41, 0);
    // Each call restarts the coded width, as a 1028 group does.
    const StreamJob decoded = RoundTrip(rows, [&](const BandRows& one, BYTE* out, DWORD capacity) {
      return EncodeRowRecords(one, out, capacity, 40, 8, Device());
    });
    ASSERT_EQ(decoded.Errors(), "");
    ExpectPage(rows, 0, 8 * 8 + shift, 624 * 8, decoded.pages[0]);
  }
}

TEST_F(RowRecordTest, OneRunShrinksAndGrowsTheCodedWidth) {
  // In one call a blank row clears only the width coded so far; rows after it
  // are coded against the cleared seed.
  std::vector<Bytes> rows = {Bytes(32, 0x5A), Bytes(32, 0), Bytes(32, 0), Bytes(32, 0)};
  rows[2][3] = 0x80;
  rows[3][31] = 0x01;
  Bytes packed;
  for (const Bytes& row : rows) packed.insert(packed.end(), row.begin(), row.end());
  Device()->subByteShift = 2;
  Bytes block(4096);
  const RecordRun run =
      EncodeRowRecords({packed.data(), 32, 4}, block.data() + 2, static_cast<DWORD>(block.size() - 2), 32, 3, Device());
  ASSERT_EQ(run.rows, 4u);
  // As one method-1030 block: 0x00, the row count, the records.
  block[0] = 0x00;
  block[1] = 4;
  const std::string stream = "\x1b*b1030M\x1b*b" + std::to_string(run.bytes + 2) + "W" +
                             std::string(reinterpret_cast<const char*>(block.data()), run.bytes + 2);
  const StreamJob decoded = DecodeStream(stream);
  ASSERT_EQ(decoded.Errors(), "");
  ExpectPage(rows, 0, 3 * 8 + 2, 624 * 8, decoded.pages[0]);
}

TEST_F(RowRecordTest, StripStartCodesEveryByte) {
  Bytes row(24, 0);
  row[5] = 0x42;
  BYTE* seed = SeedRow(Device());
  std::copy(row.begin(), row.end(), seed);  // the printer would repeat it
  Bytes records(1024);
  const BandRows one{row.data(), 24, 1};
  RecordRun run = EncodeRowRecords(one, records.data(), 1024, 24, 0, Device());
  EXPECT_EQ(run.bytes, 1u);  // N = 0
  // Coded as if the seed held nothing that matches: the five zeros, the
  // literal 0x42 and the eighteen zeros after it.
  run = EncodeRowRecordsStripStart(one, records.data(), 1024, 24, 0, Device());
  EXPECT_EQ(Bytes(records.begin(), records.begin() + run.bytes), (Bytes{3, 0x83, 0x00, 0x00, 0x42, 0x90, 0x00}));
}

TEST_F(RowRecordTest, ShiftedRowsMoveByWholePixelsAndAreCutAtTheRowWidth) {
  std::mt19937 random(11);
  std::vector<Bytes> rows;
  for (int r = 0; r < 12; ++r) {
    Bytes row(30);
    for (BYTE& b : row) b = static_cast<BYTE>(random());
    rows.push_back(row);
  }
  for (LONG shift : {11, -13, 0, 240, -240}) {
    SCOPED_TRACE(shift);
    const StreamJob decoded = RoundTrip(rows, [&](const BandRows& one, BYTE* out, DWORD capacity) {
      return EncodeRowRecordsShifted(one, out, capacity, 30, 2, Device(), shift);
    });
    ASSERT_EQ(decoded.Errors(), "");
    std::vector<Bytes> expected;
    for (const Bytes& row : rows) {
      Bytes placed(30);
      PlaceRow(row.data(), 30, shift, placed.data(), 30);
      expected.push_back(placed);
    }
    ExpectPage(expected, 0, 2 * 8, (2 + 30) * 8, decoded.pages[0]);
  }
}

TEST_F(RowRecordTest, RowsStopAtThePrinterLineAndTheOutputCapacity) {
  EXPECT_EQ(PrinterLineBytes(300), 312u);
  EXPECT_EQ(PrinterLineBytes(600), 624u);
  EXPECT_EQ(PrinterLineBytes(1200), 1248u);
  EXPECT_EQ(RowWidthOnLine(Device(), 1000, 10), 614u);
  EXPECT_EQ(RowWidthOnLine(Device(), 300, 10), 300u);
  EXPECT_EQ(RowWidthOnLine(Device(), 300, 700), 0u);

  // A row wider than the line: only its part on the line is sent.
  Bytes wide(1000, 0xC3);
  Bytes records(8192);
  RecordRun run = EncodeRowRecords({wide.data(), 1000, 1}, records.data(), 8192, 1000, 10, Device());
  const StreamJob decoded = DecodeStream(Stream1028(records, {run.bytes}));
  ASSERT_EQ(decoded.Errors(), "");
  ExpectPage({wide}, 0, 10 * 8, 624 * 8, decoded.pages[0]);

  // A row is coded only while a record of the worst kind still fits.
  Bytes five(5 * 100, 0x77);
  const BandRows rows{five.data(), 100, 5};
  EXPECT_EQ(EncodeRowRecords(rows, records.data(), RowRecordBound(100, 0) - 1, 100, 0, Device()).rows, 0u);
  EXPECT_EQ(EncodeRowRecords(rows, records.data(), RowRecordBound(100, 0), 100, 0, Device()).rows, 1u);
}

}  // namespace
