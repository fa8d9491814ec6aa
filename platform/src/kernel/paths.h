// Platform-internal view of the virtual Windows file system.
#pragma once

#include <optional>
#include <string>

#include "pxwin/types.h"

// The state directory (UTF-8), created with its standard folders on first use.
std::string StateDirectory();

// False for a state directory that is removed when the work ends
// (PxSetTemporaryStateDirectory): what is written there needs no syncing to disk.
bool StateIsDurable();
// Whether what is written to the host file `hostPath` must reach the disk
// before it counts as written: everywhere but in a temporary state directory.
bool DurableAt(const std::string& hostPath);

// Host path (UTF-8) of a Windows path ("C:\x", "\x") under the state directory,
// or of a host path (relative, or absolute POSIX) as it stands; none with the
// last error set (ERROR_INVALID_NAME, ERROR_PATH_NOT_FOUND, ERROR_BAD_NETPATH).
std::optional<std::string> HostPathFromWindows(LPCWSTR path);

// The folder part of a host path ("." for a bare name, "/" for a file at the top).
std::string HostFolderOf(const std::string& path);
