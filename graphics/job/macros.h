// PCL macros of a job: the first page stored in the printer as macro
// `macroId`, and a stored macro run on the pages of a job.
#pragma once

#include "core/device.h"

// macroFlags
constexpr BYTE MACRO_FLAG_END_PERMANENT = 1u << 0;  // chooses the end command of a saved macro
constexpr BYTE MACRO_FLAG_SAVE = 1u << 1;           // save the job's first page
constexpr BYTE MACRO_FLAG_RUN_AT_START = 1u << 2;   // with bit 5: run at the page start, else at its end
constexpr BYTE MACRO_FLAG_ONE_PAGE = 1u << 4;       // run only on macroPage
constexpr BYTE MACRO_FLAG_RUN = 1u << 5;            // run a stored macro on the pages
constexpr BYTE MACRO_FLAG_SAVING = 1u << 7;         // this page is being saved (set at device enable)

// Whether the macro list notice goes with a saved job (macroListFlag with
// macroFlags bits 0 and 1).
bool WantsMacroList(const PrivateSettings& priv);

// The banner printed on the saved page, the macro list notice when asked
// for, then the start of the macro definition.
bool StartMacroSave(DeviceRecord* device);
// Calls the stored macro at the start (`atPageStart`) or the end of the page
// being started or ended, when the page rule allows it and the page is not
// itself being saved as the macro.
bool RunMacro(DeviceRecord* device, bool atPageStart);
