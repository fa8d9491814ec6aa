// What the user-interface library keeps for the whole process: its module
// handle, the module its strings come from, and the one library lock.
#pragma once

#include <string>

#include "pxwin/kernel.h"
#include "pxwin/module.h"

// The library's exports, as the spooler and applications find them by name.
extern "C" {
PXWIN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
}

// The resource library of the user interface, looked for in this library's folder.
constexpr char16_t RESOURCE_LIBRARY_NAME[] = u"PXLMDRV8.DLL";

// The handle DllMain was given at process attach; none before.
HMODULE LibraryModule();
// The module of the user interface's strings, dialog templates and pictures:
// the resource library when it loaded at attach, else this library.
HMODULE StringModule();
// This library's folder with its final separator, as GetModuleFileNameW
// gives it; empty when the path has no separator or is cut short.
std::u16string LibraryFolder();

// Holds the library lock for one scope. The lock exists from attach to
// detach; outside that (a test calling the library's code directly) a
// process-wide one of the same kind stands in, so callers never go unguarded.
class LibraryLock {
 public:
  LibraryLock();
  ~LibraryLock();
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
};
