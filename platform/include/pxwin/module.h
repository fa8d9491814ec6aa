// Modules (shared libraries loaded the way Windows loads DLLs) and their
// resources.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

// Windows declares it returning INT_PTR; with no result it is the compiler's
// generic function pointer, which casts to the export's real type without a
// warning.
using FARPROC = void (*)();
using HRSRC = struct HRSRC__*;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

// A module may export `BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)`: the
// platform calls it with DLL_PROCESS_ATTACH when LoadLibraryW first loads the
// module (FALSE fails the load with ERROR_DLL_INIT_FAILED) and with
// DLL_PROCESS_DETACH when the last FreeLibrary releases it.
using PX_DLLMAIN = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);

// "pxgrdrv8.dll" (any case, ".dll" optional) loads lib<name in lower case>.so
// from the folder of the platform library; a name with a folder (a Windows or
// host path) loads that file, or lib<name>.so in that folder. The names of the
// system's own libraries ("kernel32.dll", "spoolss.dll", "compstui.dll" ...)
// give the platform library itself. A module loaded again is counted, not
// loaded twice. ERROR_MOD_NOT_FOUND when there is no such file,
// ERROR_BAD_EXE_FORMAT when it is not a loadable library.
PXWINAPI HMODULE LoadLibraryW(LPCWSTR name);
PXWINAPI BOOL FreeLibrary(HMODULE module);
// Only the module's own exports (by number: only the help engine's export 15,
// HtmlHelpW, of the platform's stand-in libraries); ERROR_PROC_NOT_FOUND otherwise.
PXWINAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// NULL: the program; otherwise a loaded module by name or path, without
// counting it (ERROR_MOD_NOT_FOUND when it is not loaded).
PXWINAPI HMODULE GetModuleHandleW(LPCWSTR name);
// The module's host file path. The length without the NUL; when `size` is
// short, the path is cut to size - 1 characters and the NUL, the answer is
// `size`, and the last error ERROR_INSUFFICIENT_BUFFER.
PXWINAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// ---- resources ----------------------------------------------------------
// A module carries its resources as a table it exports under the name
// `PxModuleResources`. Types and names are numbers or strings: an entry with a
// string (typeName, name) is looked up by that string, ignoring case, else by
// its number (type, id). String resources (RT_STRING) are one entry per string:
// id = the string's id, bytes = its UTF-16 text without terminator (one
// trailing NUL in `size` is ignored, so sizeof(u"text") may be given).
struct PX_RESOURCE_ENTRY {
  DWORD type;
  LPCWSTR typeName;
  DWORD id;
  LPCWSTR name;
  const void* bytes;
  DWORD size;
};

struct PX_RESOURCE_TABLE {
  DWORD count;
  const PX_RESOURCE_ENTRY* entries;
};

// Defined by a module that has resources, e.g.
//   PXWIN_EXPORT_RESOURCES const PX_RESOURCE_TABLE PxModuleResources = {n, ENTRIES};
#define PXWIN_EXPORT_RESOURCES extern "C" PXWIN_EXPORT

constexpr DWORD RT_CURSOR_ID = 1;
constexpr DWORD RT_BITMAP_ID = 2;
constexpr DWORD RT_ICON_ID = 3;
constexpr DWORD RT_MENU_ID = 4;
constexpr DWORD RT_DIALOG_ID = 5;
constexpr DWORD RT_STRING_ID = 6;
constexpr DWORD RT_RCDATA_ID = 10;
constexpr DWORD RT_VERSION_ID = 16;

// A numeric resource type or name in the form the lookups take.
inline LPWSTR MAKEINTRESOURCEW(ULONG_PTR id) {
  return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR value) { return (reinterpret_cast<ULONG_PTR>(value) >> 16) == 0; }

#define RT_CURSOR MAKEINTRESOURCEW(RT_CURSOR_ID)
#define RT_BITMAP MAKEINTRESOURCEW(RT_BITMAP_ID)
#define RT_ICON MAKEINTRESOURCEW(RT_ICON_ID)
#define RT_MENU MAKEINTRESOURCEW(RT_MENU_ID)
#define RT_DIALOG MAKEINTRESOURCEW(RT_DIALOG_ID)
#define RT_STRING MAKEINTRESOURCEW(RT_STRING_ID)
#define RT_RCDATA MAKEINTRESOURCEW(RT_RCDATA_ID)
#define RT_VERSION MAKEINTRESOURCEW(RT_VERSION_ID)

// Name and type are MAKEINTRESOURCEW numbers, "#123" numbers or strings.
// NULL module: the program. ERROR_RESOURCE_DATA_NOT_FOUND when the module has
// no table, ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND.
PXWINAPI HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
PXWINAPI HGLOBAL LoadResource(HMODULE module, HRSRC resource);
PXWINAPI DWORD SizeofResource(HMODULE module, HRSRC resource);
PXWINAPI LPVOID LockResource(HGLOBAL resource);
PXWINAPI BOOL FreeResource(HGLOBAL resource);
// Copies string `id` into `buffer` (at most size - 1 characters and a NUL)
// and answers its length. A size of 0 stores in *buffer a read-only pointer to
// the string (not terminated) instead. A missing string answers 0 and leaves
// an empty string in the buffer.
PXWINAPI INT LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, INT size);
