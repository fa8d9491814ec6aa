// The device's writer: every byte of the print stream leaves the library
// here. Small writes are buffered (4096 bytes), large ones go to the spooler
// in chunks, the printer is switched between PCL and HP-GL/2 whenever the
// language of the bytes changes, and output can be diverted into the capture
// buffer. After a failed or short spooler write the device sends nothing more.
#pragma once

#include <array>
#include <initializer_list>
#include <span>

#include "base/format.h"
#include "core/device.h"

// Writes `length` bytes in the language `nextLanguage` names. False when the
// device's output has failed (now or before) or the arguments are bad.
bool WriteBytes(DeviceRecord* device, const void* bytes, DWORD length);
// WriteBytes of a NUL-terminated string.
bool WriteText(DeviceRecord* device, const char* text);
// Bytes in HP-GL/2 (the writer switches the printer to it first when needed).
bool WriteHpgl(DeviceRecord* device, const void* bytes, DWORD length);
// Hands an application's raw printer data to the spooler as they are, past the
// buffer and any capture: the pending bytes go first, then, when the printer
// may be in HP-GL/2, the return to PCL, then the pieces in order. Afterwards
// the printer's language and cursor are unknown, so the next write names its
// language and the next raster its position in full. False
// when the device's output has failed (now or before).
bool WriteThrough(DeviceRecord* device, std::initializer_list<std::span<const BYTE>> pieces);
// Sends the pending bytes; false when the spooler write fails or is short.
// Nothing is sent, and the answer is true, when nothing is pending or the
// device's output has already failed.
bool FlushOutput(DeviceRecord* device);
// Empties the buffer.
void ResetOutput(DeviceRecord* device);

// While one lives, the device's bytes go to the spooler: drawing hooks write
// between the band's sends, when the device otherwise holds its output back.
// Pending bytes are flushed on entry and on exit.
class DirectWrite {
 public:
  explicit DirectWrite(DeviceRecord* device);
  ~DirectWrite();
  DirectWrite(const DirectWrite&) = delete;
  DirectWrite& operator=(const DirectWrite&) = delete;

 private:
  DeviceRecord* device_;
  BYTE wasSending_;
};

// Formats with the library's formatter into 256 bytes and writes the result:
// its length, or -1 when the write failed.
int WriteFormattedArgs(DeviceRecord* device, const char* format, std::span<const FormatArg> args);
template <class... Args>
int WriteFormatted(DeviceRecord* device, const char* format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return WriteFormattedArgs(device, format, list);
}

// The numbers (24.8 fixed point) in the formatter's "%f" form, separated by
// single blanks. False when a write failed.
bool WriteFloatList(DeviceRecord* device, std::span<const LONG> values);

// Appends to the capture buffer (the writer diverts into it while capturing),
// buffer cannot grow the bytes are dropped; captured text is decoration that
// must not end the job.
void CaptureBytes(DeviceRecord* device, const void* bytes, DWORD length);
