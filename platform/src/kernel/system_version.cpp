// The Windows version the state presents, kept in the registry where
// Windows keeps it.
#include <algorithm>
#include <string>

#include "pxwin/registry.h"
#include "pxwin/version.h"

namespace {

constexpr char16_t CURRENT_VERSION_KEY[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr DWORD CURRENT_MAJOR = 10;
constexpr DWORD CURRENT_MINOR = 0;
constexpr DWORD CURRENT_BUILD = 19045;

DWORD ReadNumber(HKEY key, LPCWSTR name, DWORD fallback) {
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return fallback;
  }
  return value;
}

// A build number kept as decimal text; the fallback for anything else.
DWORD ReadBuild(HKEY key) {
  WCHAR text[16] = {};
  DWORD type = 0;
  DWORD size = sizeof text - sizeof(WCHAR);
  if (RegQueryValueExW(key, u"CurrentBuildNumber", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return CURRENT_BUILD;
  }
  DWORD build = 0;
  std::size_t digits = 0;
  for (const WCHAR* c = text; *c != u'\0'; ++c, ++digits) {
    if (*c < u'0' || *c > u'9' || digits >= 9) return CURRENT_BUILD;
    build = build * 10 + static_cast<DWORD>(*c - u'0');
  }
  return digits == 0 ? CURRENT_BUILD : build;
}

}  // namespace

PXWINAPI BOOL GetVersionExW(OSVERSIONINFOW* lpVersionInformation) {
  if (lpVersionInformation == nullptr || lpVersionInformation->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(lpVersionInformation == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  OSVERSIONINFOW& info = *lpVersionInformation;
  info.dwMajorVersion = CURRENT_MAJOR;
  info.dwMinorVersion = CURRENT_MINOR;
  info.dwBuildNumber = CURRENT_BUILD;
  info.dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::fill(std::begin(info.szCSDVersion), std::end(info.szCSDVersion), u'\0');
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CURRENT_VERSION_KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    info.dwMajorVersion = ReadNumber(key, u"CurrentMajorVersionNumber", CURRENT_MAJOR);
    info.dwMinorVersion = ReadNumber(key, u"CurrentMinorVersionNumber", CURRENT_MINOR);
    info.dwBuildNumber = ReadBuild(key);
    RegCloseKey(key);
  }
  return TRUE;
}
