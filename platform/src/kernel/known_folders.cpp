#include "kernel/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "kernel/accounts.h"
#include "kernel/ascii_case.h"
#include "kernel/utf.h"
#include "pxwin/kernel.h"

namespace {

// The host login of this process.
std::string LoginName() {
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr &&
                                                 *entry->pw_name != '\0') {
    return entry->pw_name;
  }
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  return "user";
}

// Answers the Windows convention of the directory getters: the length without
// the NUL when the buffer holds it, else the size it needs with the NUL.
UINT CopyOut(const std::u16string& text, LPWSTR buffer, UINT size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<UINT>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  return static_cast<UINT>(text.size());
}

}  // namespace

std::u16string UserName() {
  std::u16string name;
  if (!Utf16FromUtf8(LoginName(), name, true) || name.empty()) name = u"user";
  for (char16_t& c : name) {
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) c = u'_';
  }
  return name;
}

std::u16string UserProfileDirectory() { return u"C:\\Users\\" + UserName(); }
std::u16string AppDataDirectory() { return UserProfileDirectory() + u"\\AppData\\Roaming"; }
std::u16string LocalAppDataDirectory() { return UserProfileDirectory() + u"\\AppData\\Local"; }
std::u16string TempDirectory() { return LocalAppDataDirectory() + u"\\Temp\\"; }

PXWINAPI UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  return CopyOut(WINDOWS_DIRECTORY, buffer, size);
}

PXWINAPI UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  return CopyOut(SYSTEM_DIRECTORY, buffer, size);
}

PXWINAPI UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size) {
  return CopyOut(SYSTEM_WOW64_DIRECTORY, buffer, size);
}

PXWINAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  return CopyOut(TempDirectory(), buffer, size);
}

PXWINAPI BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // GetUserNameW counts the NUL both ways.
  std::u16string name = AccountUserName();
  UINT needed = CopyOut(name, buffer, *size);
  if (needed > name.size()) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *size = needed + 1;
  return TRUE;
}

PXWINAPI BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  std::u16string name;
  if (gethostname(host, sizeof host - 1) != 0 || !Utf16FromUtf8(host, name, true) || name.empty()) {
    name = u"LOCALHOST";
  }
  // NetBIOS names are upper case and at most 15 characters.
  name.resize(std::min<std::size_t>(name.size(), 15));
  for (char16_t& c : name) c = AsciiUpper(c);
  // GetComputerNameW counts the NUL only when the buffer is short.
  UINT needed = CopyOut(name, buffer, *size);
  *size = needed;
  if (needed > name.size()) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  return TRUE;
}
