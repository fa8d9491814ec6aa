// Kernel services: memory, locks, files and file mapping, the virtual Windows
// paths of the state directory, code page conversion, time.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

// ---- memory -------------------------------------------------------------
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

PXWINAPI HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
PXWINAPI HLOCAL LocalFree(HLOCAL memory);
PXWINAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
PXWINAPI HGLOBAL GlobalFree(HGLOBAL memory);

// Test hook: after `successes` more successful LocalAlloc/GlobalAlloc calls on
// this thread, the next one fails with ERROR_NOT_ENOUGH_MEMORY. A negative
// count turns the injection off.
PXWINAPI void PxSetAllocFailureCountdown(LONG successes);

// ---- critical sections --------------------------------------------------
struct CRITICAL_SECTION {
  void* impl;  // owned by the platform
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

PXWINAPI void InitializeCriticalSection(LPCRITICAL_SECTION section);
PXWINAPI void DeleteCriticalSection(LPCRITICAL_SECTION section);
PXWINAPI void EnterCriticalSection(LPCRITICAL_SECTION section);
PXWINAPI void LeaveCriticalSection(LPCRITICAL_SECTION section);

// ---- files ----------------------------------------------------------------
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

struct SECURITY_ATTRIBUTES;

PXWINAPI HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                            DWORD disposition, DWORD flags, HANDLE templateFile);
PXWINAPI BOOL CloseHandle(HANDLE handle);
PXWINAPI DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
PXWINAPI BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
PXWINAPI BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
PXWINAPI DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
PXWINAPI BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
PXWINAPI DWORD GetFileAttributesW(LPCWSTR name);
PXWINAPI BOOL DeleteFileW(LPCWSTR name);
PXWINAPI BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
PXWINAPI BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
PXWINAPI BOOL CreateDirectoryW(LPCWSTR name, SECURITY_ATTRIBUTES* security);
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

// A mapping of a whole file, read-only. The view stays valid after the file and
// mapping handles are closed, until UnmapViewOfFile.
PXWINAPI HANDLE CreateFileMappingW(HANDLE file, SECURITY_ATTRIBUTES* security, DWORD protect,
                                   DWORD sizeHigh, DWORD sizeLow, LPCWSTR name);
PXWINAPI LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                              SIZE_T bytes);
PXWINAPI BOOL UnmapViewOfFile(LPCVOID view);

// ---- virtual Windows paths -----------------------------------------------
// The platform presents a Windows file system rooted in the state directory:
// "C:\Windows\System32\x.dll" is <state>/C/Windows/System32/x.dll. A relative
// path or an absolute POSIX path ("/home/u/a.ppd") names the host file itself.
//
// The state directory is the one given to PxSetStateDirectory, else
// $PXDRV_STATE, else ~/.local/share/pxdrv.
PXWINAPI void PxSetStateDirectory(const char* directory);
// UTF-8 path of the state directory (created on first use).
PXWINAPI const char* PxStateDirectory();
// Maps a wide Windows or host path to a host path in UTF-8; FALSE with
// ERROR_INSUFFICIENT_BUFFER when `size` bytes do not hold it, ERROR_INVALID_NAME
// for a path that would leave the root ("..").
PXWINAPI BOOL PxHostPathFromWindows(LPCWSTR path, char* hostPath, DWORD size);

PXWINAPI UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
PXWINAPI UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size);
PXWINAPI UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
PXWINAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer);
PXWINAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// ---- code pages ---------------------------------------------------------
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_1252 = 1252;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// The ANSI code page here is 1252. A count of -1 means a NUL-terminated source
// (the NUL is converted and counted); a target size of 0 asks for the size.
PXWINAPI INT MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, INT count,
                                 LPWSTR target, INT targetSize);
PXWINAPI INT WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, INT count, LPSTR target,
                                 INT targetSize, LPCSTR defaultChar, BOOL* usedDefault);
PXWINAPI UINT GetACP();

// ---- time -----------------------------------------------------------------
PXWINAPI void GetLocalTime(SYSTEMTIME* time);
PXWINAPI void GetSystemTime(SYSTEMTIME* time);
PXWINAPI DWORD GetTickCount();
PXWINAPI void Sleep(DWORD milliseconds);
PXWINAPI BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
PXWINAPI LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
