#include "raster/host_based.h"

#include <algorithm>
#include <cstring>

#include "core/output.h"
#include "raster/band_prep.h"
#include "raster/band_walk.h"
#include "raster/blank_rows.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "raster/row_record.h"
#include "settings/model_identity.h"

namespace {

constexpr DWORD GROUP_ROWS = 40;
constexpr DWORD GROUPS_PER_RECORD = 5;
constexpr DWORD FIRST_PAGE_RASTER_BYTES = 4096;
constexpr BYTE END_OF_PAGE[8] = {'@', 'G', 0x00, 0x00, 0x01, 0xFF, '@', 'F'};

// The rows of one band as "@G" records: blank rows wait until the next
// printed row, printed rows collect in the record being built.
struct RecordSequence {
  DeviceRecord* device;
  DWORD width;       // bytes of a row on the printer line
  DWORD leftOffset;  // bytes in front of the rows
  LONG shift;        // pixels the binding offset moves each row; 0: none
  DWORD pending = 0; // blank rows not yet written
  DWORD used = 0;    // data bytes of the record being built

  void Blank(DWORD rows) {
    // The printer's seed row is all zero after a blank row.
    if (pending == 0) std::memset(SeedRow(device), 0, width + 1);
    pending += rows;
  }

  // The pending blank rows (and, on the job's first page, the warm-up).
  void WritePending() {
    device->pageRasterBytes += WriteBlankRows(device, pending);
    pending = 0;
  }

  // Appends the records of `rows`, writing the record whenever it is full.
  void Append(const BandRows& rows) {
    BYTE* data = RasterOutput(device) + HOST_RECORD_HEADER_SIZE;
    const DWORD capacity = device->rasterWork.outputSize - HOST_RECORD_HEADER_SIZE;
    for (DWORD done = 0; done < rows.count;) {
      const BandRows rest{rows.first + std::size_t{done} * rows.step, rows.step, rows.count - done};
      const RecordRun run =
          shift != 0 ? EncodeRowRecordsShifted(rest, data + used, capacity - used, width, leftOffset, device, shift)
                     : EncodeRowRecords(rest, data + used, capacity - used, width, leftOffset, device);
      if (run.rows == 0 && used == 0) return;
      used += run.bytes;
      done += run.rows;
      if (done < rows.count) Flush();
    }
  }

  // Writes the record being built, if any.
  void Flush() {
    if (used == 0) return;
    BYTE* record = RasterOutput(device);
    PutHostRecordHeader(record, used);
    WriteBytes(device, record, HOST_RECORD_HEADER_SIZE + used);
    device->pageRasterBytes += HOST_RECORD_HEADER_SIZE + used;
    used = 0;
  }

  // Blank rows at the end of a page are not sent.
  void Finish() {
    Flush();
    if (!IsLastBand(device) && pending > 0) WritePending();
  }
};

// Rows are centred on an 8.5-inch line; the first band of a page starts with
// the blank rows of the top margin.
RecordSequence StartSequence(DeviceRecord* device, const SURFOBJ& band, LONG horizontalShift) {
  const LONG resolution = DeviceResolution(device);
  const LONG line = resolution * 85 / 10;
  const LONG extent = device->rotateBands ? band.sizlBitmap.cy : band.sizlBitmap.cx;
  const LONG offset = std::max<LONG>(0, (line - extent) / 2);
  device->subByteShift = static_cast<BYTE>(offset % 8);
  const DWORD left = static_cast<DWORD>(offset / 8);
  const DWORD width = RowWidthOnLine(device, PrinterRowBytes(device, band), left);
  // A binding shift takes the place of the sub-byte shift and adds to it.
  const LONG shift = horizontalShift == 0 ? 0 : horizontalShift + device->subByteShift;
  RecordSequence sequence{device, width, left, shift};
  if (device->bandIndex == 0) {
    std::memset(SeedRow(device), 0, width + 1);
    sequence.pending = TopOffsetRows(device, resolution);
  }
  return sequence;
}

void TransferRows(DeviceRecord* device, const SURFOBJ& band, const BindingShift& binding) {
  RecordSequence sequence = StartSequence(device, band, binding.horizontal);
  const BandRows rows = BandRowsOf(band, RowsOnPage(device, band));
  // A shift down drops the band's first rows; a shift up puts blank rows in
  // front of it and loses as many at its end.
  const DWORD r = binding.vertical > 0 ? std::min<DWORD>(static_cast<DWORD>(binding.vertical), rows.count) : 0;
  DWORD end = rows.count;
  if (binding.vertical < 0) {
    const DWORD up = std::min<DWORD>(static_cast<DWORD>(-binding.vertical), rows.count);
    sequence.Blank(up);
    end -= up;
  }
  ForEachPrintedRun(
      BandRows{rows.first + std::size_t{r} * rows.step, rows.step, end > r ? end - r : 0}, sequence.width,
      [&](const BandRows& rest) {
        sequence.WritePending();
        const DWORD count = std::min(GROUP_ROWS, rest.count);
        sequence.Append({rest.first, rest.step, count});
        sequence.Flush();
        return count;
      },
      [&] { sequence.Blank(1); });
  sequence.Finish();
}

// Byte columns from the right; five column groups (40 rows) to a record.
void TransferColumns(DeviceRecord* device, const SURFOBJ& band, const BindingShift& binding) {
  const DWORD rowBytes = PrinterRowBytes(device, band);
  RecordSequence sequence = StartSequence(device, band, binding.horizontal);
  const BandRows rows = BandRowsOf(band, static_cast<DWORD>(band.sizlBitmap.cy));
  BYTE* group = GroupRows(device);
  const DWORD pitch = device->rasterWork.groupRowSize;
  const ColumnRange range = VisitedColumns(device, band, MirrorsRows(device));
  const LONG columns = std::max<LONG>(0, range.highest - range.lowest + 1);
  // Printer rows the band may still send; a vertical binding shift costs its
  // rows at one end or the other.
  const DWORD vertical = static_cast<DWORD>(binding.vertical < 0 ? -binding.vertical : binding.vertical);
  const DWORD total = static_cast<DWORD>(columns) * 8 - std::min<DWORD>(range.drop, static_cast<DWORD>(columns) * 8);
  DWORD budget = total - std::min(vertical, total);
  DWORD drop = range.drop + (binding.vertical > 0 ? vertical : 0);
  if (binding.vertical < 0) sequence.Blank(std::min(vertical, total));
  DWORD groups = 0;
  for (LONG column = range.highest; column >= range.lowest && budget > 0; --column) {
    if (drop >= 8) {
      drop -= 8;
      continue;
    }
    const DWORD skip = drop;
    drop = 0;
    const DWORD count = std::min(8 - skip, budget);
    budget -= count;
    if (!TransposeColumnGroup(rows, static_cast<DWORD>(column), rowBytes, group, pitch)) {
      sequence.Flush();
      groups = 0;
      sequence.Blank(count);
      continue;
    }
    if (sequence.used == 0) sequence.WritePending();
    sequence.Append({group + std::size_t{skip} * pitch, pitch, count});
    if (++groups == GROUPS_PER_RECORD || column == range.lowest) {
      sequence.Flush();
      groups = 0;
    }
  }
  sequence.Finish();
}

}  // namespace

BindingShift HostBindingShift(const DeviceRecord* device, const SURFOBJ& band) {
  const DEVMODEW& dm = device->settings.dm;
  const PrivateSettings& priv = device->settings.priv;
  if (dm.dmDuplex == DMDUPLEX_SIMPLEX || !HasDuplexUnit(ModelNumber(priv)) || priv.bindingOffset == 0 ||
      !(priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES) || !(priv.bindingOptions & BINDING_OFFSET_ENABLED)) {
    return {0, 0};
  }
  LONG offset = DeviceResolution(device) * priv.bindingOffset / 254;
  const LONG width = band.sizlBitmap.cx;
  const LONG height = band.sizlBitmap.cy;
  if (offset > width || offset > height) offset = std::max<LONG>(0, std::min(width, height) - 32);
  const bool rotated = device->rotateBands != 0;
  const bool twoUp = priv.pagesPerSheet == 2;
  BindingShift shift{0, 0};
  const BYTE binding = static_cast<BYTE>(priv.duplexFlags & 0xFF);
  switch (binding) {
    case 0: shift.horizontal = offset; break;
    case 1: shift.horizontal = -offset; break;
    case 2: shift.vertical = -offset; break;
    case 3: shift.vertical = offset; break;
    case 4:
      if (rotated == twoUp) {
        shift.vertical = -offset;
      } else {
        shift.horizontal = offset;
      }
      break;
    case 5:
      if (rotated != twoUp) {
        shift.horizontal = -offset;
      } else {
        shift.vertical = offset;
      }
      break;
    default: break;
  }
  if (binding <= 3) {
    // Back sides move the other way; a separate first sheet turns the count.
    bool negate = device->pageCount % 2 == 0;
    if (priv.separateFirstSource && !(priv.sourceFlags & SOURCE_FLAG_FIRST_SHEET) && device->pageCount > 1) {
      negate = !negate;
    }
    if (negate) shift = {-shift.horizontal, -shift.vertical};
  }
  return shift;
}

void TransferBandHostBased(DeviceRecord* device, const SURFOBJ* band) {
  if (device == nullptr || !ReadyToSend(device, band)) return;
  PrepareBand(device, *band);
  const BindingShift binding = HostBindingShift(device, *band);
  if (device->rotateBands) {
    TransferColumns(device, *band, binding);
  } else {
    TransferRows(device, *band, binding);
  }
  ResetBand(*band);
}

void FinishHostBasedPage(DeviceRecord* device) {
  if (device->pageCount <= 1 && !(device->settings.priv.printerCaps & CAPS_NO_PAGE_PADDING) &&
      device->pageRasterBytes < FIRST_PAGE_RASTER_BYTES) {
    const DWORD missing = FIRST_PAGE_RASTER_BYTES - device->pageRasterBytes;
    const DWORD length = missing < 6 ? 1 : missing - HOST_RECORD_HEADER_SIZE;
    device->pageRasterBytes += WriteHostFillRecord(device, length);
  }
  WriteBytes(device, END_OF_PAGE, sizeof END_OF_PAGE);
}
