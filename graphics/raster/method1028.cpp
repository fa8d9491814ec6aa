#include "raster/method1028.h"

#include <algorithm>
#include <cstring>

#include "core/output.h"
#include "raster/band_prep.h"
#include "raster/band_walk.h"
#include "raster/blank_rows.h"
#include "raster/commands.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "raster/row_record.h"

namespace {

constexpr char RASTER_ROW[2] = {'*', 'b'};
constexpr char START_METHOD[] = "\x1b*b1028M";
constexpr BYTE LAST_BLANK_ROW[] = {0x1B, '*', 'b', '1', 'W', BLANK_ROW_RECORD};
constexpr DWORD GROUP_ROWS = 40;

// The rows of one band as the printer gets them: blank rows wait until the
// next printed row, printed rows go in groups of records.
struct RowSequence {
  DeviceRecord* device;
  DWORD width;       // bytes of a row on the printer line
  DWORD leftOffset;  // bytes in front of the rows
  DWORD pending;     // blank rows not yet written

  void Blank(DWORD rows) {
    // The printer's seed row is all zero after a blank row.
    if (pending == 0) std::memset(SeedRow(device), 0, width);
    pending += rows;
  }

  // The records of `rows` as one escape sequence: Esc*b#w, #w ..., #W.
  void Group(const BandRows& rows) {
    WriteBlankRows(device, pending);
    pending = 0;
    BYTE* output = RasterOutput(device);
    for (DWORD r = 0; r < rows.count; ++r) {
      const BandRows one{rows.first + std::size_t{r} * rows.step, rows.step, 1};
      const RecordRun run = EncodeRowRecords(one, output, device->rasterWork.outputSize, width, leftOffset, device);
      const char letter = r + 1 == rows.count ? 'W' : 'w';
      if (r == 0) {
        WriteNumberCommand(device, RASTER_ROW, static_cast<LONG>(run.bytes), letter);
      } else {
        WriteFormatted(device, "%u%c", run.bytes, letter);
      }
      WriteBytes(device, output, run.bytes);
    }
  }

  // Blank rows at the end of a page are not sent; a page that ends with a
  // printed row gets one blank row record.
  void Finish() {
    if (!IsLastBand(device)) {
      WriteBlankRows(device, pending);
    } else if (pending == 0) {
      WriteBytes(device, LAST_BLANK_ROW, sizeof LAST_BLANK_ROW);
    }
  }
};

RowSequence StartSequence(DeviceRecord* device, DWORD rowBytes) {
  device->subByteShift = 0;
  const DWORD left = static_cast<DWORD>(AdvancedLeftOffset(device, ADVANCED_1028) / 8);
  RowSequence sequence{device, RowWidthOnLine(device, rowBytes, left), left, 0};
  if (device->bandIndex == 0) {
    std::memset(SeedRow(device), 0, sequence.width);
    WriteText(device, START_METHOD);
    sequence.pending = AdvancedTopBlankRows(device);
  }
  return sequence;
}

void TransferRows(DeviceRecord* device, const SURFOBJ& band) {
  RowSequence sequence = StartSequence(device, RowStride(band));
  ForEachPrintedRun(
      BandRowsOf(band, RowsOnPage(device, band)), sequence.width,
      [&](const BandRows& rest) {
        const DWORD count = std::min(GROUP_ROWS, rest.count);
        sequence.Group({rest.first, rest.step, count});
        return count;
      },
      [&] { sequence.Blank(1); });
  sequence.Finish();
}

// Byte columns from the right, each giving eight printer rows.
void TransferColumns(DeviceRecord* device, const SURFOBJ& band) {
  RowSequence sequence = StartSequence(device, PrinterRowBytes(device, band));
  ForEachColumnGroup(
      device, band, VisitedColumns(device, band, MirrorsRows(device)),
      [&](const BandRows& rows) { sequence.Group(rows); }, [&](DWORD rows) { sequence.Blank(rows); });
  sequence.Finish();
}

}  // namespace

void TransferBand1028(DeviceRecord* device, const SURFOBJ* band) {
  TransferBandBy(device, band, TransferRows, TransferColumns);
}
