#include "settings/merge.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "base/text.h"
#include "modeldesc/queries.h"
#include "pxwin/kernel.h"
#include "settings/defaults.h"
#include "settings/model_identity.h"
#include "settings/paper.h"
#include "settings/record_check.h"

namespace {

constexpr SHORT MAX_SCALE = 1000;
constexpr SHORT DEFAULT_SCALE = 100;
constexpr SHORT MAX_COPIES = 999;
constexpr SHORT MAX_COPIES300_DPI = 99;
constexpr WORD MAX_BAND_DIVISIONS = 4;
constexpr BYTE NO_OPTION = 255;

// Custom paper that is a portrait sheet entered the wrong way round.
constexpr SHORT MAX_CUSTOM_LENGTH = 4064;
constexpr SHORT MAX_CUSTOM_WIDTH = 2159;

constexpr WORD BINDING_MASK = 0x00FF;
constexpr WORD BINDING_LONG_EDGE_LEFT = 0;
constexpr WORD BINDING_SHORT_EDGE_TOP = 2;

template <class T>
T ReadAt(const void* bytes, SIZE_T offset) {
  T value;
  std::memcpy(&value, static_cast<const BYTE*>(bytes) + offset, sizeof value);
  return value;
}

// True when the incoming record is this driver's own, whole and sound, so that
// its private section may be taken in. The check runs on an aligned copy: an
// application's buffer need not be aligned.
bool IsOwnSoundRecord(const DEVMODEW* incoming, SIZE_T size, SettingsRecord& copy) {
  if (size < SETTINGS_RECORD_SIZE ||
      ReadAt<WORD>(incoming, offsetof(DEVMODEW, dmSpecVersion)) != DM_SPECVERSION ||
      ReadAt<WORD>(incoming, offsetof(DEVMODEW, dmDriverVersion)) != SETTINGS_DRIVER_VERSION ||
      ReadAt<WORD>(incoming, offsetof(DEVMODEW, dmSize)) != SETTINGS_PUBLIC_SIZE ||
      ReadAt<WORD>(incoming, offsetof(DEVMODEW, dmDriverExtra)) != SETTINGS_PRIVATE_SIZE) {
    return false;
  }
  std::memcpy(&copy, incoming, sizeof copy);
  return IsPrivateSectionValid(&copy.dm);
}

// A paper measure that dmPaperWidth and dmPaperLength can hold.
bool IsPaperMeasure(LONG tenths) { return tenths > 0 && tenths <= 0x7FFF; }

// The most copies the printer (or the driver's print processor) makes.
SHORT CopiesLimit(WORD printerCaps, HANDLE printer, SettingsForm form) {
  if (form == SETTINGS_FORM_USER_INTERFACE && !(printerCaps & CAPS_PJL)) {
    return UsesDriverProcessor(printer) ? MAX_COPIES : 1;
  }
  const WORD limited = CAPS_PJL | CAPS_300DPI_ONLY;
  return (printerCaps & limited) == limited ? MAX_COPIES300_DPI : MAX_COPIES;
}

// The paper fields: size, and the measures that go with it.
void MergePaper(DEVMODEW& current, SettingsRecord& scratch, const ModelData& model) {
  const DEVMODEW& in = scratch.dm;
  const bool userPaper = in.dmPaperSize == DMPAPER_USER;
  bool measured = false;
  if ((in.dmFields & DM_PAPERLENGTH) && userPaper && in.dmPaperLength > 0) {
    current.dmPaperLength = in.dmPaperLength;
    current.dmFields |= DM_PAPERLENGTH;
    measured = true;
  }
  if ((in.dmFields & DM_PAPERWIDTH) && userPaper && in.dmPaperWidth > 0) {
    current.dmPaperWidth = in.dmPaperWidth;
    current.dmFields |= DM_PAPERWIDTH;
    measured = true;
  }
  if (!(in.dmFields & DM_PAPERSIZE)) return;
  current.dmPaperSize = in.dmPaperSize;
  current.dmFields |= DM_PAPERSIZE;
  if (measured) return;
  if (userPaper) {
    if (IsPaperMeasure(scratch.priv.customLength) && IsPaperMeasure(scratch.priv.customWidth)) {
      current.dmPaperLength = static_cast<SHORT>(scratch.priv.customLength);
      current.dmPaperWidth = static_cast<SHORT>(scratch.priv.customWidth);
      current.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
    return;
  }
  // The paper found also names the form, so that a record asking for a paper
  // by number alone does not keep the name of the paper before.
  PaperRecord paper;
  if (FindPaper(&scratch, &model, &paper) != PAPER_FOUND) return;
  CopyWideField(current.dmFormName, paper.paperName, CCHFORMNAME);
  current.dmFields |= DM_FORMNAME;
  const LONG width = ModelUnitsToTenthsMillimetre(paper.paperWidth);
  const LONG length = ModelUnitsToTenthsMillimetre(paper.paperHeight);
  if (IsPaperMeasure(width) && IsPaperMeasure(length)) {
    current.dmPaperWidth = static_cast<SHORT>(width);
    current.dmPaperLength = static_cast<SHORT>(length);
  }
}

// Every public field the scratch carries, checked against the model.
void MergePublic(SettingsRecord& current, SettingsRecord& scratch, const ModelData& model,
                 HANDLE printer, SettingsForm form) {
  DEVMODEW& cur = current.dm;
  const DEVMODEW& in = scratch.dm;
  const auto has = [&](DWORD bit) { return (in.dmFields & bit) != 0; };
  const WORD caps = current.priv.printerCaps;

  cur.dmFields |= in.dmFields & (DM_YRESOLUTION | DM_PRINTQUALITY);
  if (has(DM_ORIENTATION)) {
    const bool known =
        in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE;
    cur.dmOrientation = known ? in.dmOrientation : DMORIENT_PORTRAIT;
    cur.dmFields |= DM_ORIENTATION;
  }
  MergePaper(cur, scratch, model);
  if (has(DM_FORMNAME)) {
    CopyWideField(cur.dmFormName, in.dmFormName, CCHFORMNAME);
    cur.dmFields |= DM_FORMNAME;
  }
  if (has(DM_SCALE)) {
    cur.dmScale = in.dmScale >= 1 && in.dmScale <= MAX_SCALE ? in.dmScale : DEFAULT_SCALE;
    cur.dmFields |= DM_SCALE;
  }
  if (has(DM_COPIES)) {
    const SHORT limit = CopiesLimit(caps, printer, form);
    cur.dmCopies = in.dmCopies >= 1 && in.dmCopies <= limit ? in.dmCopies : 1;
    cur.dmFields |= DM_COPIES;
  } else {
    cur.dmCopies = 1;
  }
  // The application's paper source; the page setup resolves a source the
  // model lacks by its own rules.
  if (has(DM_DEFAULTSOURCE) && in.dmDefaultSource > 0) {
    cur.dmDefaultSource = in.dmDefaultSource;
    cur.dmFields |= DM_DEFAULTSOURCE;
  }
  cur.dmPrintQuality = static_cast<SHORT>(DefaultResolution(model));
  if (in.dmPrintQuality > 0 &&
      ResolutionOption(model, static_cast<DWORD>(in.dmPrintQuality)) != nullptr) {
    cur.dmPrintQuality = in.dmPrintQuality;
  }
  if (has(DM_COLOR)) {
    const bool color = model.header.colorDevice != 0 && in.dmColor == DMCOLOR_COLOR;
    cur.dmColor = color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    cur.dmFields |= DM_COLOR;
  }
  if (has(DM_DUPLEX)) {
    if ((caps & CAPS_DUPLEX_UNIT) || HasDuplex(model)) {
      const bool known = in.dmDuplex >= DMDUPLEX_SIMPLEX && in.dmDuplex <= DMDUPLEX_HORIZONTAL;
      cur.dmDuplex = known ? in.dmDuplex : DMDUPLEX_SIMPLEX;
      cur.dmFields |= DM_DUPLEX;
    } else {
      cur.dmDuplex = DMDUPLEX_SIMPLEX;
    }
  }
  if (scratch.priv.collatePermitted == 0) {
    cur.dmFields &= ~DM_COLLATE;
  } else if (has(DM_COLLATE)) {
    const bool known = in.dmCollate == DMCOLLATE_FALSE || in.dmCollate == DMCOLLATE_TRUE;
    cur.dmCollate = known ? in.dmCollate : DMCOLLATE_FALSE;
    cur.dmFields |= DM_COLLATE;
  }
}

// The scratch's private section, but for what belongs to the model and the
// printer rather than to the document.
void MergePrivate(PrivateSettings& current, const PrivateSettings& incoming) {
  if (incoming.privSignature == PRIV_SIGNATURE) {
    const PrivateSettings kept = current;
    current = incoming;
    current.trailerOffset = kept.trailerOffset;
    current.printerCaps = kept.printerCaps;
    current.graphicsMode = kept.graphicsMode;
    current.compressionModeCaps = kept.compressionModeCaps;
    // The model identification: its number and the six names that go with it.
    current.modelCode = kept.modelCode;
    // A record of another model of the family brings that model's duplex
    // unit; one of this model keeps its own choice (manual duplex included).
    if (incoming.modelCode != kept.modelCode) ApplyDuplexUnit(current);
    const auto names = offsetof(PrivateSettings, statusMonitorProgram);
    const auto namesEnd = offsetof(PrivateSettings, halftoneSource);
    std::memcpy(reinterpret_cast<BYTE*>(&current) + names,
                reinterpret_cast<const BYTE*>(&kept) + names, namesEnd - names);
    if (incoming.bandDivisions > MAX_BAND_DIVISIONS) current.bandDivisions = kept.bandDivisions;
    if (incoming.ticket.ticketSignature != TICKET_SIGNATURE) current.ticket = kept.ticket;
  }
  current.macroId &= MACRO_ID_MAX;
  current.ticket.ticketVersion = TICKET_VERSION;
  current.ticket.ticketSize = TICKET_SIZE;
  CopyAnsiField(current.ticket.languageMonitorName, LANGUAGE_MONITOR_NAME,
                sizeof current.ticket.languageMonitorName);
}

// The feature choices as the model has them: rebuilt from its defaults when
// the record was made from another model file or counts another number of
// features; a choice past its feature's options takes the feature's default.
void FitFeatureOptions(PrivateSettings& priv, const ModelData& model, std::span<BYTE> defaults) {
  const WORD documentFeatures = DocumentDefaults(model, defaults);
  const auto count =
      static_cast<WORD>(std::min<size_t>(documentFeatures, std::size(priv.featureOptions)));
  if (priv.modelFileCrc != model.header.modelChecksum || priv.featureCount != count) {
    priv.modelFileCrc = model.header.modelChecksum;
    priv.featureCount = count;
    std::fill(std::begin(priv.featureOptions), std::end(priv.featureOptions), BYTE{0});
    std::copy_n(defaults.begin(), count, priv.featureOptions);
    return;
  }
  const FeatureRecord* feature = model.header.features;
  for (WORD i = 0; i < count && feature != nullptr; ++i, feature = feature->next) {
    BYTE& choice = priv.featureOptions[i];
    if (choice != NO_OPTION && choice >= OptionCount(feature)) choice = defaults[i];
  }
}

// A custom size typed in as landscape (wider than long) that fits the
// printer only as a portrait sheet is turned into portrait paper printed in
// landscape.
void TurnCustomPaper(DEVMODEW& dm) {
  const DWORD measures = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  if ((dm.dmFields & measures) != measures || dm.dmPaperSize != DMPAPER_USER) return;
  const SHORT length = dm.dmPaperLength;
  const SHORT width = dm.dmPaperWidth;
  if (length < width && (length > MAX_CUSTOM_LENGTH || width > MAX_CUSTOM_WIDTH) &&
      width <= MAX_CUSTOM_LENGTH && length <= MAX_CUSTOM_WIDTH) {
    dm.dmPaperLength = width;
    dm.dmPaperWidth = length;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmFields |= DM_ORIENTATION;
  }
}

// The duplex request and a binding that suits the edge the sheet turns on.
void FitDuplexBinding(const DEVMODEW& dm, PrivateSettings& priv) {
  if (!(dm.dmFields & DM_DUPLEX)) return;
  if (dm.dmDuplex == DMDUPLEX_SIMPLEX) {
    priv.duplexFlags &= ~DUPLEX_FLAG_REQUESTED;
    return;
  }
  if (dm.dmDuplex != DMDUPLEX_VERTICAL && dm.dmDuplex != DMDUPLEX_HORIZONTAL) return;
  priv.duplexFlags |= DUPLEX_FLAG_REQUESTED;
  const WORD binding = priv.duplexFlags & BINDING_MASK;
  const bool twoUp = priv.pagesPerSheet == 2;
  // Bindings 4 and 5 follow the page: they are short-edge ones unless the
  // orientation and the pages per sheet give a long-edge turn.
  const bool shortEdgeTurn = (dm.dmOrientation == DMORIENT_LANDSCAPE && !twoUp) ||
                             (dm.dmOrientation == DMORIENT_PORTRAIT && twoUp);
  const bool followsPage = binding == 4 || binding == 5;
  WORD fitted = binding;
  if (dm.dmDuplex == DMDUPLEX_VERTICAL) {
    if (binding == 2 || binding == 3 || (followsPage && shortEdgeTurn)) {
      fitted = BINDING_LONG_EDGE_LEFT;
    }
  } else if (binding == 0 || binding == 1 || (followsPage && !shortEdgeTurn)) {
    fitted = BINDING_SHORT_EDGE_TOP;
  }
  priv.duplexFlags = static_cast<WORD>((priv.duplexFlags & ~BINDING_MASK) | fitted);
}

}  // namespace

bool MergeSettings(SettingsRecord* current, const DEVMODEW* incoming, SIZE_T incomingSize,
                   const ModelData* model, HANDLE printer, SettingsForm form) {
  if (current == nullptr || model == nullptr) return false;
  if (incoming == nullptr) return true;
  // One block: the scratch record and room for the model's feature defaults.
  const SIZE_T defaultsSize = model->header.documentFeatureCount;
  auto* scratch =
      static_cast<SettingsRecord*>(LocalAlloc(LMEM_FIXED, sizeof(SettingsRecord) + defaultsSize));
  if (scratch == nullptr) return false;
  const std::span<BYTE> defaults(reinterpret_cast<BYTE*>(scratch + 1), defaultsSize);
  // A record that is not this driver's own and sound gives only its public
  // part. The scratch serves as the aligned copy the check needs first.
  const bool takePrivate = IsOwnSoundRecord(incoming, incomingSize, *scratch);
  std::memcpy(scratch, current, sizeof *scratch);
  if (!takePrivate) scratch->dm.dmDriverExtra = 0;
  const LONG copied = CopySettings(incoming, incomingSize, &scratch->dm, sizeof(SettingsRecord));
  scratch->dm.dmDriverExtra = current->dm.dmDriverExtra;
  if (copied <= 0) {
    LocalFree(scratch);
    return false;
  }

  MergePublic(*current, *scratch, *model, printer, form);
  MergePrivate(current->priv, scratch->priv);
  TerminateStrings(current);
  FitFeatureOptions(current->priv, *model, defaults);
  DEVMODEW& dm = current->dm;
  PrivateSettings& priv = current->priv;
  priv.scalePercent = static_cast<WORD>(dm.dmScale);
  TurnCustomPaper(dm);
  if (dm.dmPaperSize == DMPAPER_USER) {
    if (dm.dmFields & DM_PAPERLENGTH) priv.customLength = static_cast<WORD>(dm.dmPaperLength);
    if (dm.dmFields & DM_PAPERWIDTH) priv.customWidth = static_cast<WORD>(dm.dmPaperWidth);
  }
  FitDuplexBinding(dm, priv);
  DeriveTicket(current, form);
  LocalFree(scratch);
  return true;
}
