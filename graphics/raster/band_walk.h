// What part of a band the family's own transfers visit: the rows of a band
// that lie on the page, and for vertical bands the byte columns that become
// printer rows, right to left.
#pragma once

#include "core/device.h"
#include "pxwin/winddi_types.h"

// The bytes of one printer row of a band: a row of a horizontal band, the
// band's height over 8 for a vertical one.
DWORD PrinterRowBytes(const DeviceRecord* device, const SURFOBJ& band);
// True when the band can be sent: a 1 bit per pixel bitmap whose printer
// rows the work area takes. A band that cannot be sent is made white again
// (when there is one), so that the page prints blank where it was.
bool ReadyToSend(const DeviceRecord* device, const SURFOBJ* band);

// True for the last band of the page.
bool IsLastBand(const DeviceRecord* device);
// The band's rows that lie on the page: the last band may hold fewer.
DWORD RowsOnPage(const DeviceRecord* device, const SURFOBJ& band);

// The byte columns of a vertical band that are sent, from `highest` down to
// `lowest`, and the printer rows to leave out at the start of the first
// column group.
struct ColumnRange {
  LONG highest;
  LONG lowest;
  DWORD drop;
};
// An unbanded page is drawn from column 0 of a surface wider than the page:
// the columns past the page's right edge are left out, unless the band's
// rows were mirrored, which moved those columns to the left end.
ColumnRange VisitedColumns(const DeviceRecord* device, const SURFOBJ& band, bool rowsMirrored);

// Band preparation: inverts the band (a set bit then means black) and
// mirrors its rows when the page asks for it.
void PrepareBand(const DeviceRecord* device, const SURFOBJ& band);

// Writes `row` (`rowBytes` bytes) moved right by `shift` pixels, left when
// negative, as `width` bytes at `out`; bits that come from outside the row
// are 0.
void PlaceRow(const BYTE* row, DWORD rowBytes, LONG shift, BYTE* out, DWORD width);
