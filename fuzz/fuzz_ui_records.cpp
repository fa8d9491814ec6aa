// The user-interface library's readers of records from outside: any bytes as
// the input of the settings conversion (modes 1 and 2), as a queued job's
// record for the print query and the document event, and as a printer's
// stored private data record for the upgrade.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_printer.h"
#include "printer/printer_data.h"
#include "printer/printer_values.h"
#include "pxwin/spooler.h"
#include "services/conversion.h"
#include "services/print_query.h"
#include "services/printer_events.h"
#include "settings/private_settings.h"

namespace {

const FuzzPrinter& Printer() {
  static const FuzzPrinter printer(PXDRV_SOURCE_DIR "/models/BITTERN.PPD");
  return printer;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A record as a caller hands it over: at least the bytes its header claims,
// the input's bytes first and zero after them.
std::vector<BYTE> CallerRecord(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> record(data, data + size);
  record.resize(std::max<std::size_t>(record.size(), offsetof(DEVMODEW, dmFields)));
  DEVMODEW header;
  std::memcpy(&header, record.data(), offsetof(DEVMODEW, dmFields));
  record.resize(std::max<std::size_t>(record.size(), std::size_t{header.dmSize} + header.dmDriverExtra));
  return record;
}

void Convert(std::vector<BYTE> input) {
  std::u16string name = u"Fuzz";
  SettingsRecord output{};
  LONG size = sizeof output;
  output.dm.dmSize = sizeof output.dm;
  output.dm.dmDriverExtra = sizeof output.priv;
  if (DrvConvertDevMode(name.data(), reinterpret_cast<DEVMODEW*>(input.data()), &output.dm, &size, CDM_CONVERT)) {
    Check(size == static_cast<LONG>(sizeof output) && output.dm.dmSize == sizeof output.dm);
  }
  std::vector<BYTE> old(OLD_RECORD_SIZE);
  size = OLD_RECORD_SIZE;
  if (DrvConvertDevMode(name.data(), reinterpret_cast<DEVMODEW*>(input.data()),
                        reinterpret_cast<DEVMODEW*>(old.data()), &size, CDM_CONVERT351)) {
    Check(size == OLD_RECORD_SIZE && reinterpret_cast<DEVMODEW*>(old.data())->dmSize == OLD_RECORD_PUBLIC_SIZE);
  }
}

void Query(const FuzzPrinter& fuzz, std::vector<BYTE> job) {
  WCHAR message[64];
  DEVQUERYPRINT_INFO info{sizeof info, 1, fuzz.printer, reinterpret_cast<DEVMODEW*>(job.data()), message, 64, 0};
  if (!DevQueryPrintEx(&info)) Check(info.cchNeeded > 0 && message[std::min<DWORD>(info.cchNeeded, 64) - 1] == 0);
  DOCEVENT_CREATEDCPRE input{nullptr, nullptr, reinterpret_cast<DEVMODEW*>(job.data()), FALSE};
  DEVMODEW* output = nullptr;
  Check(DrvDocumentEvent(fuzz.printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof input, &input, sizeof output,
                         &output) == DOCUMENTEVENT_SUCCESS);
}

void Upgrade(const FuzzPrinter& fuzz, const std::uint8_t* data, std::size_t size) {
  SetPrinterBinary(fuzz.printer, PRINTER_DATA_VALUE, data, static_cast<DWORD>(size));
  SetPrinterDword(fuzz.printer, PRINTER_DATA_SIZE_VALUE, static_cast<DWORD>(size));
  if (UpgradePrivateData(fuzz.printer, *fuzz.model)) {
    PrinterData* record = ReadPrinterData(fuzz.printer, fuzz.model);
    Check(record != nullptr && record->pdVersion >= PRINTER_DATA_VERSION && record->pdSize == PRINTER_DATA_SIZE);
    FreePrinterData(record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x4000) return 0;
  const FuzzPrinter& fuzz = Printer();
  const std::vector<BYTE> record = CallerRecord(data, size);
  Convert(record);
  Query(fuzz, record);
  Upgrade(fuzz, data, size);
  return 0;
}
