// Shell folders: the standard folders of the Windows file system the platform
// presents.
#include "pxwin/shell.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "kernel/known_folders.h"
#include "kernel/paths.h"

namespace {

std::optional<std::u16string> FolderOf(INT csidl) {
  switch (csidl) {
    case CSIDL_APPDATA: return AppDataDirectory();
    case CSIDL_LOCAL_APPDATA: return LocalAppDataDirectory();
    case CSIDL_WINDOWS: return std::u16string(WINDOWS_DIRECTORY);
    case CSIDL_SYSTEM: return std::u16string(SYSTEM_DIRECTORY);
    case CSIDL_SYSTEMX86: return std::u16string(SYSTEM_WOW64_DIRECTORY);
    case CSIDL_PROGRAM_FILES_COMMON: return std::u16string(u"C:\\Program Files\\Common Files");
    default: return std::nullopt;
  }
}

}  // namespace

PXWINAPI HRESULT SHGetFolderPathW(HWND, INT csidl, HANDLE, DWORD, LPWSTR path) {
  std::optional<std::u16string> folder = FolderOf(csidl & ~CSIDL_FLAG_CREATE);
  if (path == nullptr || !folder || folder->size() >= static_cast<std::size_t>(MAX_PATH)) return E_INVALIDARG;
  if (csidl & CSIDL_FLAG_CREATE) {
    std::optional<std::string> host = HostPathFromWindows(folder->c_str());
    std::error_code error;
    if (!host || (std::filesystem::create_directories(*host, error), error)) return E_FAIL;
  }
  std::copy(folder->begin(), folder->end(), path);
  path[folder->size()] = u'\0';
  return S_OK;
}
