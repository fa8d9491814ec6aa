/*
 * Carries the accessories, memory size and tray papers between the printer data and a settings
 * record, and derives the record's dependent settings from them. ReadDeviceValues and
 * WriteDeviceValues are the two directions. After accessoriesLow changes, ApplyAccessories first
 * runs FollowInstalledOptions for the collate flag and the trays, then resets choices that rested
 * on the old equipment. Accessory bits mean different things by model number, so the record must
 * hold its model before anything is read or derived.
 */
#include "printer/device_values.h"

#include "printer/printer_values.h"
#include "settings/model_identity.h"

namespace {

constexpr BYTE MODEL_NUMBER_1 = 1;
constexpr BYTE MODEL_NUMBER_2 = 2;
constexpr SHORT DESTINATION_STANDARD = 0;
constexpr SHORT DESTINATION_FINISHER = -3;

// trayPaper pairs.
constexpr int TRAY1_PAIR = 0;
constexpr int TRAY2_PAIR = 1;
// The tower takes pairs 4 to 10 and the multi-purpose tray follows at 11, so TOWER_PAIRS cannot
// grow without overwriting that pair.
constexpr int TOWER_FIRST_PAIR = 4;
constexpr int TOWER_PAIRS = 7;
constexpr int MP_TRAY_PAIR = 11;

// Bins of the mailbox unit that the accessories show.
BYTE MailboxTrays(BYTE modelNumber, WORD accessories) {
  // Bit 4 is a mailbox on model number 2 only; on model number 1 FollowInstalledOptions takes it
  // as a tower feeder, so the model is tested before the bits.
  if (modelNumber == MODEL_NUMBER_1) {
    if (accessories & (1u << 13)) return 5;
    if (accessories & (1u << 14)) return 10;
  } else if (modelNumber == MODEL_NUMBER_2 && (accessories & (1u << 4))) {
    return 4;
  }
  return 0;
}

void SetCollateFlag(PrivateSettings& priv) {
  if (priv.accessoriesLow & ACCESSORY_OUTPUT_UNITS) {
    priv.collateFlags |= COLLATE_FLAG_PRINTER_CAN;
  } else {
    priv.collateFlags &= static_cast<BYTE>(~COLLATE_FLAG_PRINTER_CAN);
  }
}

// A tray that appears gets unknown paper; one that was there keeps its paper.
void SetTrayPresent(LONG (&pair)[2], bool present) {
  if (!present) {
    pair[0] = pair[1] = TRAY_ABSENT;
  } else if (pair[0] == TRAY_ABSENT) {
    // Only TRAY_ABSENT in the first number marks a tray as new, so repeating the call with the
    // same accessories changes nothing.
    pair[0] = TRAY_PAPER_UNKNOWN;
    pair[1] = TRAY_ABSENT;
  }
}

// The paper of a tray as printer data stores it: the signed value's bits.
DWORD TrayValue(LONG paper) { return static_cast<DWORD>(paper); }

}  // namespace

void ReadDeviceValues(HANDLE printer, SettingsRecord* record) {
  PrivateSettings& priv = record->priv;
  DWORD value = 0;
  if (GetPrinterDword(printer, ACCESSORIES_VALUE, &value)) {
    priv.accessoriesLow = static_cast<WORD>(value);
    priv.accessoriesHigh = static_cast<WORD>(value >> 16);
    priv.mailboxTrays = MailboxTrays(ModelNumber(priv), priv.accessoriesLow);
    SetCollateFlag(priv);
  }
  // A larger value is skipped rather than cut, since 65536 would end up as 0 in the 16-bit field.
  if (GetPrinterDword(printer, MEMORY_VALUE, &value) && value <= 0xFFFF) {
    priv.installedMemoryMB = static_cast<WORD>(value);
  }
  if (GetPrinterDword(printer, TRAY1_VALUE, &value)) priv.trayPaper[TRAY1_PAIR][0] = static_cast<LONG>(value);
  if (GetPrinterDword(printer, TRAY2_VALUE, &value)) priv.trayPaper[TRAY2_PAIR][0] = static_cast<LONG>(value);
  if (GetPrinterDword(printer, MP_TRAY_VALUE, &value)) priv.trayPaper[MP_TRAY_PAIR][0] = static_cast<LONG>(value);
  if (GetPrinterDword(printer, UNDEFINED_TRAY_VALUE, &value)) priv.undefinedTrayPaper = value;
}

bool WriteDeviceValues(HANDLE printer, const SettingsRecord* record) {
  const PrivateSettings& priv = record->priv;
  bool stored = SetPrinterDword(printer, ACCESSORIES_VALUE, DWORD{priv.accessoriesHigh} << 16 | priv.accessoriesLow);
  // The call stands left of && so that it runs even after an earlier store failed; swapped, one
  // failure would stop all later stores.
  stored = SetPrinterDword(printer, MEMORY_VALUE, priv.installedMemoryMB) && stored;
  stored = SetPrinterDword(printer, TRAY1_VALUE, TrayValue(priv.trayPaper[TRAY1_PAIR][0])) && stored;
  stored = SetPrinterDword(printer, TRAY2_VALUE, TrayValue(priv.trayPaper[TRAY2_PAIR][0])) && stored;
  stored = SetPrinterDword(printer, UNDEFINED_TRAY_VALUE, priv.undefinedTrayPaper) && stored;
  stored = SetPrinterDword(printer, MP_TRAY_VALUE, TrayValue(priv.trayPaper[MP_TRAY_PAIR][0])) && stored;
  return stored;
}

int TowerFeederTrays(WORD accessories) {
  constexpr int TRAYS[] = {3, 4, 5, 7};
  // Accessories 0x50 has bits 4 and 6 set; bit 6 is met first and TRAYS[2] gives 5 trays.
  for (int bit = 7; bit >= 4; --bit) {
    if (accessories & (1u << bit)) return TRAYS[bit - 4];
  }
  return 0;
}

void FollowInstalledOptions(SettingsRecord* record) {
  PrivateSettings& priv = record->priv;
  SetCollateFlag(priv);
  const WORD accessories = priv.accessoriesLow;
  switch (ModelNumber(priv)) {
    case MODEL_NUMBER_1: {
      for (int tray = 1; tray <= 3; ++tray) SetTrayPresent(priv.trayPaper[tray], accessories & (1u << (tray - 1)));
      const int tower = TowerFeederTrays(accessories);
      // Pairs past the count are marked absent, so a smaller tower clears a larger one's trays:
      // with 5 trays, pairs 9 and 10 go.
      for (int i = 0; i < TOWER_PAIRS; ++i) SetTrayPresent(priv.trayPaper[TOWER_FIRST_PAIR + i], i < tower);
      break;
    }
    case MODEL_NUMBER_2: {
      // The lowest of bits 0 to 2 says which lower trays there are: bit 0 or
      // bit 2 tray 3 only, bit 1 trays 3 and 4.
      const WORD lowest = accessories & 0x7 & static_cast<WORD>(-(accessories & 0x7));
      // A number and its negative share just their lowest set bit: 6 gives 2, so both trays exist,
      // while 5 gives 1 and tray 4 is absent.
      SetTrayPresent(priv.trayPaper[2], lowest != 0);
      SetTrayPresent(priv.trayPaper[3], lowest == 2);
      SetTrayPresent(priv.trayPaper[MP_TRAY_PAIR], accessories & (1u << 3));
      break;
    }
    default:
      SetTrayPresent(priv.trayPaper[TRAY2_PAIR], accessories & ACCESSORY_LOWER_TRAY);
      break;
  }
}

void ApplyAccessories(SettingsRecord* record) {
  PrivateSettings& priv = record->priv;
  FollowInstalledOptions(record);
  priv.otherPagesSource = SOURCE_AUTOMATIC;
  record->dm.dmDefaultSource = SOURCE_AUTOMATIC;
  priv.mailboxTrays = 0;
  priv.destinationBin = 0;
  const BYTE model = ModelNumber(priv);
  const bool finisher =
      (model == MODEL_NUMBER_1 || model == MODEL_NUMBER_2) && (priv.accessoriesLow & ACCESSORY_FINISHERS);
  if (priv.destinationMode != DESTINATION_FINISHER || !finisher) priv.destinationMode = DESTINATION_STANDARD;
}
