/*
 * Reads and writes single named values in the spooler's printer data. The 4-byte functions convert
 * between a number and its bytes, lowest byte first, so a value written by SetPrinterDword reads
 * back the same through GetPrinterDword. ReadPrinterValue handles values of unknown size by asking
 * for the size and then reading.
 */
#include "printer/printer_values.h"

#include <algorithm>

#include "pxwin/kernel.h"
#include "pxwin/registry.h"
#include "pxwin/spooler.h"

namespace {

// The spooler's functions name values through non-const pointers that they
// never write through.
LPWSTR ValueName(LPCWSTR name) { return const_cast<LPWSTR>(name); }

// A value that grows between the size query and the read is asked for again,
// a few times.
constexpr int READ_ATTEMPTS = 3;

}  // namespace

bool GetPrinterDword(HANDLE printer, LPCWSTR name, DWORD* value) {
  BYTE bytes[4];
  DWORD type = REG_NONE;
  DWORD needed = 0;
  // A shorter value also succeeds, so the size is compared as well. On failure *value is left
  // alone, and callers rely on that to keep their presets.
  if (GetPrinterDataW(printer, ValueName(name), &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS ||
      needed != sizeof bytes || (type != REG_DWORD && type != REG_BINARY)) {
    return false;
  }
  *value = DWORD{bytes[0]} | DWORD{bytes[1]} << 8 | DWORD{bytes[2]} << 16 | DWORD{bytes[3]} << 24;
  return true;
}

bool SetPrinterDword(HANDLE printer, LPCWSTR name, DWORD value) {
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  return SetPrinterDataW(printer, ValueName(name), REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
}

bool SetPrinterBinary(HANDLE printer, LPCWSTR name, const void* data, DWORD size) {
  return SetPrinterDataW(printer, ValueName(name), REG_BINARY,
                         static_cast<LPBYTE>(const_cast<void*>(data)), size) == ERROR_SUCCESS;
}

ValueReadResult ReadPrinterValue(HANDLE printer, LPCWSTR name, BYTE** block, DWORD* size) {
  DWORD needed = 0;
  DWORD status = GetPrinterDataW(printer, ValueName(name), nullptr, nullptr, 0, &needed);
  for (int attempt = 0; attempt < READ_ATTEMPTS; ++attempt) {
    // This judges the size query on the first pass and the previous read on later ones.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return VALUE_MISSING;
    const DWORD room = std::max<DWORD>(needed, 1);
    auto* bytes = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, room));
    if (bytes == nullptr) return VALUE_NO_MEMORY;
    // If the value grew from 10 to 20 bytes meanwhile, this fails with needed at 20, and the next
    // pass allocates that much.
    status = GetPrinterDataW(printer, ValueName(name), nullptr, bytes, room, &needed);
    if (status == ERROR_SUCCESS) {
      *block = bytes;
      *size = needed;
      return VALUE_READ;
    }
    LocalFree(bytes);
  }
  return VALUE_MISSING;
}
