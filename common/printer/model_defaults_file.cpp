/*
 * Sets up a printer's stored device values from an INI file chosen by its model.
 * ApplyModelDefaultsFile first needs a settings record, either the spooler's stored one or a newly
 * made one, because the record names the file and supplies the values that WriteDeviceValues
 * stores along with the accessories. The record is a local working copy: what lasts is the printer
 * data written from it. The accessories go first and the memory after them, since both steps write
 * the RAM value.
 */
#include "printer/model_defaults_file.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "base/locale.h"
#include "modeldesc/load.h"
#include "printer/device_values.h"
#include "printer/printer_values.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/spooler.h"
#include "settings/defaults.h"
#include "settings/record_check.h"

namespace {

constexpr DWORD PATH_ROOM = 1024;

// The number at `*text` by the Accessories rule; leaves `*text` after it.
DWORD AccessoryNumber(LPCWSTR* text) {
  LPCWSTR p = *text;
  while (*p == u' ' || *p == u'\t') ++p;
  const bool negative = *p == u'-';
  if (negative) ++p;
  DWORD value = 0;
  DWORD base = 10;
  for (;; ++p) {
    if (*p == u'x' || *p == u'X') {
      // The digits read so far stay and only the base changes, so "12x3" is 12 × 16 + 3 = 195.
      base = 16;
    } else if (*p >= u'0' && *p <= u'9') {
      value = value * base + static_cast<DWORD>(*p - u'0');
    } else if (base == 16 && *p >= u'a' && *p <= u'f') {
      value = value * base + static_cast<DWORD>(*p - u'a' + 10);
    } else {
      break;
    }
  }
  *text = p;
  return negative ? 0u - value : value;
}

// A spooler Get call of the size-query kind, answered into a new LocalAlloc
// block; none when it fails.
template <class Call>
BYTE* QueryBlock(Call call) {
  DWORD needed = 0;
  BYTE* block = nullptr;
  DWORD room = 0;
  while (!call(block, room, &needed)) {
    LocalFree(block);
    // The first call passes no buffer and learns the size. A retry happens only when more room is
    // asked for than was given, so a call that keeps failing at the same size cannot loop forever.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= room) return nullptr;
    room = needed;
    block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, room));
    if (block == nullptr) return nullptr;
  }
  return block;
}

// The printer's stored default record when it is this driver's sound record.
bool StoredSettings(HANDLE printer, SettingsRecord* record) {
  BYTE* info = QueryBlock([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(printer, 2, buffer, size, needed);
  });
  if (info == nullptr) return false;
  const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(info)->pDevMode;
  // The sizes are tested before IsPrivateSectionValid looks at the private section, and the copy
  // must come before LocalFree because pDevMode points into the block.
  const bool sound = stored != nullptr && stored->dmSize == SETTINGS_PUBLIC_SIZE &&
                     stored->dmDriverExtra >= SETTINGS_PRIVATE_SIZE && IsPrivateSectionValid(stored);
  if (sound) std::memcpy(record, stored, sizeof *record);
  LocalFree(info);
  return sound;
}

// A new default record for the printer's driver and model.
bool NewSettings(HANDLE printer, SettingsRecord* record) {
  BYTE* info = QueryBlock([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer, nullptr, 2, buffer, size, needed);
  });
  if (info == nullptr) return false;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info);
  ModelData* model = LoadModelData(driver->pDataFile, MODEL_LOAD_USER_INTERFACE);
  const bool made = model != nullptr && MakeDefaultSettings(record, driver->pName, model, IsMetricLocale());
  FreeModelData(model);
  LocalFree(info);
  return made;
}

// The defaults file's path: C:\Windows\SysWOW64\<modelDefaultsName>.
bool DefaultsFilePath(const SettingsRecord& record, WCHAR (&path)[PATH_ROOM]) {
  const std::u16string_view name(record.priv.modelDefaultsName);
  // With an empty name the path would be the directory itself, which passes the caller's test that
  // the file exists.
  if (name.empty()) return false;
  const UINT length = GetSystemWow64DirectoryW(path, PATH_ROOM);
  // The two added ones are the backslash and the final null: a directory of 19 characters and a
  // name of 12 need 33. The test also catches the required size that the system returns when the
  // buffer is too small.
  if (length == 0 || length + 1 + name.size() + 1 > PATH_ROOM) return false;
  path[length] = u'\\';
  std::memcpy(path + length + 1, name.data(), name.size() * sizeof(WCHAR));
  path[length + 1 + name.size()] = u'\0';
  return true;
}

void ApplyAccessoriesSetting(HANDLE printer, SettingsRecord* record, LPCWSTR file) {
  WCHAR text[128];
  if (GetPrivateProfileStringW(MODEL_DEFAULTS_SECTION, u"Accessories", u"", text,
                               static_cast<DWORD>(std::size(text)), file) == 0) {
    return;
  }
  const DWORD accessories = ParseAccessories(text);
  // DEFACC is stored first; if that fails, the record and the other device values stay as they
  // were.
  if (!SetPrinterDword(printer, DEFAULT_ACCESSORIES_VALUE, accessories)) return;
  record->priv.accessoriesLow = static_cast<WORD>(accessories);
  record->priv.accessoriesHigh = static_cast<WORD>(accessories >> 16);
  ApplyAccessories(record);
  WriteDeviceValues(printer, record);
}

}  // namespace

DWORD ParseAccessories(LPCWSTR text) {
  const DWORD low = AccessoryNumber(&text);
  while (*text != u'\0' && *text != u',') ++text;
  DWORD high = 0;
  if (*text == u',') {
    ++text;
    high = AccessoryNumber(&text);
  }
  // The low part is not cut to 16 bits, so it can reach into the high part: "32,1" gives 65568,
  // but "-1,1" wraps round to 65535.
  return high * 65536u + low;
}

void ApplyModelDefaultsFile(HANDLE printer) {
  SettingsRecord record;
  if (!StoredSettings(printer, &record) && !NewSettings(printer, &record)) return;
  WCHAR file[PATH_ROOM];
  if (!DefaultsFilePath(record, file) || GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) return;

  ApplyAccessoriesSetting(printer, &record, file);
  // This has to follow the accessories, because WriteDeviceValues stores the record's own
  // installedMemoryMB as RAM and would overwrite the file's number.
  if (const UINT memory = GetPrivateProfileIntW(MODEL_DEFAULTS_SECTION, u"PrinterMemory", 0, file); memory != 0) {
    if (SetPrinterDword(printer, MEMORY_VALUE, memory)) SetPrinterDword(printer, DEFAULT_MEMORY_VALUE, memory);
  }
  // A missing entry reads as 1, the same as an explicit 1, and neither replaces a value the
  // printer already has.
  if (const UINT desk = GetPrivateProfileIntW(MODEL_DEFAULTS_SECTION, u"SupportDesk", 1, file); desk != 1) {
    SetPrinterDword(printer, SUPPORT_DESK_VALUE, desk);
  }
  if (const UINT update = GetPrivateProfileIntW(MODEL_DEFAULTS_SECTION, u"WebUpdate", 1, file); update != 1) {
    SetPrinterDword(printer, WEB_UPDATE_VALUE, update);
  }
}
