#include "services/printer_events.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/locale.h"
#include "printer/printer_data.h"
#include "printer/printer_values.h"
#include "printer/tray_forms.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/registry.h"
#include "pxwin/spooler.h"
#include "services/library.h"
#include "services/model_cache.h"
#include "services/model_forms.h"
#include "services/service_policy.h"
#include "services/spooler_info.h"
#include "services/watermark_files.h"
#include "settings/defaults.h"

namespace {

constexpr DWORD PROCESSOR_LIST_ROOM = 2048;
constexpr INT SPOOLER_LANGUAGE_ROOM = 16;  // 15 characters and the NUL
constexpr char16_t DEFAULT_SPOOLER_LANGUAGE[] = u"1033";
constexpr std::size_t PROGRAM_NAME_LOOKED_AT = 16;
constexpr char16_t VENDOR_KEY[] = u"SOFTWARE\\corvane";
constexpr char16_t OLD_PROCESSOR_KEY[] = u"csplproc";

using RevertToPrinterSelfFunction = HANDLE (*)();
using ImpersonatePrinterClientFunction = BOOL (*)(HANDLE);

// The spooler's security context functions, found by name in its library.
struct SpoolerContext {
  HMODULE library = nullptr;
  RevertToPrinterSelfFunction revert = nullptr;
  ImpersonatePrinterClientFunction impersonate = nullptr;
};

bool FindSpoolerContext(SpoolerContext& context) {
  context.library = LoadLibraryW(u"spoolss.dll");
  if (context.library == nullptr) return false;
  context.revert = reinterpret_cast<RevertToPrinterSelfFunction>(GetProcAddress(context.library, "RevertToPrinterSelf"));
  context.impersonate =
      reinterpret_cast<ImpersonatePrinterClientFunction>(GetProcAddress(context.library, "ImpersonatePrinterClient"));
  if (context.revert != nullptr && context.impersonate != nullptr) return true;
  FreeLibrary(context.library);
  context.library = nullptr;
  return false;
}

bool ProcessorInstalled() {
  BYTE buffer[PROCESSOR_LIST_ROOM];
  DWORD needed = 0;
  DWORD returned = 0;
  if (!EnumPrintProcessorsW(nullptr, nullptr, 1, buffer, sizeof buffer, &needed, &returned)) return false;
  const auto* processors = reinterpret_cast<const PRINTPROCESSOR_INFO_1W*>(buffer);
  return std::any_of(processors, processors + returned, [](const PRINTPROCESSOR_INFO_1W& processor) {
    return SameTextIgnoringCase(processor.pName, DRIVER_PRINT_PROCESSOR);
  });
}

// The language id the spooler side shows its texts in.
std::u16string SpoolerLanguage() {
  WCHAR text[SPOOLER_LANGUAGE_ROOM] = {};
  if (LoadStringW(StringModule(), IDS_SPOOLER_LANGUAGE, text, SPOOLER_LANGUAGE_ROOM) <= 0) {
    return DEFAULT_SPOOLER_LANGUAGE;
  }
  return text;
}

// Records the interface's language under the section of the model's status monitor.
void WriteLanguageRecord(HANDLE printer) {
  LocalBlock<PRINTER_INFO_2W> info = FetchPrinterInfo<PRINTER_INFO_2W>(printer, 2);
  if (!info) return;
  ModelData* model = AcquireModel(printer, true);
  if (model == nullptr) return;
  LocalBlock<SettingsRecord> record(static_cast<SettingsRecord*>(LocalAlloc(LPTR, sizeof(SettingsRecord))));
  if (record && MakeDefaultSettings(record.get(), info->pDriverName, model, IsMetricLocale(), printer, StringModule())) {
    const WCHAR* program = record->priv.statusMonitorProgram;
    const std::u16string section = LanguageRecordSection(
        std::u16string_view(program, std::find(program, program + std::size(record->priv.statusMonitorProgram), u'\0')));
    // A model without a status monitor has no section to write.
    if (!section.empty()) {
      WritePrivateProfileStringW(section.c_str(), LANGUAGE_RECORD_KEY, SpoolerLanguage().c_str(),
                                 LANGUAGE_RECORD_FILE);
    }
  }
  ReleaseModel(model);
}

// The key of the print processor's older releases is no longer read.
void RemoveOldProcessorKey() {
  HKEY vendor = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, VENDOR_KEY, 0, KEY_ALL_ACCESS, &vendor) != ERROR_SUCCESS) return;
  RegDeleteKeyW(vendor, OLD_PROCESSOR_KEY);
  RegCloseKey(vendor);
}

// The steps of events 3 and 5 once the spooler's context is settled.
void PreparePrinter(LPWSTR printerName, INT event) {
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName, &printer, event == PRINTER_EVENT_INITIALIZE ? &full : nullptr)) return;
  if (ModelData* model = AcquireModel(printer, false); model != nullptr) {
    if (event == PRINTER_EVENT_INITIALIZE) UpgradePrivateData(printer, *model);
    RegisterModelForms(printer, *model);
    ReleaseModel(model);
  }
  RegisterPrintProcessor(printer);
  WriteLanguageRecord(printer);
  RemoveOldProcessorKey();
  ResetWatermarkFiles(printerName);
  ShareWatermarkFiles();
  ClosePrinter(printer);
}

}  // namespace

std::u16string LanguageRecordSection(std::u16string_view program) {
  std::u16string name(program.substr(0, std::min(program.size(), PROGRAM_NAME_LOOKED_AT)));
  name = name.substr(0, std::min(name.find(u'.'), name.size()));
  if (name.size() > 2) {
    char16_t& marker = name[name.size() - 3];
    marker = marker >= u'0' && marker <= u'9' ? static_cast<char16_t>(u'A' + (marker - u'0')) : u'Z';
  }
  return name;
}

bool UpgradePrivateData(HANDLE printer, const ModelData& model) {
  BYTE* stored = nullptr;
  DWORD size = 0;
  const ValueReadResult read = ReadPrinterValue(printer, PRINTER_DATA_VALUE, &stored, &size);
  if (read == VALUE_NO_MEMORY) return false;
  PrinterData* record = nullptr;
  if (read == VALUE_MISSING) {
    // A printer just created has none yet: it starts from the model's.
    record = MakeDefaultPrinterData(printer, &model, SETTINGS_FORM_USER_INTERFACE);
  } else {
    const WORD version = size >= 2 ? static_cast<WORD>(stored[0] | stored[1] << 8) : 0;
    if (version < PRINTER_DATA_VERSION || size >= PRINTER_DATA_SIZE) {
      record = static_cast<PrinterData*>(LocalAlloc(LPTR, sizeof(PrinterData)));
      if (record != nullptr) std::memcpy(record, stored, std::min<DWORD>(size, PRINTER_DATA_SIZE));
    }
    LocalFree(stored);
    if (record == nullptr) return false;
    if (record->pdVersion < PRINTER_DATA_VERSION) {
      record->pdVersion = PRINTER_DATA_VERSION;
      record->pdSize = PRINTER_DATA_SIZE;
    }
  }
  if (record == nullptr) return false;
  record->languageIndex = LanguageIndex(model, LibraryModule());
  const bool written = WritePrinterData(printer, record, PRINTER_DATA_SIZE);
  FreePrinterData(record);
  return written;
}

bool RegisterPrintProcessor(HANDLE printer) {
  if (!ProcessorInstalled()) {
    ApplyServicePolicy();
    std::u16string library = DRIVER_PROCESSOR_LIBRARY;
    std::u16string name = DRIVER_PRINT_PROCESSOR;
    if (!AddPrintProcessorW(nullptr, nullptr, library.data(), name.data())) return false;
  }
  LocalBlock<PRINTER_INFO_2W> info = FetchPrinterInfo<PRINTER_INFO_2W>(printer, 2);
  if (!info) return false;
  std::u16string processor = DRIVER_PRINT_PROCESSOR;
  info->pPrintProcessor = processor.data();
  return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info.get()), 0) != FALSE;
}

BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  if (DriverEvent != PRINTER_EVENT_INITIALIZE && DriverEvent != PRINTER_EVENT_CACHE_REFRESH) return TRUE;
  SpoolerContext context;
  HANDLE token = nullptr;
  if (DriverEvent == PRINTER_EVENT_CACHE_REFRESH) {
    if (!FindSpoolerContext(context)) return FALSE;
    token = context.revert();
  }
  PreparePrinter(pPrinterName, DriverEvent);
  if (context.library != nullptr) {
    if (token != nullptr) context.impersonate(token);
    FreeLibrary(context.library);
  }
  return TRUE;
}

BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  if (Level != 1 || pDriverUpgradeInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo);
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(info->pPrinterName, &printer, &full)) return FALSE;
  ModelData* model = AcquireModel(printer, false);
  bool upgraded = false;
  if (model != nullptr) {
    LibraryLock lock;
    RefreshModelForms(printer, *model);
    upgraded = UpgradePrivateData(printer, *model) && UpgradeTrayFormTable(printer);
  }
  ReleaseModel(model);
  ClosePrinter(printer);
  return upgraded ? TRUE : FALSE;
}
