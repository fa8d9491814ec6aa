// Choosing where a page's paper comes from.
#include "job/page_source.h"

#include <string_view>

#include "base/text.h"
#include "job/page_setup.h"
#include "modeldesc/queries.h"
#include "printer/tray_forms.h"
#include "pxwin/kernel.h"
#include "settings/model_identity.h"

namespace {

constexpr BYTE MODEL_NUMBER_ZERO = 0;
// The paper pairs of tray 1, tray 2 and the multipurpose tray in trayPaper.
constexpr std::size_t TRAY1_PAIR = 0;
constexpr std::size_t TRAY2_PAIR = 1;
constexpr std::size_t MP_TRAY_PAIR = 11;

// Model number 0 and the duplex-unit models share the automatic rule, and
// send a marked manual duplex job to the multipurpose tray.
bool IsDuplexFamily(const PrivateSettings& priv) {
  const BYTE model = ModelNumber(priv);
  return model == MODEL_NUMBER_ZERO || HasDuplexUnit(model);
}

bool IsManualDuplex(const PrivateSettings& priv) {
  return (priv.duplexFlags & DUPLEX_FLAG_REQUESTED) && !(priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES);
}

// A slot by its place in the model's list.
const InputSlotOptionRecord* SlotAt(const ModelData& model, DWORD position) {
  return reinterpret_cast<const InputSlotOptionRecord*>(
      OptionAt(PredefinedFeature(model, FEATURE_INPUT_SLOT), position));
}

// The tray the tray/form table loads the job's paper in: manual feed, a slot
// of that name, or nothing.
SourceChoice ChooseByTrayTable(const DeviceRecord* device) {
  SourceChoice choice{};
  const WCHAR* paperName = device->paperGeometry.paperName;
  if (paperName[0] == u'\0') return choice;
  DWORD size = 0;
  BYTE* table = ReadTrayFormTable(device->printer, &size);
  if (table == nullptr) return choice;
  TrayFormCursor cursor = FirstTrayFormEntry(table, size);
  TrayFormEntry entry;
  while (NextTrayFormEntry(&cursor, &entry)) {
    if (!entry.inUse || std::u16string_view(entry.formName) != std::u16string_view(paperName)) continue;
    if (std::u16string_view(entry.trayName) == MANUAL_FEED_TRAY) {
      choice.manualFeed = true;
    } else {
      CHAR trayName[64];
      AnsiFromWide(trayName, entry.trayName, static_cast<INT>(sizeof trayName));
      choice.slot = FindInputSlot(*device->modelData, trayName);
    }
    break;
  }
  LocalFree(table);
  return choice;
}

}  // namespace

DWORD AutomaticSource(const DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  const LONG paper = device->settings.dm.dmPaperSize;
  const bool inTray1 = paper == priv.trayPaper[TRAY1_PAIR][0];
  const bool inTray2 = paper == priv.trayPaper[TRAY2_PAIR][0];
  const bool inMpTray = paper == priv.trayPaper[MP_TRAY_PAIR][0];
  if (IsDuplexFamily(priv)) {
    if (inTray1 && inTray2) return inMpTray ? DMBIN_AUTO : DMBIN_AUTO | SOURCE_SAME_PAPER_TRAYS;
    if (inTray1) return inMpTray ? DMBIN_AUTO : DMBIN_UPPER;
    if (inTray2) return inMpTray ? DMBIN_AUTO : DMBIN_LOWER;
    if (inMpTray) return SOURCE_MP_TRAY;
    return priv.undefinedTrayPaper;
  }
  if (inTray1) return inTray2 ? DMBIN_AUTO : DMBIN_UPPER;
  if (inTray2) return DMBIN_LOWER;
  if (inMpTray) return DMBIN_MANUAL;
  return priv.undefinedTrayPaper;
}

// Every page after the first takes the other pages' source, not only the
// second: a page set up again later (the third page of a duplex job whose
// first sheet has its own source, a page after a reset) must not go back to
// the first page's source.
DWORD SourceForPage(const DeviceRecord* device, DWORD page) {
  const PrivateSettings& priv = device->settings.priv;
  const DWORD source = static_cast<WORD>(device->settings.dm.dmDefaultSource);
  const bool marked = static_cast<LONG>(priv.ticket.ticketReserved592) < 0;
  if (IsManualDuplex(priv) && marked) {
    if (source != DMBIN_AUTO) return source;
    return IsDuplexFamily(priv) ? SOURCE_MP_TRAY : DMBIN_UPPER;
  }
  const DWORD chosen = page >= 2 && priv.separateFirstSource ? priv.otherPagesSource : source;
  return chosen == DMBIN_AUTO ? AutomaticSource(device) : chosen;
}

const InputSlotOptionRecord* SlotOfSource(const ModelData& model, DWORD source) {
  const FeatureRecord* slots = PredefinedFeature(model, FEATURE_INPUT_SLOT);
  for (const OptionRecord* option = slots != nullptr ? slots->options : nullptr; option != nullptr;
       option = option->next) {
    if (InputSlotBin(option->name) == source) return reinterpret_cast<const InputSlotOptionRecord*>(option);
  }
  return nullptr;
}

SourceChoice ChooseSource(const DeviceRecord* device, DWORD page, DWORD firstDirectSlot) {
  const DEVMODEW& dm = device->settings.dm;
  if (!(dm.dmFields & DM_DEFAULTSOURCE) || static_cast<WORD>(dm.dmDefaultSource) == SOURCE_FORM_SOURCE) {
    return ChooseByTrayTable(device);
  }
  SourceChoice choice{};
  const DWORD source = SourceForPage(device, page);
  choice.alsoAutomatic = (source & SOURCE_ALSO_AUTOMATIC) != 0;
  choice.source = source & ~SOURCE_ALSO_AUTOMATIC;
  const DWORD number = choice.source & ~SOURCE_SAME_PAPER_TRAYS;
  if (number == DMBIN_MANUAL || number == SOURCE_ENVELOPE_MANUAL) {
    choice.manualFeed = true;
    return choice;
  }
  const ModelData& model = *device->modelData;
  const DWORD slotCount = OptionCount(PredefinedFeature(model, FEATURE_INPUT_SLOT));
  if (number >= firstDirectSlot && number < DMBIN_USER + slotCount) {
    choice.slot = SlotAt(model, number - DMBIN_USER);
  } else {
    choice.slot = SlotOfSource(model, number);
  }
  return choice;
}
