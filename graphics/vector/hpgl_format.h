// The HP-GL/2 formatter: numbers and lengths written in the forms the
// printer's HP-GL/2 context reads.
#pragma once

#include <array>
#include <span>

#include "core/output.h"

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
