// The device's writer: every byte of the print stream leaves the library
// here. Small writes are buffered (4096 bytes), large ones go to the spooler
// in chunks, the printer is switched between PCL and HP-GL/2 whenever the
// language of the bytes changes, and output can be diverted into the capture
// buffer. After a failed or short spooler write the device sends nothing more.
#pragma once

#include <array>
#include <span>

#include "core/device.h"
#include "settings/format.h"

// Writes `length` bytes in the language `nextLanguage` names. False when the
// device's output has failed (now or before) or the arguments are bad.
bool WriteBytes(DeviceRecord* device, const void* bytes, DWORD length);
// WriteBytes of a NUL-terminated string.
bool WriteText(DeviceRecord* device, const char* text);
// Bytes in HP-GL/2 (the writer switches the printer to it first when needed).
bool WriteHpgl(DeviceRecord* device, const void* bytes, DWORD length);
// Sends the pending bytes; false when the spooler write fails or is short.
// Nothing is sent, and the answer is true, when nothing is pending or the
// device's output has already failed.
bool FlushOutput(DeviceRecord* device);
// Empties the buffer.
void ResetOutput(DeviceRecord* device);

// Formats with the library's formatter into 256 bytes and writes the result:
// its length, or -1 when the write failed.
int WriteFormattedArgs(DeviceRecord* device, const char* format, std::span<const FormatArg> args);
template <class... Args>
int WriteFormatted(DeviceRecord* device, const char* format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return WriteFormattedArgs(device, format, list);
}

// The HP-GL/2 formatter: ordinary characters as they are; after "%" an
// optional width (skipped) and one of "%", "c", "d" or "ld", "s", and the
// lengths in device pixels "m" (millimetres times plotScale), "w" (the pen
// width form) and "n" (plotter units). Any other conversion ends the format.
// False when a write failed.
bool WriteHpglFormattedArgs(DeviceRecord* device, const char* format, std::span<const FormatArg> args);
template <class... Args>
bool WriteHpglFormatted(DeviceRecord* device, const char* format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return WriteHpglFormattedArgs(device, format, list);
}

// The numbers (24.8 fixed point) in the formatter's "%f" form, separated by
// single blanks. False when a write failed.
bool WriteFloatList(DeviceRecord* device, std::span<const LONG> values);

// ---- the capture buffer ---------------------------------------------------------
// A capture buffer with room for `capacity` data bytes, from the device pool,
// reset; none when memory is short.
CaptureBuffer* NewCaptureBuffer(DeviceRecord* device, DWORD capacity);
// The captured bytes.
std::span<const BYTE> CapturedBytes(const CaptureBuffer* buffer);
// Empties the capture buffer (when the device has one); with `alsoPositions`
// it also forgets where the captured stream stands.
void ResetCapture(DeviceRecord* device, bool alsoPositions);
// Forgets where the captured stream stands (the next position is written in
// full), keeping what was captured.
void ResetCapturePositions(DeviceRecord* device);
// Appends to the capture buffer, growing it in steps of 2048 bytes. When the
// buffer cannot grow the bytes are dropped; captured text is decoration that
// must not end the job.
void CaptureBytes(DeviceRecord* device, const void* bytes, DWORD length);
