// Orientation, source and paper size commands of a page.
#include "job/page_setup.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/output.h"
#include "core/units.h"
#include "job/page_source.h"
#include "modeldesc/queries.h"
#include "settings/model_identity.h"

namespace {

constexpr char ESC = '\x1B';
constexpr WORD CUSTOM_PAGE_SIZE_INDEX = 255;
constexpr BYTE SCALING_FIT = 1;
// Host-based printers name the automatic slot "@So"; it is sent as "@S0"
// unless the source itself decides (see WriteSlot).
constexpr char HOST_AUTOMATIC_SLOT[] = "@So";
constexpr char HOST_AUTOMATIC_SLOT_PLAIN[] = "@S0";
constexpr BYTE TOWER_COPIES_ON = 3;

// The value of a hexadecimal digit; -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Exactly one of the two turn bits: the page is turned by 180 degrees.
bool PageTurned(const PrivateSettings& priv) {
  return ((priv.pageFlags & PAGE_FLAG_TURN) != 0) != ((priv.pageFlags & PAGE_FLAG_PROCESSOR_TURN) != 0);
}

// Manual feed goes on for a page fed by hand and off again for a page from a slot.
void SwitchManualFeed(DeviceRecord* device, const SourceChoice& choice) {
  const ModelData& model = *device->modelData;
  if (choice.manualFeed && !(device->stateFlags & STATE_MANUAL_FEED)) {
    WriteInvocation(device, ManualFeedCode(model, true));
    device->stateFlags |= STATE_MANUAL_FEED;
  } else if (choice.slot != nullptr && (device->stateFlags & STATE_MANUAL_FEED)) {
    WriteInvocation(device, ManualFeedCode(model, false));
    device->stateFlags &= ~STATE_MANUAL_FEED;
  }
}

// The slot's invocation; a later page of a host-based printer sends its
// automatic slot as "@S0" unless the source is the automatic one of a
// duplex-unit model whose multipurpose tray is the PJL source tray.
void WriteSlotInvocation(DeviceRecord* device, const InputSlotOptionRecord* slot, const SourceChoice& choice,
                         bool laterPage) {
  const char* invocation = slot->common.invocation;
  if (laterPage && invocation != nullptr && std::strcmp(invocation, HOST_AUTOMATIC_SLOT) == 0) {
    const PrivateSettings& priv = device->settings.priv;
    const bool keep = !(choice.source & SOURCE_SAME_PAPER_TRAYS) && HasDuplexUnit(ModelNumber(priv)) &&
                      (priv.sourceFlags & SOURCE_FLAG_MP_TRAY);
    if (!keep) invocation = HOST_AUTOMATIC_SLOT_PLAIN;
  }
  WriteInvocation(device, invocation);
}

// The slot, and the automatic slot after it when the source asks for both.
void WriteSlot(DeviceRecord* device, const SourceChoice& choice, bool laterPage) {
  if (choice.slot == nullptr) return;
  WriteSlotInvocation(device, choice.slot, choice, laterPage);
  if (choice.alsoAutomatic && (device->settings.priv.sourceFlags & SOURCE_FLAG_MP_TRAY)) {
    if (const InputSlotOptionRecord* automatic = SlotOfSource(*device->modelData, DMBIN_AUTO)) {
      WriteSlotInvocation(device, automatic, choice, laterPage);
    }
  }
}

// A tower feeder hands the copies to the tower (see the job header).
void NoteTowerFeeder(DeviceRecord* device, const SourceChoice& choice) {
  if (choice.slot == nullptr) return;
  if (std::strncmp(choice.slot->common.name, "To", 2) == 0) {
    device->towerCopies = TOWER_COPIES_ON;
  } else {
    device->towerCopies &= ~1u;
  }
}

// The custom size numbers in the model's parameter order, then its
// invocation. Only a model with a custom size invocation gets them.
void WriteCustomPageSize(DeviceRecord* device) {
  const ModelHeader& header = device->modelData->header;
  if (header.customPageInvocation == nullptr) return;
  const PaperGeometry& paper = device->paperGeometry;
  LONG width = paper.paperWidth;
  LONG height = paper.paperHeight;
  if (paper.turned) std::swap(width, height);
  const auto widthOffset = static_cast<LONG>(header.customParams[2].minimum);
  const auto heightOffset = static_cast<LONG>(header.customParams[3].minimum);
  LONG orientation = 0;
  // A cut-sheet printer (one that states its hardware margins) takes the
  // sheet as it is; a roll is fed with the sheet's long edge along it when it
  // fits that way.
  if (!header.hwMarginsPresent) {
    const LONGLONG across = LONGLONG{static_cast<LONG>(header.maxMediaWidth)} - widthOffset;
    const LONGLONG along = LONGLONG{static_cast<LONG>(header.maxMediaHeight)} - heightOffset;
    if (height < width || height > across || width > along) {
      orientation = 1;
    } else {
      std::swap(width, height);
    }
  }
  constexpr LONG FIXED_ONE = 256;
  const LONG values[CUSTOM_PARAM_COUNT] = {width, height, widthOffset, heightOffset, orientation * FIXED_ONE};
  LONG placed[CUSTOM_PARAM_COUNT] = {};
  for (std::size_t i = 0; i < CUSTOM_PARAM_COUNT; ++i) {
    const DWORD order = header.customParams[i].order;
    if (order >= 1 && order <= CUSTOM_PARAM_COUNT) placed[order - 1] = values[i];
  }
  for (LONG value : placed) WriteFormatted(device, "%f ", value);
  WriteInvocation(device, header.customPageInvocation);
  WriteText(device, "\n");
}

// The paper size: the custom size, or the page size's invocation (landscape
// form for a landscape page) unless the slot needs none. False when the
// custom size was written: nothing follows it.
bool WritePaperSize(DeviceRecord* device, const SourceChoice& choice) {
  if (device->paperGeometry.pageSizeIndex == CUSTOM_PAGE_SIZE_INDEX) {
    WriteCustomPageSize(device);
    return false;
  }
  if (choice.slot != nullptr && choice.slot->requiresPageRegion == 0) return false;
  const PaperGeometry& geometry =
      device->settings.priv.scalingMode == SCALING_FIT ? device->fitGeometry2 : device->paperGeometry;
  const auto* option = reinterpret_cast<const PageSizeOptionRecord*>(
      OptionAt(PredefinedFeature(*device->modelData, FEATURE_PAGE_SIZE), geometry.pageSizeIndex));
  if (option == nullptr) return true;
  const char* landscape = option->landscapeInvocation;
  WriteInvocation(device, device->rotateBands && landscape != nullptr ? landscape : option->common.invocation);
  return true;
}

}  // namespace

std::size_t DecodeInvocation(const char* text, std::string& out) {
  out.clear();
  if (text == nullptr || std::strchr(text, ESC) == nullptr) return 0;
  for (const char* p = text; *p != '\0';) {
    if (*p != ESC) {
      out.push_back(*p++);
      continue;
    }
    const char* digits = p + 1;
    const char* end = digits;
    while (HexDigit(*end) >= 0) ++end;
    if (*end == ESC && end > digits && (end - digits) % 2 == 0) {
      for (const char* d = digits; d < end; d += 2)
        out.push_back(static_cast<char>(HexDigit(d[0]) * 16 + HexDigit(d[1])));
      p = end + 1;
    } else {
      out.push_back(*p++);
    }
  }
  return out.size();
}

bool WriteInvocation(DeviceRecord* device, const char* invocation) {
  if (invocation == nullptr) return !(device->stateFlags & STATE_WRITE_FAILED);
  std::string decoded;
  if (DecodeInvocation(invocation, decoded) != 0) {
    return WriteBytes(device, decoded.data(), static_cast<DWORD>(decoded.size()));
  }
  return WriteText(device, invocation);
}

bool WritePageSetup(DeviceRecord* device, DWORD page) {
  const PrivateSettings& priv = device->settings.priv;
  const LONG orientation = (device->rotateBands ? 1 : 0) + (PageTurned(priv) ? 2 : 0);
  WriteFormatted(device, "\x1B&l%dO", orientation);

  const SourceChoice choice = ChooseSource(device, page, FIRST_DIRECT_SLOT_FULL);
  SwitchManualFeed(device, choice);
  WriteSlot(device, choice, false);
  NoteTowerFeeder(device, choice);
  if (WritePaperSize(device, choice) && device->settings.dm.dmPaperSize == DMPAPER_USER) {
    LONG width = ModelUnitsToDecipoints(device->paperGeometry.paperWidth);
    LONG height = ModelUnitsToDecipoints(device->paperGeometry.paperHeight);
    if (device->rotateBands) std::swap(width, height);
    WriteFormatted(device, "\x1B&f%dg%dF", width, height);
  }
  return !(device->stateFlags & STATE_WRITE_FAILED);
}

bool WriteSourceForPage(DeviceRecord* device, DWORD page) {
  const SourceChoice choice = ChooseSource(device, page, FIRST_DIRECT_SLOT_LATER);
  SwitchManualFeed(device, choice);
  WriteSlot(device, choice, true);
  WritePaperSize(device, choice);
  return !(device->stateFlags & STATE_WRITE_FAILED);
}
