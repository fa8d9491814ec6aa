// What the spooler asks of the driver when a printer is created, when a
// client's copy of it is refreshed and when the driver is upgraded: the
// model's forms, the printer's private data record, the driver's print
// processor, the companion service, the language record and the watermark
// files.
#pragma once

#include <string>
#include <string_view>

#include "modeldesc/model_block.h"
#include "pxwin/module.h"
#include "pxwin/winddiui.h"

extern "C" {
// Events 3 (initialise) and 5 (cache refresh) prepare the printer; every
// other event does nothing. Answers 1, also when the printer cannot be
// opened; 0 only when event 5 cannot find the spooler's context functions.
PXWIN_EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
// Level 1 (DRIVER_UPGRADE_INFO_1): renews the model's forms, upgrades the
// private data record and converts a tray/form table of the older form, under
// the library lock. ERROR_INVALID_PARAMETER for another level or no information.
PXWIN_EXPORT BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
}

// The driver's print processor and its library.
constexpr char16_t DRIVER_PROCESSOR_LIBRARY[] = u"CVPRPR4.DLL";
// The language record, in the Windows folder.
constexpr char16_t LANGUAGE_RECORD_FILE[] = u"CVSPL7Q.INI";
constexpr char16_t LANGUAGE_RECORD_KEY[] = u"SplLang";
constexpr UINT IDS_SPOOLER_LANGUAGE = 4300;
// The watermark files: the user's, in the Windows folder, and the driver's shared one.
constexpr char16_t USER_WATERMARK_FILE[] = u"CVWMARK.INI";
constexpr char16_t SHARED_WATERMARK_FILE[] = u"PXWMARKS.INI";

// Brings the stored private data record up to date: a record of an older
// version is copied into a zeroed 108-byte record of version 345; a printer
// without one gets the model's default record. Its language index is set
// from this library's language names, and it is stored. False when it
// cannot be stored or a stored current record is short.
bool UpgradePrivateData(HANDLE printer, const ModelData& model);

// Installs the driver's print processor when it is missing (applying the
// service policy first) and assigns it to the printer. False, with the last
// error, when either step fails.
bool RegisterPrintProcessor(HANDLE printer);

// The language record's section for a status monitor program: the name up
// to its first "." (of its first 16 characters), with its third character
// from the end, when it has more than 2, turned into a letter: a digit d
// into A + d, anything else into Z.
std::u16string LanguageRecordSection(std::u16string_view program);
