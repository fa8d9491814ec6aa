// Resource lookups in the table a module exports (see pxwin/module.h).
#include "kernel/modules.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "kernel/ascii_case.h"

namespace {

// The number of a "#123" key, or none.
std::optional<DWORD> HashNumber(LPCWSTR key) {
  // A lone "#" is no number, so Matches goes on to compare it as a string.
  if (key[0] != u'#' || key[1] == u'\0') return std::nullopt;
  DWORD number = 0;
  for (LPCWSTR c = key + 1; *c != u'\0'; ++c) {
    // The bound is tested before the next digit goes in, so the number stays at or below 655359
    // and cannot wrap around to match a small id.
    if (*c < u'0' || *c > u'9' || number > 0xFFFF) return std::nullopt;
    number = number * 10 + static_cast<DWORD>(*c - u'0');
  }
  return number;
}

// Whether a lookup key (MAKEINTRESOURCEW number, "#number" or string) names
// an entry's type or name.
bool Matches(LPCWSTR key, DWORD number, LPCWSTR text) {
  // This test must come first: such a key is a number in pointer form, and HashNumber would read
  // through it.
  if (IS_INTRESOURCE(key)) return text == nullptr && number == reinterpret_cast<ULONG_PTR>(key);
  // A key of the form "#12" is settled here and is not tried as a string, so an entry whose text
  // is "#12" cannot be found by it.
  if (std::optional<DWORD> hashed = HashNumber(key)) return text == nullptr && number == *hashed;
  return text != nullptr && SameIgnoringCase<char16_t>(key, text);
}

// The entry behind a resource handle of the module, or none (ERROR_INVALID_HANDLE).
const PX_RESOURCE_ENTRY* EntryOf(HMODULE module, HRSRC resource) {
  const PX_RESOURCE_TABLE* table = ModuleResourceTable(module);
  const auto* entry = reinterpret_cast<const PX_RESOURCE_ENTRY*>(resource);
  // A handle is the address of an entry in the module's own table, as FindResourceW hands it out,
  // so one that points into another table is refused.
  if (table == nullptr || entry == nullptr || entry < table->entries || entry >= table->entries + table->count) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return entry;
}

}  // namespace

PXWINAPI HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const PX_RESOURCE_TABLE* table = ModuleResourceTable(module);
  if (table == nullptr || name == nullptr || type == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // Remembers whether the type exists at all, which decides between the two errors after the loop.
  bool typeFound = false;
  for (DWORD i = 0; i < table->count; ++i) {
    const PX_RESOURCE_ENTRY& entry = table->entries[i];
    if (!Matches(type, entry.type, entry.typeName)) continue;
    typeFound = true;
    if (Matches(name, entry.id, entry.name)) {
      return reinterpret_cast<HRSRC>(const_cast<PX_RESOURCE_ENTRY*>(&entry));
    }
  }
  SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

PXWINAPI HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const PX_RESOURCE_ENTRY* entry = EntryOf(module, resource);
  return entry == nullptr ? nullptr : const_cast<void*>(entry->bytes);
}

PXWINAPI DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const PX_RESOURCE_ENTRY* entry = EntryOf(module, resource);
  return entry == nullptr ? 0 : entry->size;
}

// LoadResource already answers the address of the bytes, so locking has nothing to convert.
PXWINAPI LPVOID LockResource(HGLOBAL resource) { return resource; }

// Resources live as long as their module; there is nothing to free.
PXWINAPI BOOL FreeResource(HGLOBAL) { return FALSE; }

PXWINAPI INT LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, INT size) {
  if (buffer == nullptr || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* text = nullptr;
  DWORD length = 0;
  // MAKEINTRESOURCEW keeps 16 bits, so a larger id would be cut down to some other string's id.
  HRSRC resource = id <= 0xFFFF ? FindResourceW(module, MAKEINTRESOURCEW(id), RT_STRING) : nullptr;
  if (resource != nullptr) {
    text = static_cast<const WCHAR*>(LockResource(LoadResource(module, resource)));
    length = text == nullptr ? 0 : SizeofResource(module, resource) / sizeof(WCHAR);
    // A stored terminator is not part of the length: 10 bytes holding "Open" and a NUL give 5
    // units, then 4.
    if (length > 0 && text[length - 1] == u'\0') --length;
  } else if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  }
  // Here `buffer` must have room for a pointer; it receives NULL when the string was not found.
  if (size == 0) {
    // The caller asked for a pointer to the resource itself.
    std::memcpy(buffer, &text, sizeof text);
    return static_cast<INT>(length);
  }
  // One unit is kept for the terminator, so a size of 5 copies at most 4. The size of 0 has
  // returned above, so the subtraction cannot go negative.
  const DWORD copied = std::min<DWORD>(length, static_cast<DWORD>(size - 1));
  if (copied > 0) std::memcpy(buffer, text, copied * sizeof(WCHAR));
  // A string that was not found leaves an empty string in the buffer.
  buffer[copied] = u'\0';
  return static_cast<INT>(copied);
}
