// What part of a band the family's own transfers visit: the rows of a band
// that lie on the page, and for vertical bands the byte columns that become
// printer rows, right to left.
#pragma once

#include "core/device.h"
#include "pxwin/winddi_types.h"
#include "raster/band_prep.h"
#include "raster/raster_work.h"

// The bytes of one printer row of a band: a row of a horizontal band, the
// band's height over 8 for a vertical one.
DWORD PrinterRowBytes(const DeviceRecord* device, const SURFOBJ& band);
// True when the band can be sent: a 1 bit per pixel bitmap whose printer
// rows the work area takes. A band that cannot be sent is made white again
// (when there is one), so that the page prints blank where it was.
bool ReadyToSend(const DeviceRecord* device, const SURFOBJ* band);

// True for the last band sent of the page.
bool IsLastBand(const DeviceRecord* device);
// True for the band at the page's bottom (left for vertical bands), the one
// that may be shorter; it is sent first when the band order is reversed.
bool IsPageEndBand(const DeviceRecord* device);
// The band's rows that lie on the page: the band at the page's end may hold
// fewer.
DWORD RowsOnPage(const DeviceRecord* device, const SURFOBJ& band);

// The byte columns of a vertical band that are sent, from `highest` down to
// `lowest`, and the printer rows to leave out at the start of the first
// column group.
struct ColumnRange {
  LONG highest;
  LONG lowest;
  DWORD drop;
};
// The columns of the band that lie on the page, from the right: the band at
// the page's end holds its page columns at its right end, and an unbanded
// page is drawn from column 0 of a surface wider than the page. Columns past
// the page in front of the first sent column are left out; mirrored rows
// (`rowsMirrored`) have moved the page columns to the other end.
ColumnRange VisitedColumns(const DeviceRecord* device, const SURFOBJ& band, bool rowsMirrored);

// Walks the printer rows of a vertical band one byte column group at a time,
// from `range.highest` down to `range.lowest`: `printed(rows)` gets the
// group's rows after the drop when any bit is set, `blank(count)` the number
// of those rows otherwise.
template <typename Printed, typename Blank>
void ForEachColumnGroup(DeviceRecord* device, const SURFOBJ& band, ColumnRange range, Printed printed, Blank blank) {
  const DWORD rowBytes = PrinterRowBytes(device, band);
  const BandRows rows = BandRowsOf(band, static_cast<DWORD>(band.sizlBitmap.cy));
  BYTE* group = GroupRows(device);
  const DWORD pitch = device->rasterWork.groupRowSize;
  for (LONG column = range.highest; column >= range.lowest; --column) {
    const DWORD drop = range.drop;
    range.drop = 0;
    if (TransposeColumnGroup(rows, static_cast<DWORD>(column), rowBytes, group, pitch)) {
      printed(BandRows{group + std::size_t{drop} * pitch, pitch, 8 - drop});
    } else {
      blank(8 - drop);
    }
  }
}

// Walks `rows` top down: `blank()` for each row with no set bit in its first
// `width` bytes; at a printed row, `printed(rest)` gets the rows from it to
// the end and answers how many of them it took (at least one).
template <typename Printed, typename Blank>
void ForEachPrintedRun(const BandRows& rows, DWORD width, Printed printed, Blank blank) {
  for (DWORD r = 0; r < rows.count;) {
    BYTE* row = rows.first + std::size_t{r} * rows.step;
    if (RowIsBlank(row, width)) {
      blank();
      ++r;
    } else {
      r += printed(BandRows{row, rows.step, rows.count - r});
    }
  }
}

// Sends a band through one of a method's two walks: `columns` for vertical
// bands, `rows` otherwise; a band that cannot be sent is only made white.
void TransferBandBy(DeviceRecord* device, const SURFOBJ* band, void (*rows)(DeviceRecord*, const SURFOBJ&),
                    void (*columns)(DeviceRecord*, const SURFOBJ&));

// Band preparation: inverts the band (a set bit then means black) and
// mirrors its rows when the page asks for it.
void PrepareBand(const DeviceRecord* device, const SURFOBJ& band);

// Writes `row` (`rowBytes` bytes) moved right by `shift` pixels, left when
// negative, as `width` bytes at `out`; bits that come from outside the row
// are 0.
void PlaceRow(const BYTE* row, DWORD rowBytes, LONG shift, BYTE* out, DWORD width);
