#include "job/banding.h"

#include "core/entry_points.h"
#include "core/output.h"
#include "job/binding_shift.h"
#include "job/capture.h"
#include "job/dither.h"
#include "job/host_job_header.h"
#include "job/job_control.h"
#include "job/macros.h"
#include "pxwin/surface.h"
#include "raster/band_start.h"
#include "raster/host_based.h"
#include "raster/method1028.h"
#include "raster/method1030.h"
#include "raster/method1200.h"
#include "raster/page_offsets.h"
#include "raster/transfer_standard.h"
#include "text/text_output.h"

namespace {

constexpr BYTE FORM_FEED = 0x0C;
constexpr LONG DPI_600 = 600;
constexpr LONG DPI_1200 = 1200;
constexpr ULONG GREY_WHITE = 0xFF;
constexpr char CAPTURE_START[] = "\x1B*v1o1T";
constexpr char CAPTURE_END[] = "\x1B*v1oT";

enum class Transfer { STANDARD, METHOD_1028, METHOD_1030, METHOD_1200, HOST_BASED };

struct TransferChoice {
  Transfer transfer;
  const DitherMatrix* matrix;  // for a grey surface
};

// The raster method the printer takes for the job, and the screen a grey
// band is dithered with for it.
TransferChoice ChooseTransfer(const DeviceRecord* device) {
  if (!IsPjlPrinter(device)) return {Transfer::HOST_BASED, &StandardScreen()};
  const LONG dpi = DeviceResolution(device);
  if (dpi >= DPI_1200) return {Transfer::METHOD_1200, &FineScreen()};
  const DitherMatrix* byResolution = dpi == DPI_600 ? &StandardScreen() : &OrderedMatrix();
  if (!AutomaticPageProtection(device)) return {Transfer::STANDARD, byResolution};
  if (device->settings.priv.compressionModeCaps != 0) return {Transfer::METHOD_1028, &StandardScreen()};
  return {Transfer::METHOD_1030, byResolution};
}

void RunTransfer(DeviceRecord* device, Transfer transfer, SURFOBJ* band) {
  switch (transfer) {
    case Transfer::STANDARD:
      TransferBandStandard(device, band);
      break;
    case Transfer::METHOD_1028:
      TransferBand1028(device, band);
      break;
    case Transfer::METHOD_1030:
      TransferBand1030(device, band);
      break;
    case Transfer::METHOD_1200:
      if (!ShiftForBinding(device, band)) TransferBand1200(device, band);
      break;
    case Transfer::HOST_BASED:
      TransferBandHostBased(device, band);
      break;
  }
}

// The band through the transfer the printer takes; a grey band is dithered
// into the 1-bit bitmap first and made white again afterwards.
void SendBand(DeviceRecord* device) {
  SURFOBJ* band = EngLockSurface(device->bandSurface);
  if (band == nullptr) return;
  SURFOBJ* target = band;
  if (band->iBitmapFormat == BMF_8BPP) {
    target = device->ditherSurface == nullptr ? nullptr : EngLockSurface(device->ditherSurface);
  }
  if (target != nullptr) {
    const TransferChoice choice = ChooseTransfer(device);
    if (IsPjlPrinter(device)) StartBandRaster(device, *target);
    if (target == band || DitherGrey(device, *band, *target, *choice.matrix)) {
      RunTransfer(device, choice.transfer, target);
    }
    if (target != band) EngUnlockSurface(target);
  }
  if (band->iBitmapFormat == BMF_8BPP) {
    RECTL all{0, 0, band->sizlBitmap.cx, band->sizlBitmap.cy};
    EngEraseSurface(band, &all, GREY_WHITE);
  }
  EngUnlockSurface(band);
}

// White text kept out of the band goes over its raster, inside its own
// push and pop of the cursor position.
void ReplayCapturedText(DeviceRecord* device) {
  if (device->captureBuffer == nullptr) return;
  const std::span<const BYTE> captured = CapturedBytes(device->captureBuffer);
  if (!captured.empty()) {
    const BYTE captureOn = device->captureOn;
    device->captureOn = 0;
    WriteText(device, CAPTURE_START);
    WriteBytes(device, captured.data(), static_cast<DWORD>(captured.size()));
    WriteText(device, CAPTURE_END);
    device->captureOn = captureOn;
    ForgetTextState(device);
  }
  ResetCapture(device, true);
}

// The end of the first page of a job saved as a macro: the raster ends and
// the definition is closed, with the end command macroFlags bit 0 chooses;
// later pages are not saved.
void EndMacroSave(DeviceRecord* device) {
  PrivateSettings& priv = device->settings.priv;
  if (priv.graphicsMode == 0 && !device->rotateBands) WriteText(device, "\x1B*r3F");
  WriteText(device, (priv.macroFlags & MACRO_FLAG_END_PERMANENT) ? "\x1B&f1x1038x8X" : "\x1B&f1x10X");
  priv.macroFlags &= static_cast<BYTE>(~MACRO_FLAG_SAVING);
}

// The sheet is done: the macros of its end, then the eject.
void EndSheet(DeviceRecord* device) {
  if (IsPjlPrinter(device)) {
    const BYTE flags = device->settings.priv.macroFlags;
    if ((flags & MACRO_FLAG_RUN) && !(flags & MACRO_FLAG_RUN_AT_START)) RunMacro(device, false);
    if (flags & MACRO_FLAG_SAVING) EndMacroSave(device);
    WriteBytes(device, &FORM_FEED, 1);
  } else {
    FinishHostBasedPage(device);
  }
}

// Runs `step` with the device sending, flushing before and after.
template <class Step>
void Sending(DeviceRecord* device, Step step) {
  FlushOutput(device);
  device->sending = 1;
  step();
  FlushOutput(device);
  device->sending = 0;
}

}  // namespace

bool ShipBand(SURFOBJ* pso, POINTL* origin) {
  DeviceRecord* device = DeviceOfSurface(pso);
  if (device == nullptr || origin == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (device->pageCount == 1 && device->bandIndex == 0 && !IsPjlPrinter(device)) {
    Sending(device, [&] {
      device->pageRasterBytes = 0;
      WriteHostJobHeader(device);
    });
    device->stateFlags |= STATE_JOB_HEADER_SENT;
  }
  // A call after the page's last band has nothing more to send: the sheet
  // is ended only once.
  const bool bandPending = device->bandIndex < device->bandCount;
  if (bandPending) {
    Sending(device, [&] {
      SendBand(device);
      ReplayCapturedText(device);
    });
    ++device->bandIndex;
  }
  if (!NextBandOrigin(device, origin) && bandPending) Sending(device, [&] { EndSheet(device); });
  device->stateFlags &= ~STATE_PAGE_OPEN;
  return true;
}

// Sends the band just drawn; the next band's origin, or (-1, -1) after the last.
BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) { return ShipBand(pso, pptl) ? TRUE : FALSE; }

// Sends a page that was drawn whole, as one band at the page's origin.
BOOL DrvSendPage(SURFOBJ* pso) {
  DeviceRecord* device = DeviceOfSurface(pso);
  if (device == nullptr) return FALSE;
  POINTL origin;
  NextBandOrigin(device, &origin);
  origin = {0, 0};
  return ShipBand(pso, &origin) ? TRUE : FALSE;
}
