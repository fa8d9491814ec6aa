// The default settings record of a printer's model: what every holder of a
// settings record starts from before it merges an incoming one.
#pragma once

#include "pxwin/types.h"
#include "settings/private_settings.h"

struct ModelData;

// The print processor whose presence lets the user-interface copy offer
// collation and copies without PJL.
constexpr char16_t DRIVER_PRINT_PROCESSOR[] = u"CVMFP PRINT";

// True when the spooler names DRIVER_PRINT_PROCESSOR as `printer`'s print
// processor; false for no printer or when the spooler cannot say.
bool UsesDriverProcessor(HANDLE printer);

// Resource strings of the user interface's string module that seed its defaults.
constexpr UINT IDS_UI_LANGUAGE_CODE = 391;
constexpr UINT IDS_UI_RESOURCE_TEXT = 4227;
constexpr UINT IDS_STAMP_FONT_FACE = 65280;

// The driver's halftone information: the colour of its black toner and
// the pattern the system halftone starts from.
void MakeHalftoneInfo(DEVHTINFO& ht);

// Fills the 2848-byte record with the defaults for `model`: the public part
// (Letter, or A4 when `metric`), the private section with the model's option
// defaults, the model identification and the processor ticket. `printerName`
// (at most 31 characters are kept) may be none; dmDeviceName then stays empty.
// The graphics library's copy.
bool MakeDefaultSettings(SettingsRecord* record, LPCWSTR printerName, const ModelData* model,
                         bool metric);

// The user-interface library's copy: as above, and it also asks the spooler
// whether `printer` (none: no printer) prints through the driver's own print
// processor, which makes collation available and keeps copies without PJL, and
// writes the interface's own defaults: the date stamp's flags, font and
// background, uiLanguageCode from string 391 and the 16-byte text at 0x496 from
// string 4227 of `stringModule`, the stamp face from string 65280 ("Arial" when
// the string is missing).
bool MakeDefaultSettings(SettingsRecord* record, LPCWSTR printerName, const ModelData* model,
                         bool metric, HANDLE printer, HMODULE stringModule);
