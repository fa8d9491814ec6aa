// PCL macros of a job: the first page stored in the printer as macro
// `macroId`, and a stored macro run on the pages of a job.
#pragma once

#include "core/device.h"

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
