// Blank rows and blocks of rows of the family's own raster methods, and the
// "@G" records of the host-based personality that carry them.
#pragma once

#include "core/device.h"

// A host-based raster record: "@G", a 3-byte big-endian length, the data.
constexpr DWORD HOST_RECORD_HEADER_SIZE = 5;
// The most data one record of blank rows holds, so that the record stays
// within the work area's 51000 output bytes.
constexpr DWORD HOST_BLANK_RECORD_MAX = 50995;
// Writes the header of a record of `length` data bytes into 5 bytes.
void PutHostRecordHeader(BYTE* header, DWORD length);
// A record of `length` data bytes of 0xFF; the bytes written.
DWORD WriteHostFillRecord(DeviceRecord* device, DWORD length);

// `count` blank rows. Printers with PJL take one-byte blank row records in
// one Esc*b sequence (method 1028); the host-based personality takes "@G"
// records of 0xFF bytes, preceded on the job's first page by a warm-up
// record where the printer asks for one. The bytes written.
DWORD WriteBlankRows(DeviceRecord* device, DWORD count);

// `count` blank rows of method 1030 that end just before row `rowAfter` of
// the page, as blocks cut at the 128-row strip boundaries, all in one Esc*b
// sequence.
void WriteBlankBlocks(DeviceRecord* device, DWORD count, DWORD rowAfter);

// A method-1030 block of `rows` row records: Esc*b#W, then 0x00, the row
// count and the `length` data bytes. The two bytes in front of `data` are
// the caller's and receive the block header.
void WriteRowBlock(DeviceRecord* device, BYTE* data, DWORD length, DWORD rows);
