// The model defaults file: an INI file per model in the system's 32-bit system
// directory (the record's modelDefaultsName), whose section "Default Setting"
// gives a new printer its installed accessories, memory and the support and
// web-update buttons' settings.
#pragma once

#include "pxwin/types.h"

constexpr WCHAR MODEL_DEFAULTS_SECTION[] = u"Default Setting";

// The "Accessories" text as a printer data value DEFACC: one or two numbers
// separated by a comma, the low and the high part, giving high × 65536 + low
// (modulo 2^32). Each number is decimal, may start with "-" (after blanks), and
// goes on in hexadecimal after an "x" or "X", where only "0".."9" and
// lower-case "a".."f" are digits: "x1f" is 31, "0x1F" is 1.
DWORD ParseAccessories(LPCWSTR text);

// Applies the printer's model defaults file to its printer data (user-interface
// library), using the printer's default settings record (a new default record
// when it has none or a damaged one) for the file's name and as the settings
// the accessories go into:
//   "Accessories" is stored as DEFACC; when that succeeds the record takes the
//   accessories (ApplyAccessories) and WriteDeviceValues stores them;
//   "PrinterMemory" (default 0), when non-zero, as RAM and then DEFRAM;
//   "SupportDesk" and "WebUpdate" (default 1), when not 1, as BSC and WU.
// A missing file, or a printer whose model cannot be told, changes nothing.
void ApplyModelDefaultsFile(HANDLE printer);
