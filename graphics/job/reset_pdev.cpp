// A device replaced by a new one between two pages of a job (the application
// changed its settings): the new device carries on the job of the old one.
#include "core/entry_points.h"

#include <cstring>

#include "core/device.h"
#include "core/output.h"
#include "job/banding.h"

namespace {

// The job's hold mode, PIN, user and job names and collation, which a reset
// inside the job must not change.
constexpr SIZE_T HELD_JOB_BYTES = 586;
static_assert(offsetof(PrivateSettings, holdMode) + HELD_JOB_BYTES ==
              offsetof(PrivateSettings, collateCopies) + sizeof(PrivateSettings::collateCopies));

bool SameFormName(const DEVMODEW& a, const DEVMODEW& b) {
  if (a.dmFormName[0] == 0) return false;
  for (int i = 0; i < CCHFORMNAME; ++i) {
    if (a.dmFormName[i] != b.dmFormName[i]) return false;
    if (a.dmFormName[i] == 0) return true;
  }
  return true;
}

// The same sheet from the same source: the same paper number (and for a
// user-defined paper the same size), or the same form.
bool SamePaper(const DEVMODEW& a, const DEVMODEW& b) {
  if (a.dmDefaultSource != b.dmDefaultSource) return false;
  if (a.dmPaperSize == b.dmPaperSize &&
      (a.dmPaperSize != DMPAPER_USER || (a.dmPaperWidth == b.dmPaperWidth && a.dmPaperLength == b.dmPaperLength))) {
    return true;
  }
  return SameFormName(a, b);
}

// Whether the next page may go without a new page setup.
bool KeepsPageSetup(const DeviceRecord& oldDevice, const DeviceRecord& newDevice) {
  const DEVMODEW& before = oldDevice.settings.dm;
  const DEVMODEW& after = newDevice.settings.dm;
  const WORD caps = newDevice.settings.priv.printerCaps;
  if (caps & CAPS_PJL) return SamePaper(before, after) && before.dmOrientation == after.dmOrientation;
  return !(caps & CAPS_SOURCE_EACH_PAGE) || SamePaper(before, after);
}

// Sends the bands of a page the old device has started but not finished, so
// that its sheet is ejected before the new device's first page.
void FinishOpenPage(DeviceRecord* device) {
  if (device->pageCount == 0 || device->bandIndex >= device->bandCount) return;
  SURFOBJ* surface = EngLockSurface(device->bandSurface);
  if (surface == nullptr) return;
  POINTL origin;
  while (device->bandIndex < device->bandCount && ShipBand(surface, &origin)) {
  }
  EngUnlockSurface(surface);
}

}  // namespace

// Hands the open job of the old device to the new one.
BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  DeviceRecord* oldDevice = CheckDevice(dhpdevOld);
  DeviceRecord* newDevice = CheckDevice(dhpdevNew);
  if (oldDevice == nullptr || newDevice == nullptr) return FALSE;
  if (!(oldDevice->stateFlags & STATE_DOCUMENT_OPEN)) return TRUE;

  FinishOpenPage(oldDevice);
  newDevice->pageCount = oldDevice->pageCount;
  newDevice->pageProtectPending = oldDevice->pageProtectPending;
  newDevice->stateFlags |= STATE_RESET_IN_JOB | (oldDevice->stateFlags & STATE_CARRIED_BY_RESET);
  if (oldDevice->settings.dm.dmPrintQuality != newDevice->settings.dm.dmPrintQuality) {
    newDevice->stateFlags |= STATE_RESOLUTION_CHANGED;
  }
  if (KeepsPageSetup(*oldDevice, *newDevice)) newDevice->stateFlags |= STATE_KEEP_PAGE_SETUP;

  if (oldDevice->deviceFontCount == newDevice->deviceFontCount) {
    if (BitSet* sent = BitSetCopy(newDevice->pool, oldDevice->fontsSent)) {
      PoolFree(newDevice->pool, newDevice->fontsSent);
      newDevice->fontsSent = sent;
    }
    newDevice->downloadedFonts = oldDevice->downloadedFonts;
    oldDevice->downloadedFonts = nullptr;
  }

  std::memcpy(&newDevice->settings.priv.holdMode, &oldDevice->settings.priv.holdMode, HELD_JOB_BYTES);
  FlushOutput(oldDevice);
  return TRUE;
}
