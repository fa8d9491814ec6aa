// What the Accessories page decides about the device settings, apart from its
// windows: which options it shows and keeps, the trays that exist, what each
// tray can hold, the default source choices, the names of the options, and
// the defaults the Default button restores.
#pragma once

#include <string>
#include <vector>

#include "modeldesc/model_block.h"
#include "pxwin/module.h"
#include "pxwin/types.h"
#include "settings/private_settings.h"

constexpr int TRAY_ENTRIES = 12;
constexpr int ACCESSORY_BITS = 16;

// The models on which bit 0 of accessoriesLow is no lower tray: the page
// offers no lower tray there.
bool HasLowerTrayOption(BYTE modelNumber);
// The models whose last source is a multi-purpose tray rather than a manual
// feed slot.
bool HasMpTray(BYTE modelNumber);
// Installed memory of a model when the printer data gives none, in megabytes.
WORD ModelDefaultMemory(BYTE modelNumber);

// Whether the tower feeder options are offered: "TfSupport" of the model
// settings INI (the file named by modelDataName).
bool TowerFeederSupported(const PrivateSettings& priv);
// The name of option bit `bit`: the first key of the model settings INI
// sections INTRAY, OUTTRAY, DX and STORAGE whose value is the bit as
// "0x%04X", up to its first "_"; else the built-in name ("Tray2" from
// `strings` for bit 0, "???" for the others).
std::u16string AccessoryName(const PrivateSettings& priv, int bit, HMODULE strings);

// Brings the working record in line with what the page handles when it
// opens: installed options stay as they are, except that on model number 1
// without tower feeder support bits 4 to 7 are cleared; a first-page or
// other-pages source naming a missing tower tray becomes automatic; the
// trays that exist and collateFlags bit 0 follow the options
// (FollowInstalledOptions).
void KeepHandledAccessories(SettingsRecord* record, bool towerFeeder);
// The Default button: the options from the printer data value "DEFACC" (none
// when it cannot be read), the built-in tray papers (tray 2 present with
// unknown paper when the lower tray is installed), automatic selection, and
// the memory from "DEFRAM" (low 16 bits) or the model's default; then the
// settings that follow the options (ApplyAccessories).
void RestoreDefaultAccessories(HANDLE printer, SettingsRecord* record, bool towerFeeder);

// Whether the tray of `entry` (-1: no tray) takes the paper of model
// keyword `keyword`.
bool TrayTakesPaper(BYTE modelNumber, int entry, const char* keyword);

// One row of a list the page fills: its text and its item data.
struct AccessoryRow {
  std::u16string text;
  LONG_PTR data;
};

// The source name of a tray entry: "Tray%2d", "TowerFeed%2d", "MP Tray" or
// "Manual", from `strings`.
std::u16string TrayEntryName(BYTE modelNumber, int entry, HMODULE strings);
// The rows of the tray list: one per present entry, the entry as data, its
// source name, paper name and tray ID separated by tabs.
std::vector<AccessoryRow> TrayListRows(const SettingsRecord& record, const ModelData* model, HMODULE strings);
// The rows of the paper size list for tray `entry`: the model's papers the
// tray takes (a fixed list for a model without any), then "undefined" (-1).
std::vector<AccessoryRow> TrayPaperRows(const SettingsRecord& record, const ModelData* model, int entry,
                                        HMODULE strings);
// The rows of the default source list: automatic selection, then the present
// trays.
std::vector<AccessoryRow> DefaultSourceRows(const PrivateSettings& priv, HMODULE strings);

// The tab stops of the tray list in dialog units from the bytes of the
// resource that gives them (a 16-bit count, then that many 16-bit stops):
// 68 and 140 when there is none, or when the count is 0, more than 16 or
// more than the bytes hold.
std::vector<INT> TrayListTabStops(const BYTE* resource, DWORD size);
