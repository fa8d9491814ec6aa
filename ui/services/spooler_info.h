// The spooler's answers the library asks for (printer and driver
// information) in blocks of their own, and the text helpers those answers need.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pxwin/kernel.h"
#include "pxwin/spooler.h"

struct LocalFreeDeleter {
  void operator()(void* block) const { LocalFree(block); }
};
template <class Info>
using LocalBlock = std::unique_ptr<Info, LocalFreeDeleter>;

// The spooler's answer of a size-query call `call(buffer, size, needed)` in
// a new LocalAlloc block of at least `fixedSize` bytes; none when it fails.
template <class Call>
void* FetchSpoolerBlock(std::size_t fixedSize, Call call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < fixedSize) return nullptr;
  void* block = LocalAlloc(LPTR, needed);
  if (block == nullptr) return nullptr;
  if (!call(static_cast<LPBYTE>(block), needed, &needed)) {
    LocalFree(block);
    return nullptr;
  }
  return block;
}

// GetPrinterW at `level` (PRINTER_INFO_2W for 2, PRINTER_INFO_8W for 8).
template <class Info>
LocalBlock<Info> FetchPrinterInfo(HANDLE printer, DWORD level) {
  return LocalBlock<Info>(static_cast<Info*>(FetchSpoolerBlock(sizeof(Info), [&](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrinterW(printer, level, b, s, n);
  })));
}

// GetPrinterDriverW of the current environment at `level` (DRIVER_INFO_2W, DRIVER_INFO_3W).
template <class Info>
LocalBlock<Info> FetchDriverInfo(HANDLE printer, DWORD level) {
  return LocalBlock<Info>(static_cast<Info*>(FetchSpoolerBlock(sizeof(Info), [&](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrinterDriverW(printer, nullptr, level, b, s, n);
  })));
}

// Whether two texts are equal ignoring the case of ASCII letters, as the
// spooler compares names; none equals nothing.
bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b);
inline bool SameTextIgnoringCase(LPCWSTR a, LPCWSTR b) {
  return a != nullptr && b != nullptr && SameTextIgnoringCase(std::u16string_view(a), std::u16string_view(b));
}
// The text, none as empty.
inline std::u16string TextOf(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }
