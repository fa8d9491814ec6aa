// File version information: the version resource (RT_VERSION, id 1) that a
// module of ours carries, read from its file without running the module.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// The bytes GetFileVersionInfoW needs for `file` (a module name or path, found
// as LoadLibraryW finds it); 0 with ERROR_RESOURCE_TYPE_NOT_FOUND when the
// file is no module of ours or carries no version resource,
// ERROR_FILE_NOT_FOUND when there is no such file. *handle is set to 0.
// Reading never runs a module's code: a module that is not loaded is read
// only from the platform library's folder (where the build puts ours), and
// any other file counts as one without a version resource.
PXWINAPI DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
// Copies the version resource (at most `size` bytes) into `data`.
PXWINAPI BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
// A value of the version block: "\" the VS_FIXEDFILEINFO,
// "\VarFileInfo\Translation" the language and code page pairs (4 bytes each),
// "\StringFileInfo\LLLLCCCC\Name" a string (*length in characters with the
// NUL). Names compare ignoring case. FALSE when the block lacks the value or
// is damaged; nothing is read outside the block's own length.
PXWINAPI BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

// ---- the system's version ----------------------------------------------------
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;  // set by the caller: sizeof(OSVERSIONINFOW)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;  // VER_PLATFORM_WIN32_NT
  WCHAR szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The Windows version the state says it is: the values
// "CurrentMajorVersionNumber", "CurrentMinorVersionNumber" (REG_DWORD) and
// "CurrentBuildNumber" (REG_SZ) of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft// Windows NT\CurrentVersion, each missing one taken from a current Windows
// (10.0, build 19045). ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is
// smaller than the structure.
PXWINAPI BOOL GetVersionExW(OSVERSIONINFOW* lpVersionInformation);
