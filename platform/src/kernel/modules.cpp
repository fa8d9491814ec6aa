// Modules: shared libraries loaded, counted and released the way Windows
// treats DLLs, with their DllMain called at the first load and the last release.
#include "kernel/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/ascii_case.h"
#include "kernel/paths.h"
#include "kernel/utf.h"

struct HMODULE__ {
  void* library;              // dlopen handle; the module holds one reference
  const link_map* map;        // tells the module's own symbols from its dependencies'
  std::string path;           // host file
  unsigned references;        // LoadLibraryW count
  bool pinned;                // the program, the platform, or loaded by the host loader
  const PX_RESOURCE_TABLE* resources;
};

namespace {

// Names the system's own libraries go by; the platform library stands in for them.
constexpr std::array<std::string_view, 19> SYSTEM_LIBRARIES = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "compstui.dll", "gdi32.dll",
    "hhctrl.ocx",   "htui.dll",     "kernel32.dll", "kernelbase.dll", "ntdll.dll",
    "ole32.dll",    "oleaut32.dll", "shell32.dll",  "shlwapi.dll",  "spoolss.dll",
    "user32.dll",   "version.dll",  "winspool.drv", "winspool.dll",
};

// Module calls may nest: DllMain loads further modules.
std::recursive_mutex g_mutex;
std::vector<std::unique_ptr<HMODULE__>> g_modules;

// The text with ASCII letters in lower case.
std::string Lower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// Whether `path` is an existing regular file.
bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The host file of libpxplatform.so.
std::string PlatformLibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&PlatformLibraryPath), &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

// The host file a module name stands for, or none (ERROR_MOD_NOT_FOUND).
std::optional<std::string> ResolveModuleFile(LPCWSTR name) {
  std::string text;
  if (name == nullptr || !Utf8FromUtf16(std::u16string_view(name, WideLength(name)), text, true) || text.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return std::nullopt;
  }
  std::string folder;
  std::string base = text;
  if (text.find_first_of("\\/") != std::string::npos) {
    std::optional<std::string> host = HostPathFromWindows(name);
    if (!host) return std::nullopt;
    if (IsFile(*host)) return host;
    folder = HostFolderOf(*host);
    base = host->substr(host->find_last_of('/') + 1);
  } else {
    folder = HostFolderOf(PlatformLibraryPath());
  }
  std::string lower = Lower(base);
  if (lower.find('.') == std::string::npos) lower += ".dll";  // as Windows completes a bare name
  if (std::find(SYSTEM_LIBRARIES.begin(), SYSTEM_LIBRARIES.end(), lower) != SYSTEM_LIBRARIES.end()) {
    return PlatformLibraryPath();
  }
  if (lower.ends_with(".dll")) lower.resize(lower.size() - 4);
  for (const std::string& candidate : {folder + "/lib" + lower + ".so", folder + "/" + base}) {
    if (IsFile(candidate)) return candidate;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return std::nullopt;
}

// A symbol the module itself defines (not one of a library it depends on).
void* OwnSymbol(const HMODULE__& module, const char* name) {
  void* symbol = dlsym(module.library, name);
  if (symbol == nullptr) return nullptr;
  Dl_info info{};
  link_map* owner = nullptr;
  if (dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 || owner != module.map) {
    return nullptr;
  }
  return symbol;
}

// The exported resource table when it is usable, else none.
const PX_RESOURCE_TABLE* ValidTable(void* symbol) {
  const auto* table = static_cast<const PX_RESOURCE_TABLE*>(symbol);
  return table != nullptr && (table->count == 0 || table->entries != nullptr) ? table : nullptr;
}

// The registered module of a dlopen handle; the caller holds g_mutex.
HMODULE__* FindByLibrary(void* library) {
  for (const auto& module : g_modules) {
    if (module->library == library) return module.get();
  }
  return nullptr;
}

// Whether the handle names a loaded module; the caller holds g_mutex.
bool IsRegistered(HMODULE module) {
  return std::any_of(g_modules.begin(), g_modules.end(), [&](const auto& m) { return m.get() == module; });
}

// Enters a freshly opened library; the caller holds g_mutex. An already
// registered library gives its module and drops the extra dlopen reference.
HMODULE__* Register(void* library, std::string path, bool pinned) {
  if (HMODULE__* known = FindByLibrary(library)) {
    dlclose(library);
    return known;
  }
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0) {
    dlclose(library);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  auto module = std::make_unique<HMODULE__>(HMODULE__{library, map, std::move(path), 0, pinned, nullptr});
  module->resources = ValidTable(OwnSymbol(*module, "PxModuleResources"));
  g_modules.push_back(std::move(module));
  return g_modules.back().get();
}

// Forgets a module and drops its library reference; the caller holds g_mutex.
void Unregister(HMODULE__* module) {
  void* library = module->library;
  g_modules.erase(std::find_if(g_modules.begin(), g_modules.end(), [&](const auto& m) { return m.get() == module; }));
  dlclose(library);
}

// The module's own DllMain, or none.
PX_DLLMAIN EntryPoint(const HMODULE__& module) {
  return reinterpret_cast<PX_DLLMAIN>(OwnSymbol(module, "DllMain"));
}

// The program's module; the caller holds g_mutex.
HMODULE__* ProgramModule() {
  std::array<char, 4096> path{};
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  void* library = dlopen(nullptr, RTLD_NOW);
  return library == nullptr ? nullptr
                            : Register(library, length > 0 ? std::string(path.data(), length) : std::string(), true);
}

// A registered module or none; the caller holds g_mutex. NULL is the program.
HMODULE__* Lookup(HMODULE module) {
  if (module == nullptr) return ProgramModule();
  return IsRegistered(module) ? module : nullptr;
}

}  // namespace

PXWINAPI HMODULE LoadLibraryW(LPCWSTR name) {
  std::optional<std::string> path = ResolveModuleFile(name);
  if (!path) return nullptr;
  std::lock_guard lock(g_mutex);
  void* library = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // The file is there, so a library that cannot be opened lacks a dependency or is no library.
    const char* reason = dlerror();
    const bool missingDependency = reason != nullptr && std::string_view(reason).find("cannot open shared object") !=
                                                            std::string_view::npos;
    SetLastError(missingDependency ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  HMODULE__* module = Register(library, *path, *path == PlatformLibraryPath());
  if (module == nullptr) return nullptr;
  if (++module->references > 1 || module->pinned) return module;
  if (PX_DLLMAIN entry = EntryPoint(*module); entry != nullptr && !entry(module, DLL_PROCESS_ATTACH, nullptr)) {
    // As Windows does, a refused attach is followed by the detach and the unload.
    entry(module, DLL_PROCESS_DETACH, nullptr);
    Unregister(module);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return module;
}

PXWINAPI BOOL FreeLibrary(HMODULE handle) {
  std::lock_guard lock(g_mutex);
  if (handle == nullptr || !IsRegistered(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (handle->references > 0) --handle->references;
  if (handle->references > 0 || handle->pinned) return TRUE;
  if (PX_DLLMAIN entry = EntryPoint(*handle)) entry(handle, DLL_PROCESS_DETACH, nullptr);
  Unregister(handle);
  return TRUE;
}

PXWINAPI FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
  std::lock_guard lock(g_mutex);
  HMODULE__* module = Lookup(handle);
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Exports by ordinal exist only where the system's own libraries have ones
  // that callers take by number: the help engine's HtmlHelpW is number 15.
  const bool ordinal = name != nullptr && reinterpret_cast<ULONG_PTR>(name) >> 16 == 0;
  if (ordinal) name = reinterpret_cast<ULONG_PTR>(name) == 15 && module->path == PlatformLibraryPath() ? "HtmlHelpW" : nullptr;
  void* symbol = name == nullptr ? nullptr : OwnSymbol(*module, name);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

PXWINAPI HMODULE GetModuleHandleW(LPCWSTR name) {
  std::lock_guard lock(g_mutex);
  if (name == nullptr) return ProgramModule();
  std::optional<std::string> path = ResolveModuleFile(name);
  if (!path) return nullptr;
  void* library = dlopen(path->c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // A library the host's loader brought in is taken as it is, never unloaded by us.
  return Register(library, *path, true);
}

PXWINAPI DWORD GetModuleFileNameW(HMODULE handle, LPWSTR buffer, DWORD size) {
  std::u16string path;
  {
    std::lock_guard lock(g_mutex);
    HMODULE__* module = Lookup(handle);
    if (module == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    Utf16FromUtf8(module->path, path, false);
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    std::copy_n(path.begin(), size - 1, buffer);
    buffer[size - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = u'\0';
  return static_cast<DWORD>(path.size());
}

const PX_RESOURCE_TABLE* ModuleResourceTable(HMODULE handle) {
  std::lock_guard lock(g_mutex);
  HMODULE__* module = Lookup(handle);
  return module == nullptr ? nullptr : module->resources;
}

std::optional<std::vector<BYTE>> ModuleFileResource(LPCWSTR name, DWORD type, DWORD id) {
  std::optional<std::string> path = ResolveModuleFile(name);
  if (!path) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::lock_guard lock(g_mutex);
  // Opening a library runs its initialisers, which reading a version must
  // not do for a file anyone could have put in the state: a module that is
  // not loaded yet is opened only from the platform library's own folder,
  // where the build puts ours, and not attached.
  void* library = dlopen(path->c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (library == nullptr && HostFolderOf(*path) == HostFolderOf(PlatformLibraryPath())) {
    library = dlopen(path->c_str(), RTLD_LAZY | RTLD_LOCAL);
  }
  std::optional<std::vector<BYTE>> bytes;
  link_map* map = nullptr;
  if (library != nullptr && dlinfo(library, RTLD_DI_LINKMAP, &map) == 0) {
    const HMODULE__ probe{library, map, *path, 0, false, nullptr};
    if (const PX_RESOURCE_TABLE* table = ValidTable(OwnSymbol(probe, "PxModuleResources"))) {
      for (DWORD i = 0; i < table->count && !bytes; ++i) {
        const PX_RESOURCE_ENTRY& entry = table->entries[i];
        if (entry.typeName == nullptr && entry.name == nullptr && entry.type == type && entry.id == id &&
            (entry.size == 0 || entry.bytes != nullptr)) {
          const auto* first = static_cast<const BYTE*>(entry.bytes);
          bytes.emplace(first, first + entry.size);
        }
      }
    }
  }
  if (library != nullptr) dlclose(library);
  if (!bytes) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return bytes;
}
