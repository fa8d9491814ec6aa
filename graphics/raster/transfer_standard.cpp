#include "raster/transfer_standard.h"

#include <algorithm>
#include <cstring>

#include "raster/band_prep.h"
#include "raster/band_walk.h"
#include "raster/commands.h"
#include "raster/raster_work.h"
#include "raster/row_encoders.h"

namespace {

constexpr int METHOD_NONE = 0;
constexpr int METHOD_PACKBITS = 2;
constexpr int METHOD_DELTA_ROW = 9;

// The rows of one band in the order they are sent: blank rows become one
// relative move along the axis rows advance on, and every other row covers
// at least the previous non-blank row's bytes, so that the seed row always
// equals what the printer holds.
struct RowSequence {
  DeviceRecord* device;
  RasterAxis axis;
  LONG direction;  // +1: rows advance down the page; -1: leftwards
  DWORD previous;  // the trimmed length of the last row sent
  DWORD blank = 0;
  bool sent = false;

  // How many bytes of a row with `trimmed` significant bytes are sent.
  DWORD Length(DWORD trimmed) const { return std::max(trimmed, previous); }

  // A row whose first Length(trimmed) bytes are printer data.
  void Row(const BYTE* row, DWORD trimmed) {
    const LONG length = static_cast<LONG>(Length(trimmed));
    if (blank > 0) {
      // Raster graphics restart after the skip, and the printer's seed row with them.
      EndRasterGraphics(device);
      Skip();
      SendRasterRow(device, row, -length);
    } else {
      SendRasterRow(device, row, device->lastMethod >= 0 ? length : -length);
    }
    previous = trimmed;
    sent = true;
  }

  void Skip() {
    if (blank == 0) return;
    MoveRelative(device, axis, direction * (static_cast<LONG>(blank) << device->unitShift));
    blank = 0;
  }

  // Ends raster graphics and moves past the trailing blank rows. Raster rows
  // have moved the cursor along the axis by an amount the cache does not
  // follow, so the axis is then unknown.
  void Finish() {
    EndRasterGraphics(device);
    Skip();
    if (sent) (axis == AXIS_X ? device->curX : device->curY) = POSITION_UNKNOWN;
  }
};

// A horizontal band: its rows go as they are, first the lowest in memory.
void TransferRows(DeviceRecord* device, const SURFOBJ& band) {
  const DWORD stride = RowStride(band);
  const DWORD count = RowsOnPage(device, band);
  MoveToX(device, 0);
  const BandRows rows = BandRowsOf(band, count);
  RowSequence sequence{device, AXIS_Y, 1, stride};
  for (DWORD r = 0; r < rows.count; ++r) {
    BYTE* row = rows.first + std::size_t{r} * rows.step;
    // White is all bits set until the row is inverted.
    const DWORD trimmed = TrimmedLength(row, stride, 0xFF);
    if (trimmed == 0) {
      ++sequence.blank;
      continue;
    }
    const DWORD length = sequence.Length(trimmed);
    InvertBytes(row, length);
    sequence.Row(row, trimmed);
    std::memset(row, 0xFF, length);
  }
  sequence.Finish();
  // Rows past the page's end are not sent but must be white for the next page.
  if (count < static_cast<DWORD>(band.sizlBitmap.cy)) ResetBand(band);
}

// A vertical band: byte columns from the right, each giving eight printer
// rows of the band's height.
void TransferColumns(DeviceRecord* device, const SURFOBJ& band) {
  const DWORD height = static_cast<DWORD>(band.sizlBitmap.cy);
  const DWORD rowBytes = (height + 7) / 8;
  MoveToY(device, 0);
  InvertBand(band);

  const ColumnRange range = VisitedColumns(device, band, false);
  DWORD drop = range.drop;
  const BandRows rows = BandRowsOf(band, height);
  BYTE* group = GroupRows(device);
  const DWORD pitch = device->rasterWork.groupRowSize;
  RowSequence sequence{device, AXIS_X, -1, rowBytes};
  for (LONG column = range.highest; column >= range.lowest; --column) {
    if (!TransposeColumnGroup(rows, static_cast<DWORD>(column), rowBytes, group, pitch)) {
      sequence.blank += 8 - drop;
      drop = 0;
      continue;
    }
    for (DWORD j = 0; j < 8; ++j) {
      if (drop > 0) {
        --drop;
        continue;
      }
      const BYTE* row = group + std::size_t{j} * pitch;
      const DWORD trimmed = TrimmedLength(row, rowBytes, 0);
      if (trimmed == 0) {
        ++sequence.blank;
      } else {
        sequence.Row(row, trimmed);
      }
    }
  }
  sequence.Finish();
  ResetBand(band);
}

}  // namespace

void TransferBandStandard(DeviceRecord* device, const SURFOBJ* band) {
  if (device == nullptr || !ReadyToSend(device, band)) return;
  device->lastMethod = -1;
  if (device->rotateBands) {
    TransferColumns(device, *band);
  } else {
    TransferRows(device, *band);
  }
}

bool SendRasterRow(DeviceRecord* device, const BYTE* row, LONG length) {
  const DWORD count = static_cast<DWORD>(length < 0 ? -static_cast<LONGLONG>(length) : length);
  // The output area is sized for rows that fit the seed row.
  if (count > device->rasterWork.seedSize || device->rasterWork.bytes == nullptr) return false;
  BYTE* output = RasterOutput(device);
  BYTE* seed = SeedRow(device);
  int method;
  DWORD encoded;
  const BYTE* data = output;
  if (length < 0) {
    DWORD equal = 0;
    for (DWORD p = 1; p < count; ++p) equal += row[p] == row[p - 1];
    if (equal > count / 3) {
      method = METHOD_PACKBITS;
      encoded = EncodePackBits(row, count, output, 0);
    } else {
      method = METHOD_NONE;
      encoded = count;
      data = row;
    }
  } else {
    method = METHOD_DELTA_ROW;
    encoded = EncodeDeltaRow(row, count, output, 0, seed).bytes;
  }
  std::memcpy(seed, row, count);
  return WriteRasterTransfer(device, method, encoded, data);
}
