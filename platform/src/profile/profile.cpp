// The profile functions on real INI files.
#include "pxwin/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kernel/file_errors.h"
#include "kernel/file_security.h"
#include "kernel/known_folders.h"
#include "kernel/paths.h"
#include "profile/ini_file.h"
#include "spooler/wide.h"

namespace {

// Larger files are not INI files; they read as empty and are not rewritten.
constexpr off_t MAX_FILE_SIZE = 32 << 20;

struct ProfileFile {
  std::string path;  // host path
  bool inWindowsDirectory = false;
};

ProfileFile Locate(LPCWSTR fileName) {
  std::u16string name = fileName == nullptr ? u"win.ini" : RequireString(fileName, ERROR_INVALID_PARAMETER);
  Require(!name.empty(), ERROR_INVALID_PARAMETER);
  ProfileFile file;
  // A bare name is a file of the Windows directory.
  if (name.find_first_of(u"\\/") == std::u16string::npos) {
    name = std::u16string(WINDOWS_DIRECTORY) + u"\\" + name;
    file.inWindowsDirectory = true;
  }
  std::optional<std::string> host = HostPathFromWindows(name.c_str());
  Require(host.has_value(), GetLastError());
  file.path = *host;
  return file;
}

// The file's bytes; none when it does not exist. Throws for a file that
// exists but cannot be read or is too large.
std::optional<std::vector<BYTE>> ReadBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Require(errno == ENOENT, ErrorFromErrno(errno, path));
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > MAX_FILE_SIZE) {
    ::close(fd);
    throw ApiError{ERROR_INVALID_DATA};
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a file that shrank while it was read: take what was there
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

// The document of a file for reading; an unreadable file reads as empty.
IniDocument ReadDocument(LPCWSTR fileName) {
  try {
    ProfileFile file = Locate(fileName);
    if (std::optional<std::vector<BYTE>> bytes = ReadBytes(file.path)) return ParseIni(*bytes);
  } catch (const ApiError&) {
    // As on Windows, what cannot be read gives the defaults.
  }
  return IniDocument{};
}

// Holds an exclusive lock on the file's folder, so that writers of the files
// in it (threads and processes alike) take turns in their read-change-write.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    Require(fd_ >= 0, errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, folder));
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() { ::close(fd_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Writes the whole file beside the old one and renames it over it.
void ReplaceFile(const std::string& path, const std::vector<BYTE>& bytes) {
  std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Require(fd >= 0, ErrorFromErrno(errno, temporary));
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  int error = errno;
  ok = ok && (!DurableAt(path) || ::fsync(fd) == 0);
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    error = errno != 0 ? errno : error;
    ::unlink(temporary.c_str());
    throw ApiError{ErrorFromErrno(error, path)};
  }
}

// Text that the file's line structure cannot carry in that place.
bool BreaksLine(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The number GetPrivateProfileIntW reads: as the system's string-to-integer
// conversion with base 0, wrapping on overflow.
UINT ParseProfileInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  UINT base = 10;
  if (i + 1 < text.size() && text[i] == u'0') {
    char16_t mark = text[i + 1];
    if (mark == u'x' || mark == u'X') base = 16;
    if (mark == u'o') base = 8;
    if (mark == u'b') base = 2;
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    UINT digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      break;
    }
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

// Copies a double-NUL list into the caller's buffer with the cut rules.
DWORD CopyList(const std::vector<std::u16string>& names, LPWSTR buffer, DWORD size) {
  std::u16string joined;
  for (const std::u16string& name : names) {
    joined += name;
    joined += u'\0';
  }
  if (joined.size() + 1 <= size) {
    std::memcpy(buffer, joined.data(), joined.size() * sizeof(char16_t));
    buffer[joined.size()] = 0;
    // An empty list is still ended by two NULs when there is room.
    if (joined.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(joined.size());
  }
  SetLastError(ERROR_MORE_DATA);
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, joined.data(), (size - 2) * sizeof(char16_t));
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

DWORD CopyValue(std::u16string_view value, LPWSTR buffer, DWORD size) {
  std::size_t count = std::min<std::size_t>(value.size(), size - 1);
  if (count < value.size()) SetLastError(ERROR_MORE_DATA);
  std::memcpy(buffer, value.data(), count * sizeof(char16_t));
  buffer[count] = 0;
  return static_cast<DWORD>(count);
}

// The value without one pair of enclosing quotes.
std::u16string_view Unquoted(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

PXWINAPI DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                        LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  return Guarded(DWORD{0}, [&]() -> DWORD {
    if (lpReturnedString == nullptr || nSize == 0) return 0;
    IniDocument document = ReadDocument(lpFileName);
    if (lpAppName == nullptr) return CopyList(IniSectionNames(document), lpReturnedString, nSize);
    std::u16string section = RequireString(lpAppName, ERROR_INVALID_PARAMETER);
    if (lpKeyName == nullptr) {
      return CopyList(IniKeyNames(document, section).value_or(std::vector<std::u16string>{}), lpReturnedString,
                      nSize);
    }
    std::u16string key = RequireString(lpKeyName, ERROR_INVALID_PARAMETER);
    if (std::optional<std::u16string> value = IniValue(document, section, key)) {
      return CopyValue(Unquoted(*value), lpReturnedString, nSize);
    }
    std::u16string fallback = lpDefault == nullptr ? u"" : RequireString(lpDefault, ERROR_INVALID_PARAMETER);
    while (!fallback.empty() && IsBlank(fallback.back())) fallback.pop_back();
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(fallback, lpReturnedString, nSize);
  });
}

PXWINAPI UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  return Guarded(static_cast<UINT>(nDefault), [&]() -> UINT {
    if (lpAppName == nullptr || lpKeyName == nullptr) return static_cast<UINT>(nDefault);
    IniDocument document = ReadDocument(lpFileName);
    std::u16string section = RequireString(lpAppName, ERROR_INVALID_PARAMETER);
    std::u16string key = RequireString(lpKeyName, ERROR_INVALID_PARAMETER);
    std::optional<std::u16string> value = IniValue(document, section, key);
    if (!value || Unquoted(*value).empty()) return static_cast<UINT>(nDefault);
    return ParseProfileInt(Unquoted(*value));
  });
}

PXWINAPI BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                         LPCWSTR lpFileName) {
  return Guarded(FALSE, [&]() -> BOOL {
    // All null asks to flush a cache; nothing is cached here.
    if (lpAppName == nullptr && lpKeyName == nullptr && lpString == nullptr) return TRUE;
    std::u16string section = RequireString(lpAppName, ERROR_INVALID_PARAMETER);
    Require(!BreaksLine(section) && section.find(u']') == std::u16string::npos, ERROR_INVALID_PARAMETER);
    std::optional<std::u16string> key;
    if (lpKeyName != nullptr) {
      key = RequireString(lpKeyName, ERROR_INVALID_PARAMETER);
      std::u16string_view name(*key);
      while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
      Require(!name.empty() && !BreaksLine(*key) && key->find(u'=') == std::u16string::npos &&
                  name.front() != u'[' && name.front() != u';',
              ERROR_INVALID_PARAMETER);
    }
    std::optional<std::u16string> value;
    if (lpString != nullptr) {
      value = RequireString(lpString, ERROR_INVALID_PARAMETER);
      Require(!BreaksLine(*value), ERROR_INVALID_PARAMETER);
    }

    ProfileFile file = Locate(lpFileName);
    std::string folder = std::filesystem::path(file.path).parent_path().string();
    if (file.inWindowsDirectory) {
      std::error_code ignored;  // a folder that cannot be made fails at the lock below
      std::filesystem::create_directories(folder, ignored);
    }
    FolderLock lock(folder);
    std::optional<std::vector<BYTE>> bytes = ReadBytes(file.path);
    IniDocument document = bytes ? ParseIni(*bytes) : IniDocument{};
    bool changed = true;
    if (!key) {
      changed = IniDeleteSection(document, section);
    } else if (!value) {
      changed = IniDeleteKey(document, section, *key);
    } else {
      IniSetValue(document, section, *key, *value);
    }
    if (changed) {
      Require(MayAccessFile(file.path, FILE_RIGHT_WRITE), ERROR_ACCESS_DENIED);
      ReplaceFile(file.path, SerializeIni(document));
    }
    return TRUE;
  });
}
