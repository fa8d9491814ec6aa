// The escapes the library answers and the reading of their input buffers,
// which come from applications: nothing is read past the size given.
#pragma once

#include <cstring>

#include "pxwin/ddi.h"

// The library's own DrvEscape numbers besides the engine's (pxwin/winddi_types.h).
constexpr ULONG GETPRINTABLEAREA = 42;
constexpr ULONG ESCAPE_PRIVATE_FD = 0x7FFFFFFD;
constexpr ULONG ESCAPE_PRIVATE_FE = 0x7FFFFFFE;
constexpr ULONG ESCAPE_HOLD_PAGES = 0x7FFFFFFF;  // pages start without output until the next document

// The value at the start of the input; false (ERROR_INVALID_PARAMETER) when
// the input is missing or shorter than it.
template <class Value>
bool ReadEscapeInput(ULONG cjIn, const void* pvIn, Value& value) {
  if (pvIn == nullptr || cjIn < sizeof value) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::memcpy(&value, pvIn, sizeof value);
  return true;
}

// The escape number QUERYESCSUPPORT asks about: 16 bits in an input of two or
// three bytes, else 32 bits.
inline bool ReadEscapeNumber(ULONG cjIn, const void* pvIn, ULONG& number) {
  if (cjIn >= sizeof(ULONG)) return ReadEscapeInput(cjIn, pvIn, number);
  WORD shortNumber = 0;
  if (!ReadEscapeInput(cjIn, pvIn, shortNumber)) return false;
  number = shortNumber;
  return true;
}
