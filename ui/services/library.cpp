// Library entry: process attach and detach.
#include "services/library.h"

#include <string>

#include "services/model_cache.h"
#include "sheets/custom_controls.h"

namespace {

constexpr DWORD MODULE_PATH_ROOM = 260;

struct LibraryState {
  HMODULE module = nullptr;
  HMODULE resourceLibrary = nullptr;  // the resource library, when it loaded
  CRITICAL_SECTION lock{};
  bool attached = false;
};

LibraryState g_state;

CRITICAL_SECTION& UnattachedLock() {
  static CRITICAL_SECTION lock = [] {
    CRITICAL_SECTION section{};
    InitializeCriticalSection(&section);
    return section;
  }();
  return lock;
}

CRITICAL_SECTION& ActiveLock() { return g_state.attached ? g_state.lock : UnattachedLock(); }

// The resource library from this library's folder, or none. A path without a
// folder is not searched for by bare name: a library of that name elsewhere
// on the search path is not ours.
HMODULE LoadResourceLibrary() {
  const std::u16string folder = LibraryFolder();
  if (folder.empty()) return nullptr;
  const std::u16string path = folder + RESOURCE_LIBRARY_NAME;
  return LoadLibraryW(path.c_str());
}

}  // namespace

HMODULE LibraryModule() { return g_state.module; }

HMODULE StringModule() {
  return g_state.resourceLibrary != nullptr ? g_state.resourceLibrary : g_state.module;
}

std::u16string LibraryFolder() {
  WCHAR path[MODULE_PATH_ROOM] = {};
  const DWORD length = GetModuleFileNameW(g_state.module, path, MODULE_PATH_ROOM);
  // A cut path names another file.
  if (length == 0 || length >= MODULE_PATH_ROOM) return {};
  const std::u16string text(path, length);
  // The platform names host files with slashes and Windows files with backslashes.
  const std::size_t last = text.find_last_of(u"\\/");
  return last == std::u16string::npos ? std::u16string() : text.substr(0, last + 1);
}

LibraryLock::LibraryLock() { EnterCriticalSection(&ActiveLock()); }
LibraryLock::~LibraryLock() { LeaveCriticalSection(&ActiveLock()); }

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_state.module = module;
    g_state.resourceLibrary = LoadResourceLibrary();
    InitializeCriticalSection(&g_state.lock);
    g_state.attached = true;
    ClearModelCache();
    RegisterCustomControls(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterCustomControls(g_state.module);
    if (g_state.resourceLibrary != nullptr) FreeLibrary(g_state.resourceLibrary);
    g_state.resourceLibrary = nullptr;
    ClearModelCache();
    g_state.attached = false;
    DeleteCriticalSection(&g_state.lock);
  }
  return TRUE;
}
