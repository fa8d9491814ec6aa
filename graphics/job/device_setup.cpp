#include "job/device_setup.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "job/macros.h"
#include "modeldesc/queries.h"
#include "pxwin/kernel.h"
#include "settings/defaults.h"
#include "settings/merge.h"
#include "settings/model_identity.h"
#include "vector/hpgl_state.h"

namespace {

// Papers the family's printers cannot feed: A3, B4 and Tabloid, and a
// user-defined sheet wider or longer than the largest sheet (tenths of a
// millimetre).
constexpr SHORT DMPAPER_TABLOID = 3;
constexpr SHORT DMPAPER_A3 = 8;
constexpr SHORT DMPAPER_B4 = 12;
constexpr SHORT LARGEST_WIDTH = 2159;
constexpr SHORT LARGEST_LENGTH = 4064;
constexpr BYTE SCALING_FIT = 1;
constexpr BYTE SCALING_PERCENT = 2;
// The model number that feeds the large papers itself.
constexpr BYTE MODEL_LARGE_PAPER = 2;
// The model number that, like the duplex-unit models, prints 1200 dpi only simplex.
constexpr BYTE MODEL_SIMPLEX_1200 = 1;

// The settings a device starts from: the model's defaults, with the
// application's record merged in.
bool MakeSettings(DeviceRecord* device, const DEVMODEW* devmode, LPCWSTR deviceName, bool metric) {
  SettingsRecord& settings = device->settings;
  if (!MakeDefaultSettings(&settings, deviceName, device->modelData, metric)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  device->defaultColorInfo = settings.priv.halftoneInfo.ColorInfo;
  if (devmode == nullptr) return true;
  SetLastError(ERROR_SUCCESS);
  const SIZE_T size = SIZE_T{devmode->dmSize} + devmode->dmDriverExtra;
  if (MergeSettings(&settings, devmode, size, device->modelData, device->printer, SETTINGS_FORM_GRAPHICS)) {
    return true;
  }
  // A record nothing can be taken from leaves the defaults, as an
  // out-of-range value does; only a shortage of memory fails the device.
  return GetLastError() != ERROR_NOT_ENOUGH_MEMORY;
}

// A paper with room to print on; a user-defined size smaller than its margins
// has none.
bool HasPrintableArea(const PaperGeometry& geometry) {
  const PaperArea& area = geometry.imageableArea;
  return geometry.paperWidth > 0 && geometry.paperHeight > 0 && area.upperRightX > area.lowerLeftX &&
         area.upperRightY > area.lowerLeftY;
}

// The geometry of a PageSize option reached by position.
bool FillFromOption(const ModelData& model, const OptionRecord* option, PaperGeometry& geometry) {
  if (option == nullptr) return false;
  PaperRecord paper{};
  paper.paperKind = PAPER_KIND_PAGE_SIZE;
  WideFromAnsi(paper.paperName, option->name, 32);
  return FillPaperGeometry(&model, &paper, &geometry);
}

// The landscape imageable area of a page size instead of the portrait one,
// when the model gives one.
void UseLandscapeArea(const ModelData& model, PaperGeometry& geometry) {
  const FeatureRecord* pageSizes = PredefinedFeature(model, FEATURE_PAGE_SIZE);
  const auto* option = reinterpret_cast<const PageSizeOptionRecord*>(OptionAt(pageSizes, geometry.pageSizeIndex));
  if (option == nullptr) return;
  const ImageableArea& area = option->imageableAreaL;
  if (area.upperRightX <= area.lowerLeftX || area.upperRightY <= area.lowerLeftY) return;
  geometry.imageableArea = {static_cast<LONG>(area.lowerLeftX), static_cast<LONG>(area.lowerLeftY),
                            static_cast<LONG>(area.upperRightX), static_cast<LONG>(area.upperRightY)};
  geometry.rasterOffsetX = static_cast<LONG>(area.rasterOffsetX);
  geometry.rasterOffsetY = static_cast<LONG>(area.rasterOffsetY);
}

// One paper of the job: found, laid out for the orientation and turned.
bool SetUpPaper(DeviceRecord* device, SettingsRecord& settings, bool metric, PaperGeometry& geometry) {
  if (!FindJobPaper(settings, *device->modelData, metric, geometry)) return false;
  if (device->rotateBands && settings.dm.dmPaperSize != DMPAPER_USER) UseLandscapeArea(*device->modelData, geometry);
  const DEVMODEW& dm = device->settings.dm;
  if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE) {
    TurnPaperGeometry(geometry, (device->settings.priv.privFlags & PRIV_FLAG_LANDSCAPE_MINUS90) != 0);
  }
  return true;
}

// A fit-to-paper paper: the job's settings with another paper number.
bool SetUpFitPaper(DeviceRecord* device, WORD paperSize, bool metric, PaperGeometry& geometry) {
  SettingsRecord settings = device->settings;
  settings.dm.dmPaperSize = static_cast<SHORT>(paperSize);
  settings.dm.dmFields |= DM_PAPERSIZE;
  return SetUpPaper(device, settings, metric, geometry);
}

bool SetUpPapers(DeviceRecord* device, bool metric) {
  SettingsRecord& settings = device->settings;
  device->rotateBands = settings.dm.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
  bool found = SetUpPaper(device, settings, metric, device->paperGeometry);
  if (found && settings.priv.scalingMode == SCALING_FIT) {
    found = SetUpFitPaper(device, settings.priv.fitPaperSize, metric, device->fitGeometry) &&
            SetUpFitPaper(device, settings.priv.fitPaperSize2, metric, device->fitGeometry2);
  }
  if (!found) SetLastError(ERROR_INVALID_PARAMETER);
  return found;
}

// Job state that follows from the settings: duplex, resolution, scale.
void DeriveJobState(DeviceRecord* device) {
  DEVMODEW& dm = device->settings.dm;
  PrivateSettings& priv = device->settings.priv;
  if (priv.ticket.ticketDuplexFlags & DUPLEX_FLAG_REQUESTED) dm.dmDuplex = DMDUPLEX_SIMPLEX;
  const BYTE model = ModelNumber(priv);
  if (dm.dmPrintQuality == 1200 && dm.dmDuplex != DMDUPLEX_SIMPLEX &&
      (model == MODEL_SIMPLEX_1200 || HasDuplexUnit(model))) {
    dm.dmPrintQuality = 600;
  }
  device->unitShift = 0;
  if (priv.printerCaps & CAPS_PJL) {
    if (dm.dmPrintQuality == 150) device->unitShift = 1;
    if (dm.dmPrintQuality == 75) device->unitShift = 2;
  }
  // The job is saved as a macro when the settings ask for it.
  priv.macroFlags &= static_cast<BYTE>(~MACRO_FLAG_SAVING);
  if (priv.macroFlags & MACRO_FLAG_SAVE) priv.macroFlags |= MACRO_FLAG_SAVING;
  // A scale the merge did not check is taken only within the merge's range.
  if (dm.dmScale == 100 && priv.scalingMode == SCALING_PERCENT && priv.scalePercent >= 1 &&
      priv.scalePercent <= 1000) {
    dm.dmScale = static_cast<SHORT>(priv.scalePercent);
  }
  device->scale256 = dm.dmScale * 256 / 100;
  device->effectiveDpi = dm.dmScale * dm.dmPrintQuality / 100;
}

}  // namespace

// A paper the printer cannot feed becomes a fit-to-paper job on the paper
// itself; an explicit fit job without bands keeps its paper as the source.
void SelectFitToPaper(SettingsRecord& settings) {
  const DEVMODEW& dm = settings.dm;
  PrivateSettings& priv = settings.priv;
  if (priv.scalingMode == SCALING_FIT) {
    if (priv.bandDivisions == 0) priv.fitPaperSize = static_cast<WORD>(dm.dmPaperSize);
    return;
  }
  if (ModelNumber(priv) == MODEL_LARGE_PAPER) return;
  const bool large = dm.dmPaperSize == DMPAPER_A3 || dm.dmPaperSize == DMPAPER_B4 || dm.dmPaperSize == DMPAPER_TABLOID ||
                     (dm.dmPaperSize == DMPAPER_USER && (dm.dmPaperWidth > LARGEST_WIDTH || dm.dmPaperLength > LARGEST_LENGTH));
  if (!large) return;
  priv.scalingMode = SCALING_FIT;
  priv.fitPaperSize = static_cast<WORD>(dm.dmPaperSize);
}

// The paper the record asks for, else the printer's fallback paper.
bool FindJobPaper(SettingsRecord& settings, const ModelData& model, bool metric, PaperGeometry& geometry) {
  PaperRecord paper{};
  if (FindPaper(&settings, &model, &paper) != PAPER_NOT_FOUND && FillPaperGeometry(&model, &paper, &geometry) &&
      HasPrintableArea(geometry)) {
    return true;
  }
  WORD position;
  const PageSizeOptionRecord* fallback = FindPageSizeOption(model, metric ? "A4" : "Letter", position);
  if (fallback != nullptr) return FillFromOption(model, &fallback->common, geometry);
  const FeatureRecord* pageSizes = PredefinedFeature(model, FEATURE_PAGE_SIZE);
  return pageSizes != nullptr && FillFromOption(model, OptionAt(pageSizes, pageSizes->packedDefault), geometry);
}

// The turn of the imageable area: clockwise with Minus90, else counter-clockwise.
void TurnPaperGeometry(PaperGeometry& geometry, bool minus90) {
  const LONG width = geometry.paperWidth;
  const LONG height = geometry.paperHeight;
  const PaperArea area = geometry.imageableArea;
  std::swap(geometry.paperWidth, geometry.paperHeight);
  if (minus90) {
    geometry.imageableArea = {height - area.upperRightY, area.lowerLeftX, height - area.lowerLeftY, area.upperRightX};
  } else {
    geometry.imageableArea = {area.lowerLeftY, width - area.upperRightX, area.upperRightY, width - area.lowerLeftX};
  }
  geometry.turned = 1;
}

bool SetUpDevice(DeviceRecord* device, const DEVMODEW* devmode, LPCWSTR deviceName) {
  device->headSignature = device->tailSignature = DEVICE_SIGNATURE;
  device->stateFlags = 0;
  device->printerData = ReadPrinterData(device->printer, device->modelData);
  if (device->printerData == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  const bool metric = (device->printerData->pdFlags & PD_FLAG_METRIC) != 0;
  if (!MakeSettings(device, devmode, deviceName, metric)) return false;
  SelectFitToPaper(device->settings);
  if (!SetUpPapers(device, metric)) return false;
  // The record keeps bytes already; the budget is that, within 32 bits.
  device->freeMemory = static_cast<LONG>(std::min<DWORD>(device->printerData->freeMemory, 0x7FFFFFFF));
  device->pageCount = 0;
  device->copies = device->settings.dm.dmCopies;
  ResetHpglState(device);
  DeriveJobState(device);
  return true;
}
