#include "services/sheet_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/locale.h"
#include "modeldesc/queries.h"
#include "printer/device_values.h"
#include "printer/tray_forms.h"
#include "pxwin/spooler.h"
#include "services/companions.h"
#include "services/library.h"
#include "services/mailbox_files.h"
#include "services/model_cache.h"
#include "services/model_forms.h"
#include "services/spooler_info.h"
#include "services/string_tables.h"
#include "settings/defaults.h"
#include "settings/merge.h"

namespace {

constexpr SIZE_T SHEET_HEAP_SIZE = 8192;
constexpr WORD DRIVER_VERSION = 345;
constexpr char16_t HELP_FILE_NAME[] = u"\\pscript.hlp";

LPWSTR HeapCopy(HANDLE heap, std::u16string_view text) {
  auto* copy = static_cast<LPWSTR>(HeapAlloc(heap, HEAP_ZERO_MEMORY, (text.size() + 1) * sizeof(WCHAR)));
  if (copy != nullptr) std::copy(text.begin(), text.end(), copy);
  return copy;
}

bool IsFilePort(LPCWSTR port) { return SameTextIgnoringCase(port, u"FILE:") || SameTextIgnoringCase(port, u"FILE"); }

DWORD NamedOptionCount(const ModelData& model, WORD featureIndex) {
  const FeatureRecord* feature = PredefinedFeature(model, featureIndex);
  DWORD count = 0;
  for (DWORD i = 0; i < OptionCount(feature); ++i) {
    const OptionRecord* option = OptionAt(feature, i);
    if (option->name != nullptr && option->name[0] != '\0') ++count;
  }
  return count;
}

// Settings that only the driver's print processor carries out.
void ClearProcessorSettings(SettingsRecord& record) {
  record.priv.pagesPerSheet = 1;
  record.priv.ticket.ticketPagesPerSheet = 1;
  record.priv.ticket.processorCollates = 0;
  record.priv.mailboxEnabled = 0;
  record.priv.collatePermitted = 0;
}

void StoreNames(SheetState& state) {
  WCHAR name[256] = {};
  DWORD size = std::size(name);
  if (GetComputerNameW(name, &size)) CopyNameField(state.computerName, name, SHEET_COMPUTER_NAME_ROOM);
  size = std::size(name);
  if (GetUserNameW(name, &size)) CopyNameField(state.userName, name, SHEET_USER_NAME_ROOM);
}

// Steps that need the model and the printer information; false when the
// state cannot be had.
bool FillState(SheetState& state, const DEVMODEW* input) {
  state.repairedDefaults = RepairPrinterDefaults(state.printer, state.model);
  LocalBlock<PRINTER_INFO_2W> info = FetchPrinterInfo<PRINTER_INFO_2W>(state.printer, 2);
  if (!info) return false;
  state.driverName = HeapCopy(state.heap, TextOf(info->pDriverName));
  if (state.driverName == nullptr) return false;
  CopyNameField(state.portName, TextOf(info->pPortName), SHEET_PORT_NAME_ROOM);
  state.helpPath = HelpFilePath(state.printer, state.heap);
  state.driverProcessor =
      SameTextIgnoringCase(info->pPrintProcessor, DRIVER_PRINT_PROCESSOR) && !IsFilePort(info->pPortName);

  SettingsRecord& record = state.settings;
  if (!MakeDefaultSettings(&record, state.driverName, state.model, IsMetricLocale(), state.printer, StringModule())) {
    return false;
  }
  const DEVMODEW* stored = info->pDevMode;
  if (stored != nullptr && stored->dmDriverVersion == DRIVER_VERSION) {
    MergeSettings(&record, stored, SIZE_T{stored->dmSize} + stored->dmDriverExtra, state.model, state.printer,
                  SETTINGS_FORM_USER_INTERFACE);
    // The printer's default record is shared by every user of the printer:
    // a secure-print PIN found there belongs to nobody's document.
    record.priv.holdPin = NO_HOLD_PIN;
    if (!state.repairedDefaults && input != nullptr) {
      MergeSettings(&record, input, SIZE_T{input->dmSize} + input->dmDriverExtra, state.model, state.printer,
                    SETTINGS_FORM_USER_INTERFACE);
    }
  }
  ReadDeviceValues(state.printer, &record);
  state.statusMonitorAvailable = IsStatusMonitorInstalled();
  state.remoteToolAvailable = IsRemoteToolInstalled();
  if (!state.driverProcessor) ClearProcessorSettings(record);
  DeriveTicket(&record, SETTINGS_FORM_USER_INTERFACE);
  state.multiplePageCount = NamedOptionCount(*state.model, FEATURE_MULTIPLE_PAGE);
  state.hrcCount = NamedOptionCount(*state.model, FEATURE_HRC);
  // A table of the older form is converted; one that cannot be leaves the
  // printer without tray assignments, which the pages show as such.
  UpgradeTrayFormTable(state.printer);
  RegisterModelForms(state.printer, *state.model);
  StoreNames(state);

  PrinterData* data = ReadPrinterData(state.printer, state.model, SETTINGS_FORM_USER_INTERFACE);
  if (data == nullptr) return false;
  state.printerData = *data;
  FreePrinterData(data);
  state.printerData.pdVersion = PRINTER_DATA_VERSION;
  state.printerData.pdSize = PRINTER_DATA_SIZE;
  return true;
}

}  // namespace

SheetState* CreateSheetState(HANDLE printer, const DEVMODEW* input) {
  HANDLE heap = HeapCreate(0, SHEET_HEAP_SIZE, 0);
  if (heap == nullptr) return nullptr;
  auto* state = static_cast<SheetState*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetState)));
  if (state == nullptr) {
    HeapDestroy(heap);
    return nullptr;
  }
  state->selfStart = state->selfEnd = state;
  state->printer = printer;
  state->heap = heap;
  state->model = AcquireModel(printer, true);
  if (state->model == nullptr || !FillState(*state, input)) {
    DestroySheetState(state);
    return nullptr;
  }
  return state;
}

void DestroySheetState(SheetState* state) {
  if (state == nullptr) return;
  delete state->mailbox;
  ReleaseModel(state->model);
  HeapDestroy(state->heap);
}

bool IsSheetState(const SheetState* state) {
  return state != nullptr && state->selfStart == state && state->selfEnd == state;
}

bool RepairPrinterDefaults(HANDLE printer, const ModelData* model) {
  LocalBlock<PRINTER_INFO_2W> info = FetchPrinterInfo<PRINTER_INFO_2W>(printer, 2);
  LocalBlock<PRINTER_INFO_8W> global = FetchPrinterInfo<PRINTER_INFO_8W>(printer, 8);
  if (!info || !global || info->pPrinterName == nullptr) return false;
  LocalBlock<SettingsRecord> fresh(static_cast<SettingsRecord*>(LocalAlloc(LPTR, sizeof(SettingsRecord))));
  if (!fresh || !MakeDefaultSettings(fresh.get(), info->pDriverName, model, IsMetricLocale(), printer, StringModule())) {
    return false;
  }
  const DEVMODEW* stored = global->pDevMode;
  if (stored == nullptr || (stored->dmSpecVersion == fresh->dm.dmSpecVersion &&
                            stored->dmDriverVersion == DRIVER_VERSION &&
                            stored->dmDriverExtra == fresh->dm.dmDriverExtra)) {
    return false;
  }
  std::u16string name(info->pPrinterName);
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE full = nullptr;
  if (!OpenPrinterW(name.data(), &full, &access)) return false;
  PRINTER_INFO_8W replacement{&fresh->dm};
  const bool stored8 = SetPrinterW(full, 8, reinterpret_cast<LPBYTE>(&replacement), 0) != FALSE;
  ClosePrinter(full);
  return stored8;
}

LPWSTR HelpFilePath(HANDLE printer, HANDLE heap) {
  if (LocalBlock<DRIVER_INFO_3W> driver = FetchDriverInfo<DRIVER_INFO_3W>(printer, 3);
      driver && driver->pHelpFile != nullptr && driver->pHelpFile[0] != u'\0') {
    return HeapCopy(heap, driver->pHelpFile);
  }
  LocalBlock<WCHAR> folder(static_cast<LPWSTR>(FetchSpoolerBlock(sizeof(WCHAR), [](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n);
  })));
  if (!folder) return nullptr;
  return HeapCopy(heap, std::u16string(folder.get()) + HELP_FILE_NAME);
}
