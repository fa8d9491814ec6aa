// The printer-wide data: what belongs to the printer rather than to a document
// (free memory, the job timeouts, whether the printer halftones, the installed
// options), kept by the spooler as the 108-byte record "PrinterData" beside
// its size "PrinterDataSize". The user-interface library writes it; both
// libraries read it.
#pragma once

#include <cstddef>
#include <span>

#include "pxwin/types.h"
#include "settings/field_table.h"
#include "settings/merge.h"

constexpr WORD PRINTER_DATA_VERSION = 345;
constexpr WORD PRINTER_DATA_SIZE = 108;
constexpr DWORD INSTALLED_OPTIONS_ROOM = 64;
// The least free memory a printer is taken to have when "FreeMem" is stored.
constexpr DWORD MIN_FREE_MEMORY = 102400;
// The wait timeout of a model that suggests none.
constexpr DWORD DEFAULT_WAIT_TIMEOUT = 240;

// pdFlags
constexpr DWORD PD_FLAG_METRIC = 1u << 0;             // metric (A4) defaults
constexpr DWORD PD_FLAG_PRINTER_HALFTONES = 1u << 1;  // "PrinterHT" is non-zero
constexpr DWORD PD_FLAG_NO_DEVICE_FONTS = 1u << 2;    // the ANSI code page is not 1252

struct PrinterData {
  WORD pdVersion;
  WORD pdSize;
  DWORD pdFlags;
  DWORD freeMemory;     // bytes
  DWORD jobTimeout;     // the model's SuggestedJobTimeout
  DWORD waitTimeout;    // the model's SuggestedWaitTimeout
  DWORD languageIndex;  // see LanguageIndex
  BYTE reserved18[16];
  WORD pdModelFileCrc;  // checksum of the model description the options belong to
  WORD installedOptionCount;
  BYTE installedOptions[INSTALLED_OPTIONS_ROOM];  // option position per installable feature
};

static_assert(sizeof(PrinterData) == PRINTER_DATA_SIZE);
static_assert(offsetof(PrinterData, pdSize) == 2);
static_assert(offsetof(PrinterData, pdFlags) == 4);
static_assert(offsetof(PrinterData, freeMemory) == 8);
static_assert(offsetof(PrinterData, jobTimeout) == 12);
static_assert(offsetof(PrinterData, waitTimeout) == 16);
static_assert(offsetof(PrinterData, languageIndex) == 20);
static_assert(offsetof(PrinterData, reserved18) == 24);
static_assert(offsetof(PrinterData, pdModelFileCrc) == 40);
static_assert(offsetof(PrinterData, installedOptionCount) == 42);
static_assert(offsetof(PrinterData, installedOptions) == 44);

// The default record of a printer of `model`: version and size; freeMemory
// from the model's first VMOption entry, or "FreeMem" × 1024 (at least
// MIN_FREE_MEMORY) when that is stored; the model's timeouts and checksum; the
// installed options; PD_FLAG_PRINTER_HALFTONES when "PrinterHT" is non-zero.
// The user-interface form (SETTINGS_FORM_USER_INTERFACE) adds PD_FLAG_METRIC for a metric locale and
// PD_FLAG_NO_DEVICE_FONTS when the ANSI code page is not 1252. A new
// LocalAlloc block for FreePrinterData; none when memory is short or there is
// no model (ERROR_INVALID_PARAMETER).
PrinterData* MakeDefaultPrinterData(HANDLE printer, const ModelData* model,
                                    SettingsForm form = SETTINGS_FORM_GRAPHICS);

// The printer's record: the stored one when "PrinterDataSize" and
// "PrinterData" agree, else the default record. A record of a version below
// 345 is upgraded (its first 108 bytes kept, version and size set); a current
// one shorter than 108 bytes counts as unreadable. When the record's checksum
// is not the model's, or its option count does not fit the model, its
// installed options are made anew for the model. Always a whole 108-byte
// record with pdSize 108; none only when memory is short or there is no model.
PrinterData* ReadPrinterData(HANDLE printer, const ModelData* model,
                             SettingsForm form = SETTINGS_FORM_GRAPHICS);

// Releases a record of MakeDefaultPrinterData or ReadPrinterData; none is ignored.
void FreePrinterData(PrinterData* record);

// Stores the record (user-interface library): "FreeMem" (freeMemory / 1024)
// and "PrinterHT", then the values of the model defaults file
// (ApplyModelDefaultsFile), then "PrinterDataSize" and "PrinterData". True
// when the last two were stored; false also for a size below 108 bytes
// (ERROR_INVALID_PARAMETER), which no reader would take.
bool WritePrinterData(HANDLE printer, const PrinterData* record, DWORD size);

// The language index of the model (user-interface library, at upgrade): the
// first k from 0 to 10 whose string 40060 + 1000 × k of `stringModule` equals
// the model's DefaultLanguage, ignoring case; 0 when none does.
DWORD LanguageIndex(const ModelData& model, HMODULE stringModule);
constexpr UINT IDS_LANGUAGE_NAME_FIRST = 40060;
constexpr UINT IDS_LANGUAGE_NAME_STEP = 1000;
constexpr DWORD LANGUAGE_INDEX_LAST = 10;

// The record's fields by name, offset and type, in offset order, for showing
// a stored record (offsets from the start of the record).
std::span<const SettingsField> PrinterDataFields();
