// Basic Windows data types, with the widths they have on 64-bit Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
// Keeps the marked functions exported from a shared library even when the build hides symbols by
// default.
#define PXWIN_EXPORT __attribute__((visibility("default")))
#else
#define PXWIN_EXPORT
#endif
// Platform functions have C linkage, as the system's own do.
#define PXWINAPI extern "C" PXWIN_EXPORT

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using DWORDLONG = std::uint64_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using WCHAR = char16_t;
using FLOATL = float;
using SIZE_T = std::size_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LPARAM = LONG_PTR;
using WPARAM = UINT_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using PWORD = WORD*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using PULONG = ULONG*;
using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using PWCHAR = WCHAR*;

using HANDLE = void*;
using HMODULE = struct HMODULE__*;
using HINSTANCE = HMODULE;
using HDC = struct HDC__*;
using HGLOBAL = void*;
using HLOCAL = void*;

// BOOL is a plain 32-bit integer, so test results against FALSE: GetMessageW can answer -1, which
// is neither constant.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
// A pointer with all bits set, so a null check does not catch it. The reinterpret_cast rules out
// constexpr.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

struct POINTL {
  LONG x;
  LONG y;
};
struct SIZEL {
  LONG cx;
  LONG cy;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using POINT = POINTL;
using RECT = RECTL;
using SIZE = SIZEL;

// A 64-bit integer with its two 32-bit halves, as the engine's 32.32
// fixed-point values are handed over.
union LARGE_INTEGER {
  // The halves overlay QuadPart low half first, which relies on a little-endian target. Only
  // HighPart is signed: -0.5 in 32.32 is HighPart -1 with LowPart 0x80000000.
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};

// Two DWORDs need only 4-byte alignment, so join the halves by shifting rather than casting the
// pointer to a 64-bit integer.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// The day of the week stands between month and day, which matters to positional initializers.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

static_assert(sizeof(POINTL) == 8 && sizeof(RECTL) == 16 && sizeof(SYSTEMTIME) == 16);
// Checks size and offset only; a big-endian target would pass with the halves swapped.
static_assert(sizeof(LARGE_INTEGER) == 8 && offsetof(LARGE_INTEGER, HighPart) == 4);
