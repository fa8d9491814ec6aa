// The tray/form table: which form is loaded in which tray, kept in the printer
// data as "TrayFormTable" (REG_BINARY) beside its size "TrayFormSize".
//
// Layout: a u16 holding the table's total size in bytes, then entries of three
// NUL-terminated wide strings (tray name, form name, printer form name) and a
// u16 that is non-zero when the entry is in use, then an empty string, which
// takes the table's last two bytes. The table is outside input: one whose size
// word or strings run past its end, or that lacks the final empty string, is
// refused whole.
#pragma once

#include "pxwin/kernel.h"  // LocalFree, for the blocks ReadTrayFormTable answers
#include "pxwin/types.h"

// The tray name of manual feed.
constexpr WCHAR MANUAL_FEED_TRAY[] = u"Manual Feed";

// One entry; the names point into the table.
struct TrayFormEntry {
  LPCWSTR trayName;
  LPCWSTR formName;
  LPCWSTR printerFormName;
  WORD inUse;
};

// A place in a table, from one entry to the next.
struct TrayFormCursor {
  const BYTE* next;
  const BYTE* end;
};

// True when `size` bytes hold a sound table: the size word equals `size`, and
// every string ends inside the table before the final empty string.
bool IsTrayFormTableValid(const BYTE* table, DWORD size);

// The printer's table in a new LocalAlloc block, which the caller frees with
// LocalFree; *size gets its size. None when "TrayFormSize" or "TrayFormTable"
// is missing, when they disagree with each other or with the size word, when
// the table is not sound, or when memory is short: the printer then has no
// tray assignments.
BYTE* ReadTrayFormTable(HANDLE printer, DWORD* size);

// A cursor on the first entry of a table (2-byte aligned, as the blocks of
// ReadTrayFormTable are).
TrayFormCursor FirstTrayFormEntry(const BYTE* table, DWORD size);
// The entry at the cursor, and the cursor moves past it; false at the final
// empty string, and where the table is not sound.
bool NextTrayFormEntry(TrayFormCursor* cursor, TrayFormEntry* entry);

// Stores a table: "TrayFormSize" and then "TrayFormTable". False, without
// storing anything, for a table that is not sound (ERROR_INVALID_PARAMETER);
// false too when the spooler refuses either value.
bool WriteTrayFormTable(HANDLE printer, const BYTE* table, DWORD size);

// Converts a table of the older form (no size word, no in-use words) into the
// current form, each entry not in use, and stores it (user-interface library,
// at driver upgrade). An old table is sound when its walk ends on an empty
// string in its last two bytes (of its size rounded down to even). True when
// there was nothing to convert (no readable table, or one of the current form)
// or the converted table was stored; false for an old table that is not sound
// (it stays as it is), for one too large to convert, or when memory is short.
bool UpgradeTrayFormTable(HANDLE printer);
