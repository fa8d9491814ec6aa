// The row record that methods 1028 and 1030 and the host-based personality
// share: one record per printer row, coded against the seed row the printer
// keeps (the device's copy of it is SeedRow). A blank row is the one byte
// 0xFF and clears the seed; any other row is a count byte N followed by N
// delta-row commands, the first of them offset from the left edge of the
// printer line.
#pragma once

#include "core/device.h"
#include "raster/band_prep.h"
#include "raster/row_encoders.h"

constexpr BYTE BLANK_ROW_RECORD = 0xFF;

// The widest printer line the family prints, in bytes: 312 per 300 dpi
// (1248 at 1200 dpi). Bytes of a row past it are not sent.
DWORD PrinterLineBytes(LONG resolution);
// The bytes a row holds inside the printer line when it starts `leftOffset`
// bytes into it: at most `rowBytes`, and never more than the seed row takes
// (with one byte to spare for a sub-byte shift).
DWORD RowWidthOnLine(const DeviceRecord* device, DWORD rowBytes, DWORD leftOffset);

// The most bytes one row record of up to `length` bytes takes when its first
// command is offset by `offset` bytes.
constexpr DWORD RowRecordBound(DWORD length, DWORD offset) { return 1 + DeltaRowBound(length, offset); }

// One row record of `length` bytes against `seed` (every byte counts as
// changed without `seedInUse`): the bytes written to `output`. A row of
// length 0 is the blank form. The seed is left as it was.
DWORD EncodeRowRecord(const BYTE* row, const BYTE* seed, DWORD length, BYTE* output, DWORD offset, bool seedInUse);

// What one call of the row record encoders did: the bytes written and the
// rows they cover.
struct RecordRun {
  DWORD bytes;
  DWORD rows;
};

// The records of `rows` into `output`, coded against the device's seed row,
// which keeps equal to what the printer holds: the width rows are coded over
// starts at the row width (plus the spill byte of a sub-byte shift while it
// lies on the printer line), shrinks to nothing at a blank row and grows
// again with the rows after it. Each row is shifted right by subByteShift.
// The encoder stops before a row whose record might not fit in `capacity`
// bytes; the caller sends what it got and goes on with the rest.
RecordRun EncodeRowRecords(const BandRows& rows, BYTE* output, DWORD capacity, DWORD rowWidth, DWORD leftOffset,
                           DeviceRecord* device);
// The same, the first row coded without seed (every byte of it counts as
// changed): the printer forgets its seed row at a strip start.
RecordRun EncodeRowRecordsStripStart(const BandRows& rows, BYTE* output, DWORD capacity, DWORD rowWidth,
                                     DWORD leftOffset, DeviceRecord* device);
// The same with every row moved by `shift` pixels instead of by
// subByteShift (right when positive), cut at the row width: the binding
// offset of the host-based personality.
RecordRun EncodeRowRecordsShifted(const BandRows& rows, BYTE* output, DWORD capacity, DWORD rowWidth,
                                  DWORD leftOffset, DeviceRecord* device, LONG shift);
