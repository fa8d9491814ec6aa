// Platform-internal access to the loaded modules.
#pragma once

#include <optional>
#include <vector>

#include "pxwin/module.h"

// The resource table a module exports (NULL module: the program); NULL when
// the module is not loaded or has none.
const PX_RESOURCE_TABLE* ModuleResourceTable(HMODULE module);

// The bytes of the numbered resource (type, id) of the module file `name`
// (found as LoadLibraryW finds it), read without calling its DllMain; none
// with ERROR_FILE_NOT_FOUND when there is no such file, and with
// ERROR_RESOURCE_TYPE_NOT_FOUND when it is no module or lacks the resource.
// A module that is not loaded is read only from the platform library's folder.
std::optional<std::vector<BYTE>> ModuleFileResource(LPCWSTR name, DWORD type, DWORD id);
