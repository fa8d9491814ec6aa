#include "raster/row_record.h"

#include <algorithm>
#include <cstring>

#include "raster/band_walk.h"
#include "raster/raster_work.h"

namespace {

constexpr DWORD LINE_BYTES_PER_300_DPI = 312;
constexpr LONG HIGHEST_RESOLUTION = 1200;
// The widest row a record is coded from: the line at the highest resolution
// and the spill byte of a sub-byte shift.
constexpr DWORD PLACED_ROW_MAX = LINE_BYTES_PER_300_DPI * HIGHEST_RESOLUTION / 300 + 1;

// The state of one run of rows (one call of the encoders).
struct RowRecordEncoder {
  DeviceRecord* device;
  DWORD rowWidth;
  DWORD leftOffset;
  LONG shift;         // pixels every row moves right (negative: left)
  bool subByte;       // the shift is the sub-byte part of the left offset
  DWORD placedWidth;  // bytes a row covers after its shift
  DWORD active;       // bytes of the seed the next row is coded over
  bool seedInUse;     // false for a first row coded without seed
};

// The next row's record into `output`; the bytes written.
DWORD EncodeNext(RowRecordEncoder& encoder, const BYTE* row, BYTE* output) {
  BYTE* seed = SeedRow(encoder.device);
  BYTE placed[PLACED_ROW_MAX];
  const BYTE* source = row;
  DWORD covered;
  if (encoder.subByte) {
    // The shift carries the last byte's low bits into the spill byte.
    const DWORD trimmed = TrimmedLength(row, encoder.rowWidth, 0);
    covered = trimmed == 0 ? 0 : std::min(trimmed + (encoder.shift != 0 ? 1 : 0), encoder.placedWidth);
    if (covered != 0 && encoder.shift != 0) {
      PlaceRow(row, encoder.rowWidth, encoder.shift, placed, encoder.placedWidth);
      source = placed;
    }
  } else {
    if (encoder.shift != 0) {
      PlaceRow(row, encoder.rowWidth, encoder.shift, placed, encoder.placedWidth);
      source = placed;
    }
    covered = TrimmedLength(source, encoder.placedWidth, 0);
  }
  const bool seedInUse = encoder.seedInUse;
  encoder.seedInUse = true;
  if (covered == 0) {
    std::memset(seed, 0, encoder.active);
    encoder.active = 0;
    output[0] = BLANK_ROW_RECORD;
    return 1;
  }
  encoder.active = std::max(encoder.active, covered);
  const DWORD written = EncodeRowRecord(source, seed, encoder.active, output, encoder.leftOffset, seedInUse);
  std::memcpy(seed, source, encoder.active);
  return written;
}

RecordRun EncodeRun(RowRecordEncoder encoder, const BandRows& rows, BYTE* output, DWORD capacity) {
  RecordRun run{0, 0};
  if (SeedRow(encoder.device) == nullptr) return run;
  const DWORD bound = RowRecordBound(encoder.placedWidth, encoder.leftOffset);
  for (; run.rows < rows.count && capacity - run.bytes >= bound; ++run.rows) {
    run.bytes += EncodeNext(encoder, rows.first + std::size_t{run.rows} * rows.step, output + run.bytes);
  }
  return run;
}

// A run whose rows move right by the device's sub-byte shift; the spill byte
// is sent while it still lies on the printer line.
RowRecordEncoder SubByteEncoder(DeviceRecord* device, DWORD rowWidth, DWORD leftOffset, bool seedInUse) {
  const DWORD width = RowWidthOnLine(device, rowWidth, leftOffset);
  const BYTE shift = device->subByteShift & 7;
  const bool spill =
      shift != 0 && width + leftOffset < PrinterLineBytes(device->settings.dm.dmPrintQuality);
  const DWORD placed = width + (spill ? 1 : 0);
  return {device, width, leftOffset, shift, true, placed, placed, seedInUse};
}

}  // namespace

DWORD PrinterLineBytes(LONG resolution) {
  const LONG dpi = std::clamp<LONG>(resolution, 0, HIGHEST_RESOLUTION);
  return LINE_BYTES_PER_300_DPI * static_cast<DWORD>(dpi) / 300;
}

DWORD RowWidthOnLine(const DeviceRecord* device, DWORD rowBytes, DWORD leftOffset) {
  const DWORD line = PrinterLineBytes(device->settings.dm.dmPrintQuality);
  const DWORD room = leftOffset < line ? line - leftOffset : 0;
  const DWORD seed = device->rasterWork.seedSize > 0 ? device->rasterWork.seedSize - 1 : 0;
  return std::min({rowBytes, room, seed});
}

DWORD EncodeRowRecord(const BYTE* row, const BYTE* seed, DWORD length, BYTE* output, DWORD offset, bool seedInUse) {
  if (length == 0) {
    output[0] = BLANK_ROW_RECORD;
    return 1;
  }
  const DeltaRow encoded = EncodeDeltaRow(row, length, output + 1, offset, seedInUse ? seed : nullptr);
  output[0] = static_cast<BYTE>(encoded.commands);
  return encoded.bytes + 1;
}

RecordRun EncodeRowRecords(const BandRows& rows, BYTE* output, DWORD capacity, DWORD rowWidth, DWORD leftOffset,
                           DeviceRecord* device) {
  return EncodeRun(SubByteEncoder(device, rowWidth, leftOffset, true), rows, output, capacity);
}

RecordRun EncodeRowRecordsStripStart(const BandRows& rows, BYTE* output, DWORD capacity, DWORD rowWidth,
                                     DWORD leftOffset, DeviceRecord* device) {
  return EncodeRun(SubByteEncoder(device, rowWidth, leftOffset, false), rows, output, capacity);
}

RecordRun EncodeRowRecordsShifted(const BandRows& rows, BYTE* output, DWORD capacity, DWORD rowWidth,
                                  DWORD leftOffset, DeviceRecord* device, LONG shift) {
  const DWORD width = RowWidthOnLine(device, rowWidth, leftOffset);
  return EncodeRun({device, width, leftOffset, shift, false, width, width, true}, rows, output, capacity);
}
