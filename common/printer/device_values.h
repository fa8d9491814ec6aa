// Device settings: the installed accessories, the memory and the papers in the
// trays, which live in the printer data ("ACC", "RAM", "Tray1", "Tray2",
// "MPTray", "UNDEFTray") and are carried in each settings record's private
// section for the pages and the graphics library.
#pragma once

#include "pxwin/types.h"
#include "settings/private_settings.h"

// Accessory bits of accessoriesLow.
constexpr WORD ACCESSORY_LOWER_TRAY = 1u << 0;
constexpr WORD ACCESSORY_FINISHERS = (1u << 5) | (1u << 6);
constexpr WORD ACCESSORY_OUTPUT_UNITS = (1u << 8) | (1u << 9) | (1u << 10);  // let the printer collate

// trayPaper values.
constexpr LONG TRAY_ABSENT = -2;
constexpr LONG TRAY_PAPER_UNKNOWN = -1;
// The source code of automatic selection.
constexpr WORD SOURCE_AUTOMATIC = 7;

// Moves the stored device values into the record (user-interface library):
// "ACC" into accessoriesLow and accessoriesHigh, which also decide
// mailboxTrays (model number 1: 5 with bit 13, else 10 with bit 14; model
// number 2: 4 with bit 4; otherwise 0) and collateFlags bit 0 (any of bits 8
// to 10); "RAM" into installedMemoryMB; "Tray1", "Tray2" and "MPTray" into
// the paper of trayPaper pairs 0, 1 and 11; "UNDEFTray" into
// undefinedTrayPaper. A value that is missing, not 4 bytes, or (RAM) beyond
// the field leaves its field as it was.
void ReadDeviceValues(HANDLE printer, SettingsRecord* record);

// Stores the record's device values under those names (user-interface
// library); true when every one was stored.
bool WriteDeviceValues(HANDLE printer, const SettingsRecord* record);

// Trays of the tower feeder that bits 4 to 7 of accessoriesLow stand for: 3,
// 4, 5 or 7 (the highest bit wins), 0 without one.
int TowerFeederTrays(WORD accessories);

// What follows accessoriesLow by itself: collateFlags bit 0 (any of bits 8
// to 10) and the trays of trayPaper that exist (by model number: 1 trays 2
// to 4 and the tower; 2 trays 3 and 4 and the multi-purpose tray; the
// others tray 2). A tray that appears has unknown paper, one that goes is
// marked absent, one that stays keeps its paper.
void FollowInstalledOptions(SettingsRecord* record);

// Brings the settings that depend on the installed accessories in line with
// accessoriesLow after it changed: collateFlags bit 0, the trays that exist
// (a tray that appears has unknown paper, one that goes is marked absent),
// automatic selection for the other pages and the default source, no mailbox
// bins or personal mailbox, and the standard output tray unless the finisher
// was chosen and one is still installed.
void ApplyAccessories(SettingsRecord* record);
