// The readers of printer data values: any bytes as a tray/form table (walked
// in memory, then read and converted from the printer data), as the
// printer-wide record, as the 4-byte device values, and as the "Accessories"
// text of a model defaults file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_printer.h"
#include "printer/device_values.h"
#include "printer/model_defaults_file.h"
#include "printer/printer_data.h"
#include "printer/printer_values.h"
#include "printer/tray_forms.h"
#include "pxwin/kernel.h"
#include "pxwin/registry.h"
#include "pxwin/spooler.h"
#include "settings/defaults.h"

namespace {

constexpr char MODEL_FILE[] =
    "*PPD-Adobe: \"4.3\"\n*NickName: \"Corvane Bittern\"\n*PrinterCaps: \"32768\"\n"
    "*DefaultPageSize: Letter\n*PageSize Letter: \"&l2A\"\n"
    "*OpenGroup: InstallableOptions/Options Installed\n"
    "*OpenUI *LowerTray: Boolean\n*DefaultLowerTray: True\n*LowerTray True: \"\"\n*LowerTray False: \"\"\n"
    "*CloseUI: *LowerTray\n"
    "*OpenUI *Feeder: Boolean\n*DefaultFeeder: True\n*Feeder True: \"\"\n*Feeder False: \"\"\n*CloseUI: *Feeder\n"
    "*CloseGroup: InstallableOptions\n*UIConstraints: *LowerTray True *Feeder True\n";

const FuzzPrinter& Printer() {
  static const FuzzPrinter printer([] {
    const std::filesystem::path file = FuzzWorkspace() / "FUZZ.PPD";
    std::ofstream(file, std::ios::binary) << MODEL_FILE;
    return file;
  }());
  return printer;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void SetValue(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, const_cast<LPBYTE>(data), size);
}

// Walks the table in memory: every name lies inside it and ends in NUL there.
void WalkTable(const BYTE* table, DWORD size) {
  const bool valid = IsTrayFormTableValid(table, size);
  TrayFormCursor cursor = FirstTrayFormEntry(table, size);
  TrayFormEntry entry;
  while (NextTrayFormEntry(&cursor, &entry)) {
    for (LPCWSTR name : {entry.trayName, entry.formName, entry.printerFormName}) {
      const auto* start = reinterpret_cast<const BYTE*>(name);
      Check(start >= table && start + 2 * (std::char_traits<WCHAR>::length(name) + 1) <= table + size);
    }
  }
  // A sound table's walk ends on its final empty string.
  if (valid) Check(cursor.next + 2 == table + size);
}

void ReadTables(HANDLE printer, const BYTE* data, DWORD size) {
  SetValue(printer, TRAY_FORM_TABLE_VALUE, REG_BINARY, data, size);
  SetPrinterDword(printer, TRAY_FORM_SIZE_VALUE, size);
  for (int pass = 0; pass < 2; ++pass) {
    DWORD tableSize = 0;
    if (BYTE* table = ReadTrayFormTable(printer, &tableSize)) {
      Check(IsTrayFormTableValid(table, tableSize));
      WalkTable(table, tableSize);
      LocalFree(table);
    }
    UpgradeTrayFormTable(printer);  // the second pass reads what it left
  }
}

void ReadRecords(const FuzzPrinter& fuzz, const BYTE* data, DWORD size) {
  SetValue(fuzz.printer, PRINTER_DATA_VALUE, REG_BINARY, data, size);
  SetPrinterDword(fuzz.printer, PRINTER_DATA_SIZE_VALUE, size);
  PrinterData* record = ReadPrinterData(fuzz.printer, fuzz.model);
  Check(record != nullptr && record->pdSize == PRINTER_DATA_SIZE && record->pdVersion >= PRINTER_DATA_VERSION &&
        record->installedOptionCount == 2);
  FreePrinterData(record);

  // The first bytes as each 4-byte value the records take in.
  BYTE word[4] = {};
  std::copy_n(data, std::min<DWORD>(size, 4), word);  // unlike memcpy, fine with no bytes at all
  for (LPCWSTR name : {FREE_MEMORY_VALUE, PRINTER_HALFTONES_VALUE, ACCESSORIES_VALUE, MEMORY_VALUE, TRAY1_VALUE,
                       TRAY2_VALUE, MP_TRAY_VALUE, UNDEFINED_TRAY_VALUE}) {
    SetValue(fuzz.printer, name, size % 2 == 0 ? REG_DWORD : REG_BINARY, word, 4);
  }
  FreePrinterData(MakeDefaultPrinterData(fuzz.printer, fuzz.model, SETTINGS_FORM_USER_INTERFACE));
  SettingsRecord settings;
  if (MakeDefaultSettings(&settings, u"Fuzz", fuzz.model, false)) {
    ReadDeviceValues(fuzz.printer, &settings);
    ApplyAccessories(&settings);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x20000) return 0;
  // The table's names are wide strings: read them from an aligned copy, as the
  // spooler's blocks are.
  const std::vector<BYTE> bytes(data, data + size);
  const DWORD length = static_cast<DWORD>(size);
  WalkTable(bytes.data(), length);

  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);  // an empty input may come as a null pointer
  ParseAccessories(text.c_str());

  const FuzzPrinter& fuzz = Printer();
  ReadTables(fuzz.printer, bytes.data(), length);
  ReadRecords(fuzz, bytes.data(), length);
  return 0;
}
