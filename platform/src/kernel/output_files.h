// Output files written whole or not at all. A regular file (also one reached
// through symbolic links, which stay in place) gets its bytes in a temporary
// beside it that replaces it on commit; a device, FIFO or terminal is written
// straight through, as there is nothing to replace and a rename would put a
// plain file where the node was. A temporary is named
// NAME.pxdrv-tmp-PID-N, so a later writer of NAME removes what a killed one
// left.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pxwin/types.h"

struct OutputFile {
  int fd = -1;
  std::string path;       // the file written, symbolic links resolved
  std::string temporary;  // empty when written straight through
  std::vector<BYTE> pending;  // bytes for the temporary not written yet
};

// Opens `path` for writing; ERROR_DIRECTORY for a folder, else the code of the
// failing host call.
DWORD OpenOutputFile(const std::string& path, OutputFile& file);
// Writes the bytes; ERROR_SUCCESS, else the code of the failing host call.
// Bytes for a temporary are gathered into large writes, as nobody reads it
// before the commit; a device, FIFO or terminal gets them at once.
DWORD WriteOutputFile(OutputFile& file, const BYTE* bytes, size_t size);
// Flushes and closes the file and puts a temporary in place; on failure the
// temporary is gone and the target is as it was.
DWORD CommitOutputFile(OutputFile& file);
// Closes the file and removes a temporary; the target is left as it was.
void DiscardOutputFile(OutputFile& file) noexcept;

// Whether process `pid` has ended (a process of another user still runs).
bool ProcessEnded(int pid);

// Removes the entries of `folder` named PREFIX PID "-" ... (folders with what
// they hold) whose process PID has ended.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) noexcept;
