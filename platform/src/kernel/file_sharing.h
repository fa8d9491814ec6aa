// Share modes between the opens of one file in this process, as Windows
// enforces them: an open is refused (ERROR_SHARING_VIOLATION) when it wants an
// access that an earlier open does not share, or does not share an access that
// an earlier open has.
#pragma once

#include <sys/types.h>

#include "pxwin/types.h"

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};

struct FileOpenMode {
  bool read;
  bool write;
  bool remove;  // DELETE access
  DWORD share;  // FILE_SHARE_* bits
};

// Records the open when it agrees with the file's other opens; FALSE otherwise.
bool AddFileOpen(const FileIdentity& file, const FileOpenMode& mode);
void RemoveFileOpen(const FileIdentity& file, const FileOpenMode& mode);
// Whether every open of the file shares delete access (so it may be deleted or renamed).
bool FileOpensShareDelete(const FileIdentity& file);
