// The printer-wide data values kept in the spooler's printer data, by name,
// and checked access to them. Printer data is outside input: a value of the
// wrong type or size counts as missing.
#pragma once

#include "pxwin/types.h"

constexpr WCHAR PRINTER_DATA_SIZE_VALUE[] = u"PrinterDataSize";
constexpr WCHAR PRINTER_DATA_VALUE[] = u"PrinterData";
constexpr WCHAR TRAY_FORM_SIZE_VALUE[] = u"TrayFormSize";
constexpr WCHAR TRAY_FORM_TABLE_VALUE[] = u"TrayFormTable";
constexpr WCHAR FREE_MEMORY_VALUE[] = u"FreeMem";
constexpr WCHAR PRINTER_HALFTONES_VALUE[] = u"PrinterHT";
constexpr WCHAR ACCESSORIES_VALUE[] = u"ACC";
constexpr WCHAR DEFAULT_ACCESSORIES_VALUE[] = u"DEFACC";
constexpr WCHAR MEMORY_VALUE[] = u"RAM";
constexpr WCHAR DEFAULT_MEMORY_VALUE[] = u"DEFRAM";
constexpr WCHAR TRAY1_VALUE[] = u"Tray1";
constexpr WCHAR TRAY2_VALUE[] = u"Tray2";
constexpr WCHAR MP_TRAY_VALUE[] = u"MPTray";
constexpr WCHAR UNDEFINED_TRAY_VALUE[] = u"UNDEFTray";
constexpr WCHAR SUPPORT_DESK_VALUE[] = u"BSC";
constexpr WCHAR WEB_UPDATE_VALUE[] = u"WU";

// A 4-byte value (REG_DWORD, or REG_BINARY of exactly 4 bytes) as a number;
// false when it is missing, of another type or of another size.
bool GetPrinterDword(HANDLE printer, LPCWSTR name, DWORD* value);
// Stores a REG_DWORD; true when the spooler took it.
bool SetPrinterDword(HANDLE printer, LPCWSTR name, DWORD value);
// Stores bytes as REG_BINARY; true when the spooler took them.
bool SetPrinterBinary(HANDLE printer, LPCWSTR name, const void* data, DWORD size);

enum ValueReadResult {
  VALUE_READ,       // *block holds the value
  VALUE_MISSING,    // missing or not readable (it changed while it was read)
  VALUE_NO_MEMORY,  // no memory for it
};

// Reads a whole value of any type into a new LocalAlloc block (at least one
// byte, so that an empty value has a block too), which the caller frees with
// LocalFree; *size gets the value's size.
ValueReadResult ReadPrinterValue(HANDLE printer, LPCWSTR name, BYTE** block, DWORD* size);
