// The access check of the file functions against the access lists that
// SetFileSecurityW keeps.
#pragma once

#include <string>

#include "pxwin/types.h"

// Rights the check knows: reading, writing and deleting a file.
constexpr DWORD FILE_RIGHT_READ = 0x0001;    // FILE_READ_DATA
constexpr DWORD FILE_RIGHT_WRITE = 0x0002;   // FILE_WRITE_DATA
constexpr DWORD FILE_RIGHT_DELETE = 0x10000;  // DELETE

// Whether the process's account has `rights` on the host file: always for a
// file without an access list. Sets ERROR_ACCESS_DENIED when not.
bool MayAccessFile(const std::string& hostPath, DWORD rights);
// Forgets the access list of a file that was removed.
void ForgetFileSecurity(const std::string& hostPath);
