// Host errors as Windows error codes.
#pragma once

#include <string>

#include "pxwin/types.h"

// The Windows code of a host errno for an operation on `path`: a missing file
// in an existing folder is ERROR_FILE_NOT_FOUND, a missing folder on the way
// ERROR_PATH_NOT_FOUND.
DWORD ErrorFromErrno(int error, const std::string& path);

// SetLastError(ErrorFromErrno(errno, path)).
void SetLastErrorFromErrno(const std::string& path);
