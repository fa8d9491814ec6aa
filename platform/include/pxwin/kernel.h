// Kernel services: memory, locks, files and file mapping, the virtual Windows
// paths of the state directory, code page conversion, time.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

// ---- memory -------------------------------------------------------------
// Local and global memory is one heap. Moveable blocks never move: the handle
// is the pointer, and LocalLock/GlobalLock give it back.
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// NULL with ERROR_NOT_ENOUGH_MEMORY when memory is short (or a failure is
// injected); ERROR_INVALID_PARAMETER for unknown flags.
PXWINAPI HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// NULL when freed (or for NULL); the block itself, with ERROR_INVALID_HANDLE,
// when it is not a live block.
PXWINAPI HLOCAL LocalFree(HLOCAL memory);
PXWINAPI SIZE_T LocalSize(HLOCAL memory);
PXWINAPI LPVOID LocalLock(HLOCAL memory);
PXWINAPI BOOL LocalUnlock(HLOCAL memory);
PXWINAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
PXWINAPI HGLOBAL GlobalFree(HGLOBAL memory);
PXWINAPI SIZE_T GlobalSize(HGLOBAL memory);
PXWINAPI LPVOID GlobalLock(HGLOBAL memory);
PXWINAPI BOOL GlobalUnlock(HGLOBAL memory);

// Private heaps: every block of a heap is released when the heap is destroyed.
constexpr DWORD HEAP_NO_SERIALIZE = 0x1;
constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x4;
constexpr DWORD HEAP_ZERO_MEMORY = 0x8;
PXWINAPI HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
PXWINAPI BOOL HeapDestroy(HANDLE heap);
PXWINAPI HANDLE GetProcessHeap();
PXWINAPI LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
PXWINAPI LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);
PXWINAPI BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
PXWINAPI SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID memory);

// Test hook: after `successes` more successful allocations on this thread
// (LocalAlloc, GlobalAlloc, HeapAlloc, HeapReAlloc), the next one fails with
// ERROR_NOT_ENOUGH_MEMORY, once; later ones succeed again. A negative count
// turns the injection off.
PXWINAPI void PxSetAllocFailureCountdown(LONG successes);

// ---- critical sections --------------------------------------------------
// Recursive, as on Windows: the owning thread may enter again and leaves as
// often as it entered.
struct CRITICAL_SECTION {
  void* impl;  // owned by the platform
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

PXWINAPI void InitializeCriticalSection(LPCRITICAL_SECTION section);
PXWINAPI void DeleteCriticalSection(LPCRITICAL_SECTION section);
PXWINAPI void EnterCriticalSection(LPCRITICAL_SECTION section);
PXWINAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
PXWINAPI void LeaveCriticalSection(LPCRITICAL_SECTION section);

// ---- files ----------------------------------------------------------------
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD DELETE = 0x00010000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

struct SECURITY_ATTRIBUTES;

// Share modes are enforced between the opens of this process
// (ERROR_SHARING_VIOLATION). Folders are not opened (ERROR_ACCESS_DENIED).
// CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with the last error
// ERROR_ALREADY_EXISTS; CREATE_NEW on one fails with ERROR_FILE_EXISTS.
PXWINAPI HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                            DWORD disposition, DWORD flags, HANDLE templateFile);
// Closes any handle of the kernel (files, mappings, heaps are not handles).
PXWINAPI BOOL CloseHandle(HANDLE handle);
PXWINAPI DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// Synchronous only; at the end of the file it succeeds with fewer bytes.
PXWINAPI BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
PXWINAPI BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
PXWINAPI DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
PXWINAPI BOOL SetEndOfFile(HANDLE file);
PXWINAPI BOOL FlushFileBuffers(HANDLE file);
// Times as FILETIME; the creation time is the change time where the file
// system keeps no birth time.
PXWINAPI BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
PXWINAPI DWORD GetFileAttributesW(LPCWSTR name);
PXWINAPI BOOL DeleteFileW(LPCWSTR name);
// The copy keeps the source's last write time and appears whole or not at all.
PXWINAPI BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
// Without MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS.
PXWINAPI BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
PXWINAPI BOOL CreateDirectoryW(LPCWSTR name, SECURITY_ATTRIBUTES* security);
PXWINAPI BOOL RemoveDirectoryW(LPCWSTR name);

// A read-only mapping of a file (PAGE_READONLY, unnamed). Mapping an empty
// file fails with ERROR_FILE_INVALID. A view holds the file's bytes as they
// were when it was made; it stays valid after the file and mapping handles are
// closed, until UnmapViewOfFile.
PXWINAPI HANDLE CreateFileMappingW(HANDLE file, SECURITY_ATTRIBUTES* security, DWORD protect,
                                   DWORD sizeHigh, DWORD sizeLow, LPCWSTR name);
PXWINAPI LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                              SIZE_T bytes);
PXWINAPI BOOL UnmapViewOfFile(LPCVOID view);

// ---- virtual Windows paths -----------------------------------------------
// The platform presents a Windows file system rooted in the state directory:
// "C:\Windows\System32\x.dll" is <state>/C/Windows/System32/x.dll, "\x" is on
// drive C, other drive letters are <state>/<letter>/. Drive letters and names
// below the root match ignoring case, as on Windows; "." and ".." are
// resolved, and a ".." that would climb above the root is refused with
// ERROR_INVALID_NAME. A relative path or an absolute POSIX path
// ("/home/u/a.ppd") names the host file itself; backslashes are separators
// everywhere. Network paths ("\\server\share") fail with ERROR_BAD_NETPATH.
//
// The standard folders exist from the first use of the state directory:
// C:\Windows\System32\spool\drivers\x64\3, C:\Windows\SysWOW64,
// C:\Users\<user>\AppData\Roaming and C:\Users\<user>\AppData\Local\Temp.
//
// The state directory is the one given to PxSetStateDirectory (NULL returns to
// the default), else $PXDRV_STATE, else ~/.local/share/pxdrv.
PXWINAPI void PxSetStateDirectory(const char* directory);
// Makes `directory` the state directory for work that removes it when done
// (a temporary printer): the database and the files in it are written without
// waiting for the disk, as nothing there has to outlive the process. Other
// files keep their durability; PxSetStateDirectory returns to durable state.
PXWINAPI void PxSetTemporaryStateDirectory(const char* directory);
// UTF-8 path of the state directory (created on first use); valid until the
// next PxSetStateDirectory.
PXWINAPI const char* PxStateDirectory();
// Maps a wide Windows or host path to a host path in UTF-8; FALSE with
// ERROR_INSUFFICIENT_BUFFER when `size` bytes do not hold it and the NUL,
// ERROR_INVALID_NAME for a path that would leave the root ("..") or is not
// valid UTF-16.
PXWINAPI BOOL PxHostPathFromWindows(LPCWSTR path, char* hostPath, DWORD size);

// Writes `size` bytes to the host file `path` (UTF-8) whole or not at all: a
// regular file, also one a symbolic link names, is replaced by a temporary
// written beside it; a device, FIFO or terminal is written straight through.
// FALSE with ERROR_DIRECTORY for a folder, else the code of the failing write.
// Temporaries are named NAME.pxdrv-tmp-PID-N; the next write of NAME removes
// those of processes that have ended.
PXWINAPI BOOL PxWriteOutputFile(const char* path, const void* bytes, SIZE_T size);
// Removes the entries of the host folder `folder` named PREFIX PID "-" ...
// whose process PID has ended: what a killed run left of its temporary files
// and folders.
PXWINAPI void PxRemoveLeftovers(const char* folder, const char* prefix);

// The folder, without a trailing backslash. The length without the NUL; when
// `size` characters do not hold it, the size needed with the NUL.
PXWINAPI UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
PXWINAPI UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size);
PXWINAPI UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// C:\Users\<user>\AppData\Local\Temp\ (with the backslash), answered like the above.
PXWINAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// The host's login name; *size counts the NUL in and out (ERROR_INSUFFICIENT_BUFFER).
PXWINAPI BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// The host name, upper case, at most 15 characters; *size in: the buffer's
// characters, out: the length (ERROR_BUFFER_OVERFLOW with the size needed).
PXWINAPI BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

// ---- code pages ---------------------------------------------------------
// The ANSI code page here is 1252; CP_UTF8 is offered as well.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_1252 = 1252;
constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// A count of -1 means a NUL-terminated source (the NUL is converted and
// counted); a target size of 0 asks for the size. A short target fails with
// ERROR_INSUFFICIENT_BUFFER. Code page 1252 maps its five undefined bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) to U+0081 ... U+009D and back, as Windows does.
// Wide characters that code page 1252 lacks become the default character ('?'
// or *defaultChar) and set *usedDefault; no best-fit mapping is made. For
// CP_UTF8, defaultChar and usedDefault must be NULL; malformed input becomes
// U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS.
PXWINAPI INT MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, INT count,
                                 LPWSTR target, INT targetSize);
PXWINAPI INT WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, INT count, LPSTR target,
                                 INT targetSize, LPCSTR defaultChar, BOOL* usedDefault);
PXWINAPI UINT GetACP();

// ---- time -----------------------------------------------------------------
PXWINAPI void GetLocalTime(SYSTEMTIME* time);
PXWINAPI void GetSystemTime(SYSTEMTIME* time);
PXWINAPI void GetSystemTimeAsFileTime(FILETIME* time);
// Milliseconds of a monotonic clock, wrapping at 2^32.
PXWINAPI DWORD GetTickCount();
PXWINAPI void Sleep(DWORD milliseconds);
// Test hook: while on, GetTickCount answers a virtual clock that starts at
// the real one's reading and that only Sleep advances, at once and without
// waiting, so that a test sees how long code would have waited.
PXWINAPI void PxSetVirtualClock(BOOL on);
// FILETIME is 100 ns since 1601-01-01 UTC; values above 0x7FFFFFFFFFFFFFFF fail
// with ERROR_INVALID_PARAMETER.
PXWINAPI BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// ERROR_INVALID_PARAMETER for a date or time out of range (day of week ignored).
PXWINAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
// The time in the user's time zone (the zone's offset at that moment).
PXWINAPI BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
// -1, 0 or 1.
PXWINAPI LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// ---- arithmetic -------------------------------------------------------------
// number × numerator / denominator from a 64-bit product, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit 32 bits.
PXWINAPI INT MulDiv(INT number, INT numerator, INT denominator);
