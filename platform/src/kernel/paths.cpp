// Windows paths onto host paths. "C:\Windows\x" and "\Windows\x" live under
// <state>/C; other drive letters under <state>/<letter>. Names under the root
// are matched ignoring case, as on Windows, so "c:\WINDOWS\system32" finds the
// folder the platform made as "C/Windows/System32".
#include "kernel/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "kernel/ascii_case.h"
#include "kernel/utf.h"
#include "pxwin/kernel.h"

namespace {

// Whether `c` may name a drive.
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters no Windows file name holds.
bool HasReservedCharacter(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// Splits a rooted path below its root into names, resolving "." and ".."; none
// when ".." would climb above the root or a name is not a Windows name.
std::optional<std::vector<std::string>> RootedNames(std::string_view rest) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names.empty()) return std::nullopt;
      names.pop_back();
      continue;
    }
    // Windows drops trailing dots and spaces of a name.
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    if (name.empty()) continue;
    if (HasReservedCharacter(name)) return std::nullopt;
    names.emplace_back(name);
  }
  return names;
}

// The existing entry of `directory` whose name matches `name` ignoring case;
// `name` itself when there is an exact match or none.
std::string MatchEntry(const std::string& directory, const std::string& name) {
  struct stat info {};
  if (lstat((directory + "/" + name).c_str(), &info) == 0) return name;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return name;
  std::string found = name;
  while (const dirent* entry = readdir(dir)) {
    if (SameIgnoringCase<char>(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The host path of a path below a drive root; none with ERROR_INVALID_NAME.
std::optional<std::string> UnderRoot(char drive, std::string_view rest) {
  std::optional<std::vector<std::string>> names = RootedNames(rest);
  if (!names) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  std::string host = StateDirectory() + "/" + std::string(1, AsciiUpper(drive));
  for (const std::string& name : *names) host += "/" + MatchEntry(host, name);
  return host;
}

}  // namespace

std::optional<std::string> HostPathFromWindows(LPCWSTR path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::string text;
  if (!Utf8FromUtf16(std::u16string_view(path, WideLength(path)), text, true)) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  if (text.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  const bool rootedOnDrive = text[0] == '\\';  // "\x" is on the current drive, C:
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  std::string_view view = text;
  // The long-path prefix changes nothing here; it must name a drive path.
  const bool longPath = rootedOnDrive && view.starts_with("//?/");
  if (longPath) view.remove_prefix(4);
  if (view.size() >= 2 && IsDriveLetter(view[0]) && view[1] == ':') {
    return UnderRoot(view[0], view.substr(2));
  }
  if (longPath || (rootedOnDrive && view.starts_with("//"))) {
    SetLastError(ERROR_BAD_NETPATH);  // network shares and devices are not offered
    return std::nullopt;
  }
  if (rootedOnDrive) return UnderRoot('C', view);
  return std::string(view);
}

std::string HostFolderOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

PXWINAPI BOOL PxHostPathFromWindows(LPCWSTR path, char* hostPath, DWORD size) {
  std::optional<std::string> host = HostPathFromWindows(path);
  if (!host) return FALSE;
  if (hostPath == nullptr || size <= host->size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  host->copy(hostPath, host->size());
  hostPath[host->size()] = '\0';
  return TRUE;
}
