// The row encoders of PCL raster compression: PackBits (method 2) and delta
// row (method 9) with its literal and repeat commands. They work on plain
// buffers; the caller provides an output of at least the bound below.
#pragma once

#include "pxwin/types.h"

// The most bytes EncodePackBits writes for `length` bytes and `zeros` extra
// leading zeros.
constexpr DWORD PackBitsBound(DWORD length, DWORD zeros) { return 2 * length + 2 * (zeros / 128 + 1); }
// The most bytes EncodeDeltaRow writes for a row of `length` bytes, with an
// initial offset of `offset`: at most 254 commands, each a command byte with
// up to one extension byte plus one per 255 of its offset and of its count,
// at most one data byte per row byte, and a word of slack that short
// literals are copied through.
constexpr DWORD DeltaRowBound(DWORD length, DWORD offset) {
  return 3 * 254 + 2 * (length / 255 + 1) + offset / 255 + 1 + length + 8;
}

// Method 2 of `length` bytes, preceded by `zeros` zero bytes that are not in
// `row`; the encoded length.
DWORD EncodePackBits(const BYTE* row, DWORD length, BYTE* output, DWORD zeros);
// What EncodeDeltaRow wrote: the encoded length and the commands it holds.
struct DeltaRow {
  DWORD bytes;
  DWORD commands;
};
// Method 9 of `length` bytes against the first `length` bytes of `seed`, the
// first command offset by `offset` bytes. Without a seed (nullptr) every byte
// counts as changed. The seed is only read.
DeltaRow EncodeDeltaRow(const BYTE* row, DWORD length, BYTE* output, DWORD offset, const BYTE* seed);
// A delta-row literal command: `count` bytes replacing the row at `offset`;
// the bytes written.
DWORD WriteLiteralCommand(const BYTE* bytes, DWORD count, BYTE* output, DWORD offset);
// A delta-row repeat command: `value` `count` times (at least 2) at `offset`;
// the bytes written.
DWORD WriteRepeatCommand(BYTE value, DWORD count, BYTE* output, DWORD offset);
