/*
 * Builds a complete settings record from a model's data, keeping nothing of what the buffer held
 * before. Both public entry points go through MakeDefaults, which zeroes the record, fills the
 * DEVMODEW part and then the private part. That order matters: the private stage copies scale,
 * source, paper size and resolution from the public stage and also adjusts its dmFields. The entry
 * points differ in one pointer. With InterfaceDefaults, the spooler's answer affects the copies
 * and collate bits, and string resources fill the stamp and language fields; without it the stamp
 * fields stay zero.
 */
#include "settings/defaults.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "modeldesc/model_block.h"
#include "modeldesc/queries.h"
#include "pxwin/module.h"
#include "pxwin/spooler.h"
#include "settings/model_identity.h"
#include "settings/ticket.h"

namespace {

// The starting dmFields, before the model's abilities are looked at. Colour, duplex and collate
// bits are added later, while DM_COPIES and DM_PRINTQUALITY can be taken away again by
// MakePrivateDefaults.
constexpr DWORD DEFAULT_FIELDS = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                                 DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                                 DM_TTOPTION | DM_FORMNAME;
// Pins the mask's value: adding or dropping a bit above stops the build until this number is
// changed too.
static_assert(DEFAULT_FIELDS == 0x1471F);

constexpr WORD LANDSCAPE_MINUS90 = 2;  // the model's LandscapeOrientation word
constexpr DWORD HIGH_RESOLUTION = 1200;

// What only the user-interface copy knows.
struct InterfaceDefaults {
  bool driverProcessor;  // the printer prints through DRIVER_PRINT_PROCESSOR
  HMODULE stringModule;
};

void MakePublicDefaults(DEVMODEW& dm, LPCWSTR printerName, const ModelData& model, bool metric) {
  CopyWideField(dm.dmDeviceName, printerName, CCHDEVICENAME);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = SETTINGS_DRIVER_VERSION;
  dm.dmSize = SETTINGS_PUBLIC_SIZE;
  dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  dm.dmFields = DEFAULT_FIELDS;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = metric ? DMPAPER_A4 : DMPAPER_LETTER;
  // Sizes are in tenths of a millimetre: 2100 by 2970 is A4's 210 x 297 mm, 2159 by 2794 is
  // Letter's 8.5 x 11 inches. Paper code, both measures and form name must describe the same
  // sheet.
  dm.dmPaperWidth = metric ? 2100 : 2159;
  dm.dmPaperLength = metric ? 2970 : 2794;
  CopyWideField(dm.dmFormName, DefaultPaperName(metric), CCHFORMNAME);
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = static_cast<SHORT>(DefaultInputBin(model));
  dm.dmPrintQuality = static_cast<SHORT>(DefaultResolution(model));
  dm.dmYResolution = dm.dmPrintQuality;
  // Colour, duplex and collate get a value even when their dmFields bit stays off; the bits are
  // set below only where the model data supports them.
  dm.dmColor = DMCOLOR_MONOCHROME;
  dm.dmDuplex = DMDUPLEX_SIMPLEX;
  dm.dmTTOption = DMTT_BITMAP;
  dm.dmCollate = DMCOLLATE_FALSE;
  if (model.header.colorDevice != 0) {
    dm.dmFields |= DM_COLOR;
    dm.dmColor = DMCOLOR_COLOR;
  }
  if (HasDuplex(model)) dm.dmFields |= DM_DUPLEX;
  if (CollateCode(model, true) != nullptr) dm.dmFields |= DM_COLLATE;
}

// The feature defaults, one byte per document feature; a model with more
// features than the record has room for keeps the first 64.
void MakeFeatureDefaults(PrivateSettings& priv, const ModelData& model) {
  std::vector<BYTE> defaults(model.header.documentFeatureCount);
  // The smallest of three bounds wins, so the copy neither reads past the vector nor writes past
  // featureOptions. The record stores this clipped count, which therefore matches the bytes
  // copied.
  const size_t count = std::min(
      {size_t{DocumentDefaults(model, defaults)}, defaults.size(), std::size(priv.featureOptions)});
  std::copy_n(defaults.begin(), count, priv.featureOptions);
  priv.featureCount = static_cast<WORD>(count);
}

// Reads priv.printerCaps for errorPrint, so the caller must have set that field first; otherwise
// errorPrint would come out 0 for a model that has the capability.
void MakeOptionDefaults(PrivateSettings& priv, const ModelData& model) {
  const auto option = [&](WORD feature) {
    return static_cast<WORD>(DefaultOptionNumber(model, feature));
  };
  priv.sleepMinutes = static_cast<WORD>(SleepListElement(model, 2));
  priv.sleepMinutesDefault = priv.sleepMinutes;
  priv.sleepMode = 1;
  priv.pagesPerSheet = option(FEATURE_MULTIPLE_PAGE);
  priv.tonerSave = option(FEATURE_TONER_SAVE_MODE);
  priv.mediaType = option(FEATURE_MEDIA_TYPE);
  priv.retLevel = option(FEATURE_HRC);
  priv.pageProtect = option(FEATURE_PAGE_PROTECT);
  priv.graphicsMode = option(FEATURE_GRAPHICS_MODE);
  priv.errorPrint = (priv.printerCaps & CAPS_ERROR_PRINT) ? 1 : 0;
  priv.showTransferVoltage = model.header.showBiasVolt != 0 ? 1 : 0;
  // The model's default is looked up only when the setting is shown; otherwise both voltage fields
  // are 0.
  priv.transferVoltage = priv.showTransferVoltage
                             ? static_cast<BYTE>(DefaultOptionNumber(model, FEATURE_BIAS_VOLT))
                             : 0;
  priv.transferVoltageDefault = priv.transferVoltage;
}

void MakeColorAdjustment(COLORADJUSTMENT& ca) {
  ca.caSize = sizeof(COLORADJUSTMENT);
  // Gamma is scaled by 10000, so this is 1.0 and leaves the colours uncorrected.
  ca.caRedGamma = ca.caGreenGamma = ca.caBlueGamma = 10000;
  ca.caReferenceBlack = REFERENCE_BLACK_MIN;
  ca.caReferenceWhite = REFERENCE_WHITE_MAX;
}


// The trays' papers as the printer data leaves them when nothing is known:
// tray 1 and the multipurpose tray unknown, the others not installed.
void MakeTrayPaper(PrivateSettings& priv) {
  // The blanket -2 comes first because the next two lines overwrite single entries of it.
  for (auto& pair : priv.trayPaper) pair[0] = pair[1] = -2;
  priv.trayPaper[0][0] = priv.trayPaper[0][1] = -1;
  // Only the first half of this pair changes; the second keeps -2.
  priv.trayPaper[11][0] = -1;
}

// The number at the start of a resource string; 0 when it is missing.
WORD ResourceNumber(HMODULE module, UINT id) {
  WCHAR text[16];
  if (LoadStringW(module, id, text, static_cast<INT>(std::size(text))) <= 0) return 0;
  WORD value = 0;
  // Stops at the first character that is not a digit: "1033 x" gives 1033, and a text starting
  // with a letter gives 0. LoadStringW ends the text with a NUL even when it cuts it to 15
  // characters, which bounds the loop.
  for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p)
    value = static_cast<WORD>(value * 10 + (*p - u'0'));
  return value;
}

void MakeInterfaceDefaults(PrivateSettings& priv, HMODULE stringModule) {
  priv.stampFlags = 6;
  // A negative lfHeight asks for a character height of 11 units rather than a cell height.
  priv.stampFont.lfHeight = -11;
  priv.stampFont.lfCharSet = DEFAULT_CHARSET;
  WCHAR face[LF_FACESIZE];
  if (LoadStringW(stringModule, IDS_STAMP_FONT_FACE, face, LF_FACESIZE) <= 0) {
    CopyWideField(face, u"Arial", LF_FACESIZE);
  }
  CopyWideField(priv.stampFont.lfFaceName, face, LF_FACESIZE);
  priv.stampBackColor = 0xFFFFFF;
  priv.uiLanguageCode = ResourceNumber(stringModule, IDS_UI_LANGUAGE_CODE);
  // As many wide characters as the record's field has bytes. If the string is missing, the field
  // keeps the zeros from MakeDefaults.
  WCHAR text[sizeof PrivateSettings::uiResourceText];
  if (LoadStringW(stringModule, IDS_UI_RESOURCE_TEXT, text, static_cast<INT>(std::size(text))) >
      0) {
    AnsiFromWide(priv.uiResourceText, text, static_cast<INT>(std::size(priv.uiResourceText)));
  }
}

void MakePrivateDefaults(SettingsRecord& record, const ModelData& model, bool metric,
                         const InterfaceDefaults* ui) {
  DEVMODEW& dm = record.dm;
  PrivateSettings& priv = record.priv;
  const ModelHeader& header = model.header;

  priv.privSignature = PRIV_SIGNATURE;
  priv.printerCaps = static_cast<WORD>(header.printerCaps);
  // The capability word can turn duplex on even where HasDuplex did not.
  if (priv.printerCaps & CAPS_DUPLEX_UNIT) dm.dmFields |= DM_DUPLEX;
  // Without PJL the printer makes no copies, unless the driver's print processor makes them.
  const bool processorCopies = ui != nullptr && ui->driverProcessor;
  if (!(priv.printerCaps & CAPS_PJL) && !processorCopies) dm.dmFields &= ~DM_COPIES;
  // Collation is offered here even if the model has no collate code, since the print processor
  // does it.
  if (processorCopies) dm.dmFields |= DM_COLLATE;
  if (header.languageLevel > 1) priv.privFlags |= PRIV_FLAG_LANGUAGE_LEVEL2;
  if (header.landscapeOrientation == LANDSCAPE_MINUS90)
    priv.privFlags |= PRIV_FLAG_LANDSCAPE_MINUS90;
  priv.privFlags |= PRIV_FLAG_ALWAYS;

  MakeColorAdjustment(priv.colorAdjustment);
  priv.modelFileCrc = header.modelChecksum;
  MakeFeatureDefaults(priv, model);
  MakeOptionDefaults(priv, model);

  priv.macroPage = 1;
  priv.scalePercent = static_cast<WORD>(dm.dmScale);
  priv.inchUnits = metric ? 0 : 1;
  priv.customWidth = 699;
  priv.customLength = 1160;
  priv.bindingOptions = metric ? 0 : BINDING_OFFSET_IN_INCHES;
  priv.quickSetupEnabled = (header.modelFlags & MODEL_FLAG_QUICK_PRINT_SETUP) ? 1 : 0;
  priv.compressionModeCaps = static_cast<WORD>(header.compMode1028);
  priv.useStandardTrayWhenFull = 1;
  priv.bandDivisions = (header.modelFlags & MODEL_FLAG_NO_BANDING) ? 0 : 1;
  priv.mailboxMonitorEnabled = (header.modelFlags & MODEL_FLAG_MQ_MONITOR) ? 1 : 0;
  priv.firstPageSource = static_cast<WORD>(dm.dmDefaultSource);
  priv.otherPagesSource = static_cast<WORD>(dm.dmDefaultSource);
  priv.installedMemoryMB = 32;
  priv.sourceFlags = SOURCE_FLAG_MP_TRAY;
  priv.reserved1BC = 1;
  priv.reserved1C0 = 1;
  priv.holdPin = 0xFFFF;
  priv.grayFlags = (header.modelFlags & MODEL_FLAG_GRAY_TEXT) ? GRAY_FLAG_GRAY_SURFACE : 0;
  priv.undefinedTrayPaper = DMBIN_AUTO;
  if (ui != nullptr) MakeInterfaceDefaults(priv, ui->stringModule);

  IdentifyModel(&priv, header.nickName, header.modelFileName);

  MakeTrayPaper(priv);
  priv.fitPaperSize = static_cast<WORD>(dm.dmPaperSize);
  priv.fitPaperSize2 = static_cast<WORD>(dm.dmPaperSize);
  priv.densityPrinterDefault = 1;
  // Offset from the start of the whole record, public part included, to its last TICKET_SIZE
  // bytes.
  priv.trailerOffset = static_cast<WORD>(dm.dmSize + dm.dmDriverExtra - TICKET_SIZE);
  InitTicket(&priv);

  // Offering 1200 and defaulting to it are separate tests. A model that offers 1200 but defaults
  // to 600 loses DM_PRINTQUALITY, keeps 600 in dmPrintQuality and gets graphicsResolution 0.
  if (ResolutionOption(model, HIGH_RESOLUTION) != nullptr) dm.dmFields &= ~DM_PRINTQUALITY;
  priv.graphicsResolution = dm.dmPrintQuality == HIGH_RESOLUTION ? 600 : 0;
  MakeHalftoneInfo(priv.halftoneInfo);
}

bool MakeDefaults(SettingsRecord* record, LPCWSTR printerName, const ModelData* model, bool metric,
                  const InterfaceDefaults* ui) {
  if (record == nullptr || model == nullptr) return false;
  // Later steps rely on this zeroing: privFlags is built with |= alone, and fields that no step
  // sets must read as 0.
  std::memset(record, 0, sizeof *record);
  MakePublicDefaults(record->dm, printerName, *model, metric);
  MakePrivateDefaults(*record, *model, metric, ui);
  return true;
}

}  // namespace

void MakeHalftoneInfo(DEVHTINFO& ht) {
  ht.HTFlags = HT_FLAG_HAS_BLACK_DYE;
  ht.HTPatternSize = HT_PATSIZE_8x8_M;
  ht.DevPelsDPI = 0;
  COLORINFO& c = ht.ColorInfo;
  c.Red = {6380, 3350, 0};
  c.Green = {2345, 6075, 0};
  c.Blue = {1410, 932, 0};
  c.Cyan = {2000, 2450, 0};
  c.Magenta = {5210, 2100, 0};
  c.Yellow = {4750, 5100, 0};
  // Chromaticities are scaled by 10000: this white is x 0.3127, y 0.3290, the D65 daylight point.
  // The gammas below use the same scale, so 12500 is 1.25.
  c.AlignmentWhite = {3127, 3290, 0};
  c.RedGamma = c.GreenGamma = c.BlueGamma = 12500;
  c.MagentaInCyanDye = 585;
  c.YellowInCyanDye = 120;
  c.CyanInMagentaDye = 0;
  c.YellowInMagentaDye = 0;
  c.CyanInYellowDye = 0;
  c.MagentaInYellowDye = 10000;
}

bool UsesDriverProcessor(HANDLE printer) {
  if (printer == nullptr) return false;
  DWORD needed = 0;
  // Called without a buffer only to learn the size. If the spooler reports none, `needed` stays 0
  // and the next test answers false.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  // PRINTER_INFO_2W holds pointers: the buffer must be aligned for them.
  std::vector<ULONGLONG> buffer((needed + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG));
  auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
  // This call can still fail, for instance when the data has grown since the size was asked; that
  // also counts as no driver processor.
  if (!GetPrinterW(printer, 2, bytes, needed, &needed)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(bytes);
  // The name must match in full and in case. It lies inside `buffer`, so it is compared before the
  // buffer goes away.
  return info->pPrintProcessor != nullptr &&
         std::u16string_view(info->pPrintProcessor) == DRIVER_PRINT_PROCESSOR;
}

bool MakeDefaultSettings(SettingsRecord* record, LPCWSTR printerName, const ModelData* model,
                         bool metric) {
  return MakeDefaults(record, printerName, model, metric, nullptr);
}

bool MakeDefaultSettings(SettingsRecord* record, LPCWSTR printerName, const ModelData* model,
                         bool metric, HANDLE printer, HMODULE stringModule) {
  const InterfaceDefaults ui{UsesDriverProcessor(printer), stringModule};
  return MakeDefaults(record, printerName, model, metric, &ui);
}
