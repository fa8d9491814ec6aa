// Platform-internal access to the loaded modules.
#pragma once

#include "pxwin/module.h"

// The resource table a module exports (NULL module: the program); NULL when
// the module is not loaded or has none.
const PX_RESOURCE_TABLE* ModuleResourceTable(HMODULE module);
