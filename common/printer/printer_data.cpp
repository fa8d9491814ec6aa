#include "printer/printer_data.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "base/locale.h"
#include "base/text.h"
#include "modeldesc/compiled_file.h"
#include "modeldesc/queries.h"
#include "printer/model_defaults_file.h"
#include "printer/printer_values.h"
#include "pxwin/kernel.h"
#include "pxwin/module.h"

namespace {

constexpr UINT ANSI_CODE_PAGE_WESTERN = 1252;

// A zeroed record with its version and size.
PrinterData* NewRecord() {
  auto* record = static_cast<PrinterData*>(LocalAlloc(LPTR, sizeof(PrinterData)));
  if (record != nullptr) {
    record->pdVersion = PRINTER_DATA_VERSION;
    record->pdSize = PRINTER_DATA_SIZE;
  }
  return record;
}

// Bytes of the standard memory: the value of the model's first memory option.
DWORD StandardMemory(const ModelData& model) {
  const OptionRecord* option = OptionAt(PredefinedFeature(model, FEATURE_VM_OPTION), 0);
  return option == nullptr ? 0 : reinterpret_cast<const MemoryOptionRecord*>(option)->memoryValue;
}

// How many installed options a record of the model carries.
WORD InstalledOptionCount(const ModelData& model) {
  return static_cast<WORD>(std::min<DWORD>(model.header.installableFeatureCount, INSTALLED_OPTIONS_ROOM));
}

// The installable features' defaults, made consistent under the model's
// constraints; a model with more installable features than the record has
// room for keeps the first 64. False when memory is short.
bool MakeInstalledOptions(PrinterData* record, const ModelData& model) {
  const WORD count = model.header.installableFeatureCount;
  BYTE* choices = record->installedOptions;
  if (count > INSTALLED_OPTIONS_ROOM) {
    choices = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, count));
    if (choices == nullptr) return false;
  }
  ResolveInstalledOptions(model, {choices, count});
  record->installedOptionCount = InstalledOptionCount(model);
  if (choices != record->installedOptions) {
    std::memcpy(record->installedOptions, choices, INSTALLED_OPTIONS_ROOM);
    LocalFree(choices);
  }
  return true;
}

// Whether "PrinterHT" holds a non-zero value of at most 4 bytes.
bool PrinterHalftones(HANDLE printer) {
  BYTE* value = nullptr;
  DWORD size = 0;
  if (ReadPrinterValue(printer, PRINTER_HALFTONES_VALUE, &value, &size) != VALUE_READ) return false;
  const bool set = size <= 4 && std::any_of(value, value + size, [](BYTE b) { return b != 0; });
  LocalFree(value);
  return set;
}

// The stored record, upgraded to the current version, in a new 108-byte
// block. VALUE_MISSING when it is absent, its two values disagree, or it is
// too short for its version.
ValueReadResult ReadStoredRecord(HANDLE printer, PrinterData** record) {
  DWORD storedSize = 0;
  if (!GetPrinterDword(printer, PRINTER_DATA_SIZE_VALUE, &storedSize)) return VALUE_MISSING;
  BYTE* value = nullptr;
  DWORD size = 0;
  const ValueReadResult read = ReadPrinterValue(printer, PRINTER_DATA_VALUE, &value, &size);
  if (read != VALUE_READ) return read;
  ValueReadResult result = VALUE_MISSING;
  const WORD version = size >= 2 ? static_cast<WORD>(value[0] | value[1] << 8) : 0;
  // An older record is taken with whatever it holds; a current one must be whole.
  if (size == storedSize && size >= 2 && (version < PRINTER_DATA_VERSION || size >= PRINTER_DATA_SIZE)) {
    *record = NewRecord();
    if (*record == nullptr) {
      result = VALUE_NO_MEMORY;
    } else {
      std::memcpy(*record, value, std::min<DWORD>(size, PRINTER_DATA_SIZE));
      (*record)->pdVersion = std::max(version, PRINTER_DATA_VERSION);
      (*record)->pdSize = PRINTER_DATA_SIZE;
      result = VALUE_READ;
    }
  }
  LocalFree(value);
  return result;
}

}  // namespace

PrinterData* MakeDefaultPrinterData(HANDLE printer, const ModelData* model, SettingsForm form) {
  if (model == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PrinterData* record = NewRecord();
  if (record == nullptr) return nullptr;
  record->freeMemory = StandardMemory(*model);
  if (DWORD kilobytes = 0; GetPrinterDword(printer, FREE_MEMORY_VALUE, &kilobytes)) {
    // A count of kilobytes too large for the byte field stays the largest it can.
    const ULONGLONG bytes = std::min<ULONGLONG>(ULONGLONG{kilobytes} * 1024, 0xFFFFFFFFu);
    record->freeMemory = std::max(static_cast<DWORD>(bytes), MIN_FREE_MEMORY);
  }
  record->jobTimeout = model->header.suggestedJobTimeout;
  record->waitTimeout = model->header.suggestedWaitTimeout;
  record->pdModelFileCrc = model->header.modelChecksum;
  if (!MakeInstalledOptions(record, *model)) {
    FreePrinterData(record);
    return nullptr;
  }
  if (PrinterHalftones(printer)) record->pdFlags |= PD_FLAG_PRINTER_HALFTONES;
  if (form == SETTINGS_FORM_USER_INTERFACE) {
    if (IsMetricLocale()) record->pdFlags |= PD_FLAG_METRIC;
    if (GetACP() != ANSI_CODE_PAGE_WESTERN) record->pdFlags |= PD_FLAG_NO_DEVICE_FONTS;
  }
  return record;
}

PrinterData* ReadPrinterData(HANDLE printer, const ModelData* model, SettingsForm form) {
  if (model == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PrinterData* record = nullptr;
  switch (ReadStoredRecord(printer, &record)) {
    case VALUE_NO_MEMORY:
      return nullptr;
    case VALUE_MISSING:
      return MakeDefaultPrinterData(printer, model, form);
    case VALUE_READ:
      break;
  }
  // The options belong to the model they were made for; a count that does not
  // fit the model means they were made for another (or were damaged).
  if (record->pdModelFileCrc != model->header.modelChecksum ||
      record->installedOptionCount != InstalledOptionCount(*model)) {
    record->pdModelFileCrc = model->header.modelChecksum;
    std::memset(record->installedOptions, 0, sizeof record->installedOptions);
    if (!MakeInstalledOptions(record, *model)) {
      FreePrinterData(record);
      return nullptr;
    }
  }
  return record;
}

void FreePrinterData(PrinterData* record) {
  if (record != nullptr) LocalFree(record);
}

bool WritePrinterData(HANDLE printer, const PrinterData* record, DWORD size) {
  if (record == nullptr || size < PRINTER_DATA_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  SetPrinterDword(printer, FREE_MEMORY_VALUE, record->freeMemory / 1024);
  const BYTE halftones[4] = {static_cast<BYTE>((record->pdFlags & PD_FLAG_PRINTER_HALFTONES) ? 1 : 0), 0, 0, 0};
  SetPrinterBinary(printer, PRINTER_HALFTONES_VALUE, halftones, sizeof halftones);
  ApplyModelDefaultsFile(printer);
  return SetPrinterDword(printer, PRINTER_DATA_SIZE_VALUE, size) &&
         SetPrinterBinary(printer, PRINTER_DATA_VALUE, record, size);
}

DWORD LanguageIndex(const ModelData& model, HMODULE stringModule) {
  const char* language = model.header.defaultLanguage;
  if (language == nullptr) return 0;
  WCHAR wanted[128];
  WideFromAnsi(wanted, language, static_cast<INT>(std::size(wanted)));
  for (DWORD k = 0; k <= LANGUAGE_INDEX_LAST; ++k) {
    WCHAR name[std::size(wanted)];
    if (LoadStringW(stringModule, IDS_LANGUAGE_NAME_FIRST + IDS_LANGUAGE_NAME_STEP * k, name,
                    static_cast<INT>(std::size(name))) > 0 &&
        EqualIgnoringCase(name, wanted)) {
      return k;
    }
  }
  return 0;
}

namespace {

constexpr SettingsField Field(const char* name, size_t offset, size_t size, FieldType type, size_t count = 0) {
  return {name, static_cast<WORD>(offset), type, static_cast<WORD>(count == 0 ? size : size / count),
          static_cast<WORD>(count), 0, nullptr, 0};
}

#define PD(m) #m, offsetof(PrinterData, m), sizeof(PrinterData::m)

using enum FieldType;

constexpr std::array PRINTER_DATA_FIELDS{
    Field(PD(pdVersion), U16),
    Field(PD(pdSize), U16),
    Field(PD(pdFlags), U32),
    Field(PD(freeMemory), U32),
    Field(PD(jobTimeout), U32),
    Field(PD(waitTimeout), U32),
    Field(PD(languageIndex), U32),
    Field(PD(reserved18), BYTES),
    Field(PD(pdModelFileCrc), U16),
    Field(PD(installedOptionCount), U16),
    Field(PD(installedOptions), U8, INSTALLED_OPTIONS_ROOM),
};

#undef PD

}  // namespace

std::span<const SettingsField> PrinterDataFields() { return PRINTER_DATA_FIELDS; }
