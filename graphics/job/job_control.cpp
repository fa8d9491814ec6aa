// The document and page entry points: a job's start, the start of each page
// and the job's end.
#include "job/job_control.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/entry_points.h"
#include "core/output.h"
#include "job/banding.h"
#include "job/host_job_header.h"
#include "job/macros.h"
#include "job/page_setup.h"
#include "job/pjl.h"
#include "pxwin/kernel.h"
#include "pxwin/spooler.h"
#include "raster/page_offsets.h"
#include "raster/registration.h"
#include "settings/model_identity.h"
#include "vector/hpgl_commands.h"
#include "vector/hpgl_state.h"
#include "text/download.h"

namespace {

constexpr DWORD JOB_INFO_LEVEL = 1;
// stateFlags bits of the page output that only a new job clears.
constexpr DWORD STATE_PAGE_BITS = 0x3F << 14 | 1u << 22;
// A page start is not due while any of these is set: the page is open, or the
// page output holds it.
constexpr DWORD STATE_NO_PAGE_START = 0x498000;
// What a page start ends: the reset, its kept setup and changed resolution,
// and bit 21 of the page output.
constexpr DWORD STATE_CLEARED_BY_PAGE =
    STATE_RESET_IN_JOB | 1u << 21 | STATE_KEEP_PAGE_SETUP | STATE_RESOLUTION_CHANGED;
constexpr DWORD STATE_CLEARED_BY_END = STATE_DOCUMENT_OPEN | STATE_FIRST_PAGE | 1u << 16 | STATE_RESET_IN_JOB;

// The answer of an entry point whose output may have failed.
BOOL OutputResult(const DeviceRecord* device) {
  if (!(device->stateFlags & STATE_WRITE_FAILED)) return TRUE;
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}

// A copy of `text` in the device pool; none for none or an empty text.
// False when memory is short.
bool CopyDocumentName(DeviceRecord* device, LPCWSTR text) {
  if (device->documentName != nullptr) PoolFree(device->pool, device->documentName);
  device->documentName = nullptr;
  if (text == nullptr || text[0] == u'\0') return true;
  const SIZE_T length = std::char_traits<WCHAR>::length(text);
  auto* copy = static_cast<LPWSTR>(PoolAlloc(device->pool, (length + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return false;
  std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  device->documentName = copy;
  return true;
}

// The job's document name as the spooler knows it, else the one the engine
// gave. False when memory is short.
bool TakeDocumentName(DeviceRecord* device, LPCWSTR given, DWORD jobId) {
  DWORD needed = 0;
  JOB_INFO_1W* job = nullptr;
  if (!GetJobW(device->printer, jobId, JOB_INFO_LEVEL, nullptr, 0, &needed) && needed >= sizeof(JOB_INFO_1W)) {
    job = static_cast<JOB_INFO_1W*>(LocalAlloc(LPTR, needed));
    if (job == nullptr) return false;
  }
  bool copied;
  if (job != nullptr &&
      GetJobW(device->printer, jobId, JOB_INFO_LEVEL, reinterpret_cast<LPBYTE>(job), needed, &needed)) {
    copied = CopyDocumentName(device, job->pDocument);
  } else {
    copied = CopyDocumentName(device, given);
  }
  LocalFree(job);
  return copied;
}

// The duplex side command of a host-based duplex-unit printer: "@O" and 1 for
// short-edge, 2 for long-edge duplex, 0 otherwise.
void WriteHostDuplex(DeviceRecord* device) {
  const BYTE command[] = {'@', 'O', HostDuplexCode(device->settings.dm.dmDuplex)};
  WriteBytes(device, command, sizeof command);
}

// The other pages' source on the page where it starts, for a job that gives
// the first page a source of its own.
void SelectOtherSource(DeviceRecord* device, DWORD page) {
  const PrivateSettings& priv = device->settings.priv;
  const bool duplexUnitJob = IsDuplexUnitJob(device);
  const bool firstSheet = duplexUnitJob && (priv.sourceFlags & SOURCE_FLAG_FIRST_SHEET);
  if (page != (firstSheet ? 3u : 2u)) return;
  if (IsPjlPrinter(device)) {
    device->towerCopies = 0;
    WritePageSetup(device, page);
    if (duplexUnitJob && !firstSheet) WritePclCommand(device, '&', 'l', device->settings.dm.dmDuplex - 1, 'S');
    return;
  }
  if (!(priv.printerCaps & CAPS_SOURCE_EACH_PAGE)) return;
  if (duplexUnitJob && !firstSheet && HasDuplexUnit(ModelNumber(priv)) &&
      (priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES)) {
    WriteHostDuplex(device);
  }
  WriteSourceForPage(device, page);
}

// A device that replaced another inside the job: the page setup and the
// resolution it brings.
void RestateAfterReset(DeviceRecord* device, DWORD page) {
  const bool keepSetup = (device->stateFlags & STATE_KEEP_PAGE_SETUP) != 0;
  const bool newResolution = (device->stateFlags & STATE_RESOLUTION_CHANGED) != 0;
  if (IsPjlPrinter(device)) {
    if (!keepSetup) {
      WriteSourceForPage(device, page);
      if (device->settings.priv.graphicsMode != 0) WritePictureFrame(device);
    }
    if (newResolution) WriteResolutionEscapes(device);
    return;
  }
  if (newResolution) {
    // The same code as the job header's: 1200 dpi is 15 here too.
    const BYTE command[] = {'@', 'L', HostResolutionCode(DeviceResolution(device))};
    WriteBytes(device, command, sizeof command);
  }
  if (!keepSetup && (device->settings.priv.printerCaps & CAPS_SOURCE_EACH_PAGE)) WriteSourceForPage(device, page);
}

}  // namespace

bool WriteLaterPageCommands(DeviceRecord* device) {
  const DWORD page = device->pageCount + 1;
  if (device->stateFlags & STATE_RESET_IN_JOB) {
    RestateAfterReset(device, page);
  } else if (device->settings.priv.separateFirstSource) {
    SelectOtherSource(device, page);
  }
  return !(device->stateFlags & STATE_WRITE_FAILED);
}

bool WriteJobTrailer(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  if (IsPjlPrinter(device)) {
    if (device->towerCopies != 0) WriteText(device, "\x1B~l01X");
    if (WantsMacroList(priv)) WriteBytes(device, "\x1B\r!8P", 5);
    char name[PJL_JOB_NAME_SIZE];
    PjlJobName(device, true, name);
    WriteText(device, "\x1B%-12345X");
    WriteFormatted(device, "@PJL EOJ NAME=\"%s\"\r\n", name);
    WriteText(device, "\x1B%-12345X");
  } else if (priv.sleepMode & 1) {
    WriteText(device, "@X");
  } else {
    const char command[] = {'@', 'T', static_cast<char>(priv.sleepMinutes & 0xFF), '@', 'X'};
    WriteBytes(device, command, sizeof command);
  }
  return !(device->stateFlags & STATE_WRITE_FAILED);
}

// Opens the job: the job state starts over and the document gets its name.
BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  DeviceRecord* device = CheckSurfaceDevice(pso);
  if (device == nullptr) return FALSE;
  device->stateFlags |= STATE_DOCUMENT_OPEN;
  // A device that replaced another carries the job on.
  if (device->stateFlags & STATE_RESET_IN_JOB) return TRUE;

  device->pageCount = 0;
  device->stateFlags &= ~STATE_PAGE_BITS;
  ResetHpglState(device);
  // No printer font is selected at the start of a job.
  device->textFontUniq = 0;
  device->textFontSubstituted = 0;
  device->quarterPointSize = 0;
  FreeDownloads(device);
  device->freeMemory = static_cast<LONG>(std::min<DWORD>(device->printerData->freeMemory, 0x7FFFFFFF));
  device->captureCachedValue = -1;
  device->captureCachedCompanion = 0;
  if (!TakeDocumentName(device, pwszDocName, dwJobId)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

// The job header before the first page, what later pages need, then the
// page's raster start and macro.
BOOL DrvStartPage(SURFOBJ* pso) {
  DeviceRecord* device = CheckSurfaceDevice(pso);
  if (device == nullptr) return FALSE;
  if (device->stateFlags & STATE_WRITE_FAILED) return OutputResult(device);
  if (device->stateFlags & STATE_NO_PAGE_START) return TRUE;

  device->bandIndex = 0;
  FlushOutput(device);
  device->sending = 1;
  const bool pjl = IsPjlPrinter(device);
  if (device->pageCount == 0) {
    if (pjl) WriteJobHeader(device);
    device->stateFlags |= STATE_FIRST_PAGE | STATE_PAGE_OPEN;
  } else {
    WriteLaterPageCommands(device);
  }
  if (pjl) {
    SetPageRegistration(device);
    constexpr BYTE RUN_AT_START = MACRO_FLAG_RUN | MACRO_FLAG_RUN_AT_START;
    if ((device->settings.priv.macroFlags & RUN_AT_START) == RUN_AT_START) RunMacro(device, true);
  }
  FlushOutput(device);
  device->sending = 0;
  // A page sent whole by DrvSendPage gets the band start that the engine
  // would otherwise ask for.
  if (device->bandCount < 2 && device->settings.priv.bandDivisions == 0) {
    POINTL origin;
    DrvStartBanding(pso, &origin);
  }

  device->pageCount += 1;
  device->stateFlags &= ~STATE_CLEARED_BY_PAGE;
  return OutputResult(device);
}

// The trailer, when the job's header went out.
BOOL DrvEndDoc(SURFOBJ* pso, FLONG) {
  DeviceRecord* device = CheckSurfaceDevice(pso);
  if (device == nullptr) return FALSE;
  FlushOutput(device);
  device->sending = 1;
  if (device->stateFlags & STATE_JOB_HEADER_SENT) {
    WriteJobTrailer(device);
    device->stateFlags &= ~STATE_JOB_HEADER_SENT;
  }
  FlushOutput(device);
  device->stateFlags &= ~STATE_CLEARED_BY_END;
  device->sending = 0;
  return OutputResult(device);
}
