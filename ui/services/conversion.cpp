#include "services/conversion.h"

#include <cstring>

#include "base/locale.h"
#include "modeldesc/load.h"
#include "pxwin/spooler.h"
#include "services/library.h"
#include "services/spooler_info.h"
#include "settings/defaults.h"
#include "settings/merge.h"
#include "settings/private_settings.h"
#include "settings/record_check.h"

namespace {

constexpr DWORD PRIVATE_SIGNATURE_OFFSET = 4;

SIZE_T RecordSize(const DEVMODEW& record) { return SIZE_T{record.dmSize} + record.dmDriverExtra; }

// How much of the input may be copied: all of it when its private section is
// this driver's, else its public part only, so that another driver's private
// bytes never land in ours.
SIZE_T CopyableSize(const DEVMODEW& input) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&input);
  DWORD signature = 0;
  if (input.dmDriverExtra >= PRIVATE_SIGNATURE_OFFSET + sizeof signature) {
    std::memcpy(&signature, bytes + input.dmSize + PRIVATE_SIGNATURE_OFFSET, sizeof signature);
  }
  return signature == PRIV_SIGNATURE ? RecordSize(input) : input.dmSize;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// The needed size out, and ERROR_INSUFFICIENT_BUFFER, for an output that cannot hold `needed` bytes.
bool RoomFor(DEVMODEW* output, LONG* size, LONG needed) {
  if (output != nullptr && *size >= needed) return true;
  *size = needed;
  return Fail(ERROR_INSUFFICIENT_BUFFER);
}

bool Convert(DEVMODEW* input, DEVMODEW* output, LONG* size) {
  if (input == nullptr || output == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!RoomFor(output, size, static_cast<LONG>(RecordSize(*output)))) return false;
  if (CopySettings(input, CopyableSize(*input), output, RecordSize(*output)) < 0) return Fail(ERROR_INVALID_PARAMETER);
  *size = static_cast<LONG>(RecordSize(*output));
  return true;
}

bool ConvertToOld(DEVMODEW* input, DEVMODEW* output, LONG* size) {
  if (!RoomFor(output, size, OLD_RECORD_SIZE)) return false;
  if (input == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::memset(output, 0, OLD_RECORD_SIZE);
  output->dmSpecVersion = OLD_RECORD_SPEC_VERSION;
  output->dmSize = OLD_RECORD_PUBLIC_SIZE;
  output->dmDriverVersion = OLD_RECORD_DRIVER_VERSION;
  output->dmDriverExtra = OLD_RECORD_PRIVATE_SIZE;
  if (CopySettings(input, CopyableSize(*input), output, OLD_RECORD_SIZE) < 0) return Fail(ERROR_INVALID_PARAMETER);
  // The copy names the version of the input's public part; the record is of the old one.
  output->dmSpecVersion = OLD_RECORD_SPEC_VERSION;
  *size = OLD_RECORD_SIZE;
  return true;
}

bool DriverDefault(LPWSTR printerName, DEVMODEW* output, LONG* size) {
  if (!RoomFor(output, size, sizeof(SettingsRecord))) return false;
  *size = sizeof(SettingsRecord);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName, &printer, nullptr)) return false;
  bool made = false;
  if (LocalBlock<DRIVER_INFO_2W> driver = FetchDriverInfo<DRIVER_INFO_2W>(printer, 2); driver) {
    if (ModelData* model = LoadModelData(driver->pDataFile, MODEL_LOAD_USER_INTERFACE); model != nullptr) {
      made = MakeDefaultSettings(reinterpret_cast<SettingsRecord*>(output), driver->pName, model, IsMetricLocale(),
                                 printer, StringModule());
      FreeModelData(model);
    }
  }
  ClosePrinter(printer);
  return made;
}

}  // namespace

BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded, DWORD fMode) {
  if (pcbNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  switch (fMode) {
    case CDM_CONVERT: return Convert(pdmIn, pdmOut, pcbNeeded);
    case CDM_CONVERT351: return ConvertToOld(pdmIn, pdmOut, pcbNeeded);
    case CDM_DRIVER_DEFAULT: return DriverDefault(pPrinterName, pdmOut, pcbNeeded);
    default: return FALSE;
  }
}

INT DrvDocumentEvent(HANDLE, HDC, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut) {
  if (iEsc == DOCUMENTEVENT_CREATEDCPRE && pvIn != nullptr && cbIn >= sizeof(DOCEVENT_CREATEDCPRE) &&
      pvOut != nullptr && cbOut >= sizeof(DEVMODEW*)) {
    DEVMODEW* record = static_cast<DOCEVENT_CREATEDCPRE*>(pvIn)->pdm;
    if (record != nullptr && IsPrivateSectionValid(record)) *static_cast<DEVMODEW**>(pvOut) = record;
  }
  return DOCUMENTEVENT_SUCCESS;
}
