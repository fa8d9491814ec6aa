#include "printer/tray_forms.h"

#include <cstring>

#include "printer/printer_values.h"
#include "pxwin/kernel.h"

namespace {

constexpr DWORD ONE_WORD = 2;
constexpr DWORD MAX_TABLE_SIZE = 0xFFFF;  // what the size word can say

WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

void PutWord(BYTE* p, WORD value) {
  p[0] = static_cast<BYTE>(value);
  p[1] = static_cast<BYTE>(value >> 8);
}

// Bytes of the wide string at `p` with its NUL; 0 when it has no NUL before `end`.
DWORD StringBytes(const BYTE* p, const BYTE* end) {
  for (const BYTE* q = p; end - q >= static_cast<std::ptrdiff_t>(ONE_WORD); q += ONE_WORD) {
    if (q[0] == 0 && q[1] == 0) return static_cast<DWORD>(q - p) + ONE_WORD;
  }
  return 0;
}

enum class Step { ENTRY, END, BAD };

// Takes the entry at `*p`: three strings and, in the current form, the
// in-use word. At the empty string `*p` moves past it and the answer is End.
Step TakeEntry(const BYTE** p, const BYTE* end, bool inUseWord, TrayFormEntry* entry) {
  const BYTE* at = *p;
  const DWORD tray = StringBytes(at, end);
  if (tray == ONE_WORD) {
    *p = at + ONE_WORD;
    return Step::END;
  }
  if (tray == 0) return Step::BAD;
  const DWORD form = StringBytes(at + tray, end);
  if (form == 0) return Step::BAD;
  const DWORD printerForm = StringBytes(at + tray + form, end);
  if (printerForm == 0) return Step::BAD;
  const BYTE* after = at + tray + form + printerForm;
  if (inUseWord) {
    if (end - after < static_cast<std::ptrdiff_t>(ONE_WORD)) return Step::BAD;
    after += ONE_WORD;
  }
  if (entry != nullptr) {
    entry->trayName = reinterpret_cast<LPCWSTR>(at);
    entry->formName = reinterpret_cast<LPCWSTR>(at + tray);
    entry->printerFormName = reinterpret_cast<LPCWSTR>(at + tray + form);
    entry->inUse = inUseWord ? ReadWord(after - ONE_WORD) : 0;
  }
  *p = after;
  return Step::ENTRY;
}

// Whether the entries from `p` end on an empty string that ends at `end`;
// *entries gets their number.
bool EndsOnFinalEmptyString(const BYTE* p, const BYTE* end, bool inUseWord, DWORD* entries) {
  *entries = 0;
  for (;;) {
    switch (TakeEntry(&p, end, inUseWord, nullptr)) {
      case Step::ENTRY:
        ++*entries;
        break;
      case Step::END:
        return p == end;
      case Step::BAD:
        return false;
    }
  }
}

// The old table of `size` bytes in the current form, in a new LocalAlloc
// block; none when it is not sound, too large, or memory is short.
BYTE* ConvertOldTable(const BYTE* old, DWORD size, DWORD* newSize) {
  const BYTE* end = old + (size & ~(ONE_WORD - 1));
  DWORD entries = 0;
  if (!EndsOnFinalEmptyString(old, end, false, &entries)) return nullptr;
  const DWORD total = static_cast<DWORD>(end - old) + ONE_WORD + ONE_WORD * entries;
  if (total > MAX_TABLE_SIZE) return nullptr;
  auto* table = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, total));
  if (table == nullptr) return nullptr;
  PutWord(table, static_cast<WORD>(total));
  BYTE* out = table + ONE_WORD;
  for (const BYTE* p = old;;) {
    const BYTE* start = p;
    if (TakeEntry(&p, end, false, nullptr) != Step::ENTRY) break;
    std::memcpy(out, start, static_cast<std::size_t>(p - start));
    out += p - start;
    PutWord(out, 0);
    out += ONE_WORD;
  }
  PutWord(out, 0);
  *newSize = total;
  return table;
}

}  // namespace

bool IsTrayFormTableValid(const BYTE* table, DWORD size) {
  DWORD entries = 0;
  return table != nullptr && size >= 2 * ONE_WORD && size <= MAX_TABLE_SIZE && ReadWord(table) == size &&
         EndsOnFinalEmptyString(table + ONE_WORD, table + size, true, &entries);
}

BYTE* ReadTrayFormTable(HANDLE printer, DWORD* size) {
  DWORD storedSize = 0;
  if (!GetPrinterDword(printer, TRAY_FORM_SIZE_VALUE, &storedSize)) return nullptr;
  BYTE* table = nullptr;
  DWORD actual = 0;
  if (ReadPrinterValue(printer, TRAY_FORM_TABLE_VALUE, &table, &actual) != VALUE_READ) return nullptr;
  if (actual != storedSize || !IsTrayFormTableValid(table, actual)) {
    LocalFree(table);
    return nullptr;
  }
  *size = actual;
  return table;
}

TrayFormCursor FirstTrayFormEntry(const BYTE* table, DWORD size) {
  if (table == nullptr || size < ONE_WORD) return {table, table};
  return {table + ONE_WORD, table + size};
}

bool NextTrayFormEntry(TrayFormCursor* cursor, TrayFormEntry* entry) {
  if (cursor->next == nullptr) return false;
  const BYTE* p = cursor->next;
  if (TakeEntry(&p, cursor->end, true, entry) != Step::ENTRY) return false;
  cursor->next = p;
  return true;
}

bool WriteTrayFormTable(HANDLE printer, const BYTE* table, DWORD size) {
  if (!IsTrayFormTableValid(table, size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return SetPrinterDword(printer, TRAY_FORM_SIZE_VALUE, size) &&
         SetPrinterBinary(printer, TRAY_FORM_TABLE_VALUE, table, size);
}

bool UpgradeTrayFormTable(HANDLE printer) {
  DWORD storedSize = 0;
  if (!GetPrinterDword(printer, TRAY_FORM_SIZE_VALUE, &storedSize)) return true;
  BYTE* old = nullptr;
  DWORD size = 0;
  switch (ReadPrinterValue(printer, TRAY_FORM_TABLE_VALUE, &old, &size)) {
    case VALUE_MISSING:
      return true;
    case VALUE_NO_MEMORY:
      return false;
    case VALUE_READ:
      break;
  }
  bool upgraded = true;
  // A table whose two values disagree cannot be read; one whose size word is
  // right is of the current form already.
  if (size == storedSize && !(size >= ONE_WORD && ReadWord(old) == size)) {
    DWORD newSize = 0;
    BYTE* table = ConvertOldTable(old, size, &newSize);
    upgraded = table != nullptr && WriteTrayFormTable(printer, table, newSize);
    LocalFree(table);
  }
  LocalFree(old);
  return upgraded;
}
