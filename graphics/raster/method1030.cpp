#include "raster/method1030.h"

#include <algorithm>
#include <cstring>

#include "core/output.h"
#include "raster/band_prep.h"
#include "raster/band_walk.h"
#include "raster/blank_rows.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "raster/row_record.h"

namespace {

constexpr char START_METHOD[] = "\x1b*b1030M";
constexpr DWORD STRIP_ROWS = 128;
constexpr DWORD BLOCK_ROWS = 16;
constexpr DWORD BLOCK_HEADER_SIZE = 2;

// The rows of one band as the printer gets them, counted from the top of the
// page by the device's rowNumber.
struct RowSequence {
  DeviceRecord* device;
  DWORD width;       // bytes of a row on the printer line
  DWORD leftOffset;  // bytes in front of the rows
  DWORD pending;     // blank rows not yet written

  void Blank(DWORD rows) {
    // The printer's seed row is all zero after a blank row.
    if (pending == 0) std::memset(SeedRow(device), 0, width + 1);
    pending += rows;
    device->rowNumber += rows;
  }

  void WritePending() {
    WriteBlankBlocks(device, pending, device->rowNumber);
    pending = 0;
  }

  // `rows` as blocks that start at rowNumber and stay inside its strip.
  void Block(const BandRows& rows) {
    BYTE* data = RasterOutput(device) + BLOCK_HEADER_SIZE;
    const DWORD capacity = device->rasterWork.outputSize - BLOCK_HEADER_SIZE;
    for (DWORD done = 0; done < rows.count;) {
      const BandRows rest{rows.first + std::size_t{done} * rows.step, rows.step, rows.count - done};
      const RecordRun run = device->rowNumber % STRIP_ROWS == 0
                                ? EncodeRowRecordsStripStart(rest, data, capacity, width, leftOffset, device)
                                : EncodeRowRecords(rest, data, capacity, width, leftOffset, device);
      if (run.rows == 0) return;
      WriteRowBlock(device, data, run.bytes, run.rows);
      device->rowNumber += run.rows;
      done += run.rows;
    }
  }

  // `rows` cut where a strip ends.
  void StripBlocks(const BandRows& rows) {
    const DWORD first = std::min(rows.count, STRIP_ROWS - device->rowNumber % STRIP_ROWS);
    Block({rows.first, rows.step, first});
    if (first < rows.count) Block({rows.first + std::size_t{first} * rows.step, rows.step, rows.count - first});
  }

  // Blank rows at the end of a page are not sent; a page that ends with a
  // printed row gets one blank row.
  void Finish() {
    if (!IsLastBand(device)) {
      WritePending();
    } else if (pending == 0) {
      ++device->rowNumber;
      WriteBlankBlocks(device, 1, device->rowNumber);
    }
  }
};

RowSequence StartSequence(DeviceRecord* device, DWORD rowBytes) {
  const LONG offset = AdvancedLeftOffset(device, ADVANCED_1030);
  device->subByteShift = static_cast<BYTE>(offset % 8);
  const DWORD left = static_cast<DWORD>(offset / 8);
  RowSequence sequence{device, RowWidthOnLine(device, rowBytes, left), left, 0};
  if (device->bandIndex == 0) {
    const DWORD top = AdvancedTopBlankRows(device);
    device->rowNumber = top;
    sequence.pending = top;
    std::memset(SeedRow(device), 0, sequence.width + 1);
    WriteText(device, START_METHOD);
  }
  return sequence;
}

// How many rows the block that starts at `rowNumber` takes of `left` rows:
// 16 while the strip holds that many more, else the strip's rest.
DWORD BlockRows(DWORD rowNumber, DWORD left) {
  const DWORD inStrip = rowNumber % STRIP_ROWS;
  const DWORD rest = STRIP_ROWS - inStrip;
  if (left < BLOCK_ROWS) return std::min(rest, left);
  return inStrip <= STRIP_ROWS - BLOCK_ROWS ? BLOCK_ROWS : rest;
}

void TransferRows(DeviceRecord* device, const SURFOBJ& band) {
  RowSequence sequence = StartSequence(device, RowStride(band));
  ForEachPrintedRun(
      BandRowsOf(band, RowsOnPage(device, band)), sequence.width,
      [&](const BandRows& rest) {
        sequence.WritePending();
        const DWORD count = BlockRows(device->rowNumber, rest.count);
        sequence.Block({rest.first, rest.step, count});
        return count;
      },
      [&] { sequence.Blank(1); });
  sequence.Finish();
}

// Byte columns from the right, each giving one block of eight printer rows
// (two where a strip ends inside it).
void TransferColumns(DeviceRecord* device, const SURFOBJ& band) {
  RowSequence sequence = StartSequence(device, PrinterRowBytes(device, band));
  ColumnRange range = VisitedColumns(device, band, MirrorsRows(device));
  // Rows to leave out come off the blank rows above the page first.
  const DWORD fromTop = std::min(range.drop, sequence.pending);
  sequence.pending -= fromTop;
  device->rowNumber -= fromTop;
  range.drop -= fromTop;
  ForEachColumnGroup(
      device, band, range,
      [&](const BandRows& rows) {
        sequence.WritePending();
        sequence.StripBlocks(rows);
      },
      [&](DWORD rows) { sequence.Blank(rows); });
  sequence.Finish();
}

}  // namespace

void TransferBand1030(DeviceRecord* device, const SURFOBJ* band) {
  TransferBandBy(device, band, TransferRows, TransferColumns);
}
